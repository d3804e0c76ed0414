#pragma once
// Default texts of the quest model come from the message texts by key.
#include <string>

#include "support/CodePage.h"
#include "support/Exception.h"
#include "support/TextTree.h"

// ValueOf of Key; with no message texts loaded at all this fails the way
// a missing key does.
inline std::u16string QuestDefaultText(const TextTree* Messages, const std::u16string& Key) {
  if (Messages == nullptr) {
    throw Exception("TBlockParVx.Block_Get. name=" + WideToAnsi(Key));
  }
  return Messages->ValueOf(Key);
}
