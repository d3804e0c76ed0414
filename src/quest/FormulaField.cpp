/*
 * Reads a formula as ordinary text and measures it afterwards, so the whole field has been
 * consumed before its length is judged.
 */
#include "quest/FormulaField.h"

#include "formula/Formula.h"
#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "support/Exception.h"

void ReadFormulaField(QuestReader& F, TextField& Field, const std::function<std::string()>& Name) {
  // Taken before the read moves the reader on; the error must point at the field's start.
  const size_t offset = F.Offset();
  Field.ReadFromFile(F);
  const size_t length = FormulaLength(Field.Text);
  if (length > MaxFormulaLength) {
    Field.Clear();
    throw EInOutError("Quest file " + F.FileName() + ", byte offset " + std::to_string(offset) +
                      ": " + (Name ? Name() : std::string("a formula")) + " is " +
                      std::to_string(length) + " characters long, more than " +
                      std::to_string(MaxFormulaLength));
  }
}
