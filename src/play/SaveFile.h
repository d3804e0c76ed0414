#pragma once
// The save file of a game and the quest fingerprint that keys it.
//
// Layout (little-endian): the 8 bytes "RZADSAVE", the format version
// (int32), the quest fingerprint (8 bytes), the payload's length (int32) and
// its FNV-1a checksum (8 bytes), then the payload: the fields of SavedGame
// in the order EncodeSavedGame writes them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "play/GameSnapshot.h"
#include "quest/QuestStream.h" // ReadWholeFile, WriteFileAtomically
#include "support/Exception.h"

// Version 2 added the steps back and the marks of chosen answers in the
// story log; version 1 files still restore, without steps back.
constexpr int32_t SaveFormatVersion = 2;

// A save file that cannot be used: the message names the file and what is
// wrong for a report; PlainWords says what happened for the player.
class ESaveFileError : public Exception {
public:
  explicit ESaveFileError(const std::string& Detail, std::string Plain = "файл повреждён")
      : Exception(Detail), PlainWords(std::move(Plain)) {}
  std::string PlainWords;
};

// 64-bit FNV-1a of the bytes: the quest's fingerprint, the payload's checksum.
uint64_t Fingerprint(const std::vector<uint8_t>& Bytes);
// As 16 lower-case hex digits (the autosave file's name).
std::string FingerprintText(uint64_t Fingerprint);

// Version: the layout to write; an older one leaves out what it cannot hold.
std::vector<uint8_t> EncodeSavedGame(const SavedGame& Game, uint64_t QuestFingerprint,
                                     int32_t Version = SaveFormatVersion);

// The limits the quest sets on what a save may hold.
struct SaveLimits {
  int32_t LocationCount = 0;
  int32_t PathCount = 0;
  uint64_t QuestFingerprint = 0;
};

// Reads and checks a save: its signature, version, checksum, that it was
// made for this quest ("wrong quest"), and every count and index against
// the limits. Raises ESaveFileError naming FileName and the fault.
SavedGame DecodeSavedGame(const std::string& FileName, const std::vector<uint8_t>& Bytes,
                          const SaveLimits& Limits);
