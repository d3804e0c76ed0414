#pragma once
// The message texts: default texts of the quest model, read by key, e.g.
// MessageTexts->ValueOf(u"RDate"). Loaded once at start-up, before any
// quest is created; lives until the process ends.
#include <string>
#include <vector>

#include "support/TextTree.h"

extern TextTree* MessageTexts;

// Start-up: fills MessageTexts (creating it if needed) from
// "messages_cfg.txt" in the working directory or, when there is none, from
// the one beside the program. When neither exists raises
// "TFileVx.Open. FileName=messages_cfg.txt"; a broken file raises the error
// of TextTree.
void LoadMessageTexts();
// Fills MessageTexts from the first of FileNames that exists; when none
// does, raises "TFileVx.Open. FileName=<first name>".
void LoadMessageTextsFirstOf(const std::vector<std::string>& FileNames);
// Fills MessageTexts from this file (for tests and tools).
void LoadMessageTextsFrom(const std::string& FileName);

// Every fill replaces what MessageTexts held, and only once the whole file
// has loaded: a failed load leaves the texts as they were. The object itself
// stays the same, so pointers to it remain valid.
