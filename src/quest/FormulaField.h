#pragma once
// The text fields of a quest that hold formulas (a path's condition, a
// change's formula, a location's text formula) are read as any text, then
// held to MaxFormulaLength: a quest holding a longer formula does not load.
#include <functional>
#include <string>

class QuestReader;
class TextField;

// Reads Field from F; a formula beyond the bound raises EInOutError naming
// the file, the offset where the field starts and the formula, as Name
// gives it ("the condition of path 7").
void ReadFormulaField(QuestReader& F, TextField& Field, const std::function<std::string()>& Name);
