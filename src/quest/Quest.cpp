/*
 * Holds one quest in memory and fills it from a quest map file or from another quest. A load
 * resets the header, parameters and texts, reads the version, picks the matching row of
 * QuestFormats and then reads header, parameters, texts, locations and paths. The row fixes the
 * record forms, while version comparisons decide which header fields are stored and which are
 * derived or left at their defaults. Location and path objects stay in their slots between loads
 * and are reused, so slots that a load does not reach are cleared separately.
 */
#include "quest/Quest.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "quest/DefaultText.h"
#include "quest/QuestStream.h"
#include "support/MessageText.h"

namespace {

using P = ParameterRecordForm;
using L = LocationRecordForm;
using W = PathRecordForm;

// The rows ascend by version without a gap, because QuestFormatOf uses the distance from the
// oldest version as the index. Version 1111111119 is row 8: 24 parameters in form R4, locations in
// L5, paths in P7.
const QuestFormat QuestFormats[] = {
    {1111111111, P::R1, 9, L::L1, W::P1},  {1111111112, P::R1, 9, L::L1, W::P2},
    {1111111113, P::R2, 9, L::L1, W::P2},  {1111111114, P::R2, 9, L::L1, W::P3},
    {1111111115, P::R2, 12, L::L2, W::P4}, {1111111116, P::R2, 12, L::L3, W::P5},
    {1111111117, P::R2, 12, L::L4, W::P6}, {1111111118, P::R3, 12, L::L4, W::P6},
    {1111111119, P::R4, 24, L::L5, W::P7}, {1111111120, P::R4, 24, L::L5, W::P7},
    {1111111121, P::R5, 24, L::L6, W::P7}, {1111111122, P::R5, 24, L::L6, W::P8},
    {1111111123, P::R5, 48, L::L7, W::P9},
};

[[noreturn]] void RaiseCapacityError(const QuestReader& F, size_t Offset, const char* Field,
                                     int32_t Value, int32_t Limit) {
  throw EInOutError("Quest file " + F.FileName() + ", byte offset " + std::to_string(Offset) +
                    ": " + Field + " " + std::to_string(Value) + " is more than " +
                    std::to_string(Limit));
}

// A count read from the file, refused before anything is sized from it.
int32_t ReadCount(QuestReader& F, const char* Field, int32_t Limit) {
  // Taken before the read, so that the error points at the count itself and not at the bytes after
  // it.
  const size_t offset = F.Offset();
  const int32_t count = F.ReadInt32();
  // Only the upper limit is tested; a negative count passes and later reads no records.
  if (count > Limit) {
    RaiseCapacityError(F, offset, Field, count, Limit);
  }
  return count;
}

// Each parameter made with its own number: one made as number 0 and cleared
// as number 12 would take its default texts twice, the second time in new
// storage, as they are longer.
template <size_t... Numbers>
std::array<Parameter, sizeof...(Numbers)> NumberedParameters(std::index_sequence<Numbers...>) {
  return {Parameter(static_cast<int32_t>(Numbers))...};
}

} // namespace

const QuestFormat& QuestFormatOf(int32_t Version) {
  // The clamp keeps the index within 0..12: version 0 gives row 0 and 1111111130 gives row 12.
  const int32_t clamped = std::clamp(Version, OldestQuestVersion, NewestQuestVersion);
  return QuestFormats[clamped - OldestQuestVersion];
}

// Codes 0..4 give a set of one bit, so code 3 gives 8. Code -1 gives 64, a bit outside those five,
// and other codes give the empty set.
uint8_t SelectorSetAB(int32_t Code) {
  if (Code >= 0 && Code <= 4) {
    return static_cast<uint8_t>(1 << Code);
  }
  return Code == -1 ? 64 : 0;
}

// Only codes 0..2 have a bit here, and -1 gives 7, which is all three bits together.
uint8_t SelectorSetC(int32_t Code) {
  if (Code >= 0 && Code <= 2) {
    return static_cast<uint8_t>(1 << Code);
  }
  return Code == -1 ? 7 : 0;
}

// Like SelectorSetAB for 0..4, but -1 gives the five bits together, 31, rather than 64.
uint8_t SelectorSetD(int32_t Code) {
  if (Code >= 0 && Code <= 4) {
    return static_cast<uint8_t>(1 << Code);
  }
  return Code == -1 ? 31 : 0;
}

Quest::Quest()
    : Messages(MessageTexts),
      Parameters(NumberedParameters(std::make_index_sequence<ParameterCount + 1>())) {
  Clear(); // numbers every parameter
}

void Quest::Clear() {
  ClearAllButRecords();
  // The old counts bound the clearing, so they are set to 0 only afterwards.
  ClearSlots(1, LocationCount, 1, PathCount);
  LocationCount = 0;
  PathCount = 0;
}

void Quest::ClearAllButRecords() {
  FileVersion = NewestQuestVersion;
  HeaderFlag = 1;
  SelectorASet = 31;
  SelectorBSet = 64;
  SelectorDSet = 31;
  SelectorCSet = 7;
  HeaderValue6 = 1;
  SelectorACode = 0;
  HeaderValue2 = 0;
  HeaderValue3 = 0;
  HeaderValue7 = 1;
  HeaderValue8 = 50;
  SelectorBCode = -1;
  SelectorCCode = -1;
  SelectorDCode = -1;
  HeaderValue1 = 0;
  HeaderValue4 = 10;
  HeaderValue5 = 8;
  SourceVersion = NewestQuestVersion;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    Parameters[i].Clear(i);
  }
  QuestSuccessGovMessage.Text = QuestDefaultText(Messages, u"GameContentQuestSuccessGovMessage");
  QuestDescription.Text = QuestDefaultText(Messages, u"GameContentQuestDecription");
  QuestTargetName.Text = QuestDefaultText(Messages, u"GameContentQuestTargetName");
  ToStar.Text = QuestDefaultText(Messages, u"RToStar");
  Parsec.Text = QuestDefaultText(Messages, u"RParsec");
  Artefact.Text = QuestDefaultText(Messages, u"RArtefact");
  ToPlanet.Text = QuestDefaultText(Messages, u"RToPlanet");
  Date.Text = QuestDefaultText(Messages, u"RDate");
  Money.Text = QuestDefaultText(Messages, u"RMoney");
  FromPlanet.Text = QuestDefaultText(Messages, u"RFromPLanet");
  FromStar.Text = QuestDefaultText(Messages, u"RFromStar");
  Ranger.Text = QuestDefaultText(Messages, u"RRanger");
}

// Both ranges are cut to the slots that exist, and empty slots are skipped. A first slot above the
// last clears nothing, which happens when a load has read at least as many records as the quest
// held before.
void Quest::ClearSlots(int32_t FirstLocation, int32_t LastLocation, int32_t FirstPath,
                       int32_t LastPath) {
  for (int32_t i = std::max(FirstLocation, 1); i <= std::min(LastLocation, MaxLocations); ++i) {
    if (Locations[i]) {
      Locations[i]->Clear();
    }
  }
  for (int32_t i = std::max(FirstPath, 1); i <= std::min(LastPath, MaxPaths); ++i) {
    if (Paths[i]) {
      Paths[i]->Clear();
    }
  }
}

void Quest::CopyFrom(const Quest& Source) {
  if (&Source == this) {
    return;
  }
  FileVersion = Source.FileVersion;
  SelectorACode = Source.SelectorACode;
  SelectorASet = Source.SelectorASet;
  HeaderFlag = Source.HeaderFlag;
  SelectorBCode = Source.SelectorBCode;
  SelectorBSet = Source.SelectorBSet;
  SelectorCCode = Source.SelectorCCode;
  SelectorCSet = Source.SelectorCSet;
  SelectorDCode = Source.SelectorDCode;
  SelectorDSet = Source.SelectorDSet;
  HeaderValue1 = Source.HeaderValue1;
  HeaderValue2 = Source.HeaderValue2;
  HeaderValue3 = Source.HeaderValue3;
  HeaderValue4 = Source.HeaderValue4;
  HeaderValue5 = Source.HeaderValue5;
  HeaderValue6 = Source.HeaderValue6;
  HeaderValue7 = Source.HeaderValue7;
  HeaderValue8 = Source.HeaderValue8;
  SourceVersion = Source.SourceVersion;
  QuestDescription.CopyFrom(Source.QuestDescription);
  QuestSuccessGovMessage.CopyFrom(Source.QuestSuccessGovMessage);
  QuestTargetName.CopyFrom(Source.QuestTargetName);
  ToStar.CopyFrom(Source.ToStar);
  Parsec.CopyFrom(Source.Parsec);
  Artefact.CopyFrom(Source.Artefact);
  ToPlanet.CopyFrom(Source.ToPlanet);
  Date.CopyFrom(Source.Date);
  Money.CopyFrom(Source.Money);
  FromPlanet.CopyFrom(Source.FromPlanet);
  FromStar.CopyFrom(Source.FromStar);
  Ranger.CopyFrom(Source.Ranger);
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    Parameters[i].CopyFrom(Source.Parameters[i]);
  }
  LocationCount = Source.LocationCount;
  PathCount = Source.PathCount;
  // A source whose load failed part way may have empty slots below its
  // count; the copy then holds a cleared object there, never an empty slot.
  const int32_t locations = LocationsInUse();
  // The limit comes from the count just copied, so a negative count in Source copies no slot.
  for (int32_t i = 1; i <= locations; ++i) {
    if (!Locations[i]) {
      Locations[i] = std::make_unique<Location>();
    }
    if (Source.Locations[i]) {
      Locations[i]->CopyFrom(*Source.Locations[i]);
    } else {
      Locations[i]->Clear();
    }
  }
  const int32_t paths = PathsInUse();
  for (int32_t i = 1; i <= paths; ++i) {
    if (!Paths[i]) {
      Paths[i] = std::make_unique<Path>(0, 0, 0);
    }
    if (Source.Paths[i]) {
      Paths[i]->CopyFrom(*Source.Paths[i]);
    } else {
      Paths[i]->Clear();
    }
  }
}

void Quest::LoadFromFile(const std::string& FileName) {
  // Done before the file is opened, so a file that cannot be opened leaves the empty quest and not
  // the previous one.
  Clear();
  QuestReader reader = QuestReader::FromFile(FileName);
  LoadFromReader(reader);
}

void Quest::LoadFromReader(QuestReader& F) {
  // As Clear, but a record slot the file reads is cleared by its own read
  // rather than twice: the slots the read does not reach are cleared after
  // it, whether it completes or fails.
  const int32_t oldLocations = LocationCount;
  // Both old counts are kept because the members are set to 0 before the read, while ClearSlots
  // still needs them after it.
  const int32_t oldPaths = PathCount;
  ClearAllButRecords();
  LocationCount = 0;
  PathCount = 0;
  int32_t readLocations = 0;
  int32_t readPaths = 0;
  try {
    ReadRecords(F, readLocations, readPaths);
  } catch (...) {
    // If the read fails in location 7 and the quest held 20 before, slots 8..20 are cleared here
    // and slot 7 keeps what its own read left.
    ClearSlots(readLocations + 1, oldLocations, readPaths + 1, oldPaths);
    throw;
  }
  ClearSlots(readLocations + 1, oldLocations, readPaths + 1, oldPaths);
}

void Quest::ReadRecords(QuestReader& F, int32_t& ReadLocations, int32_t& ReadPaths) {
  // A file without a signature begins with the selector code itself. A first number not above
  // 1111111111 therefore means the oldest version and is at the same time the value of
  // SelectorACode.
  const int32_t first = F.ReadInt32();
  if (first > OldestQuestVersion) {
    FileVersion = first;
    SelectorACode = F.ReadInt32();
  } else {
    FileVersion = OldestQuestVersion;
    SelectorACode = first;
  }
  const QuestFormat& format = QuestFormatOf(FileVersion);
  const int32_t version = format.Version;
  SourceVersion = version;

  // A set that the version does not store is derived from its code, so the code has to be read
  // first.
  SelectorASet = version >= 1111111119 ? F.ReadByte() : SelectorSetAB(SelectorACode);
  if (version >= 1111111112) {
    HeaderFlag = F.ReadByte();
  }
  SelectorBCode = F.ReadInt32();
  SelectorBSet = version >= 1111111119 ? F.ReadByte() : SelectorSetAB(SelectorBCode);
  SelectorCCode = F.ReadInt32();
  SelectorCSet = version >= 1111111120 ? F.ReadByte() : SelectorSetC(SelectorCCode);
  SelectorDCode = F.ReadInt32();
  SelectorDSet = version >= 1111111120 ? F.ReadByte() : SelectorSetD(SelectorDCode);
  HeaderValue1 = F.ReadInt32();
  HeaderValue2 = F.ReadInt32();
  HeaderValue3 = F.ReadInt32();
  HeaderValue4 = F.ReadInt32();
  HeaderValue5 = F.ReadInt32();
  HeaderValue6 = F.ReadInt32();
  // Older versions keep the defaults 1 and 50 that ClearAllButRecords gave to these two values.
  if (version >= 1111111120) {
    HeaderValue7 = F.ReadInt32();
  }
  if (version >= 1111111121) {
    HeaderValue8 = F.ReadInt32();
  }

  // With 9 records, parameters 10..48 keep the defaults of their own numbers.
  for (int32_t i = 1; i <= format.ParameterCount; ++i) {
    Parameters[i].ReadFromFile(F, format.ParameterForm);
  }
  // These two versions keep StartValue beside the start list; it joins the
  // range as its last one-value interval.
  if (format.ParameterForm == ParameterRecordForm::R4) {
    // Runs over all 48 parameters, also over 25..48, which these files do not store and whose
    // StartValue is the one Clear left.
    for (int32_t i = 1; i <= ParameterCount; ++i) {
      Parameters[i].StartRange.AddValue(Parameters[i].StartValue);
    }
  }

  ToStar.ReadFromFile(F);
  Parsec.ReadFromFile(F);
  Artefact.ReadFromFile(F);
  ToPlanet.ReadFromFile(F);
  Date.ReadFromFile(F);
  Money.ReadFromFile(F);
  FromPlanet.ReadFromFile(F);
  FromStar.ReadFromFile(F);
  Ranger.ReadFromFile(F);
  LocationCount = ReadCount(F, "LocationCount", MaxLocations);
  PathCount = ReadCount(F, "PathCount", MaxPaths);
  QuestSuccessGovMessage.ReadFromFile(F);
  QuestDescription.ReadFromFile(F);
  QuestTargetName.ReadFromFile(F);

  // Objects are made as their records come up rather than all at once, so
  // that a short file declaring many records allocates nothing for those it
  // does not hold. A negative count reads no records.
  for (int32_t i = 1; i <= LocationCount; ++i) {
    if (!Locations[i]) {
      Locations[i] = std::make_unique<Location>();
    }
    // Set before the read, so that a record failing half way counts as reached and the caller
    // clears from the next slot on.
    ReadLocations = i;
    Locations[i]->ReadFromFile(F, format.LocationForm);
  }
  for (int32_t i = 1; i <= PathCount; ++i) {
    if (!Paths[i]) {
      Paths[i] = std::make_unique<Path>(0, 0, 0);
    }
    ReadPaths = i;
    Paths[i]->ReadFromFile(F, format.PathForm);
  }

  // SourceVersion keeps the version that was read. A failed load does not get here and leaves
  // FileVersion as set at the top.
  FileVersion = NewestQuestVersion;
}

// The scan does not stop at a hit, so a later slot replaces an earlier one: with number 7 in slots
// 2 and 5 the result is 5.
int32_t Quest::FindLocationIndex(int32_t LocationNumber) const {
  int32_t found = 0;
  const int32_t locations = LocationsInUse();
  for (int32_t i = 1; i <= locations; ++i) {
    if (Locations[i] && Locations[i]->Number == LocationNumber) {
      found = i;
    }
  }
  return found;
}

bool Quest::IsPathTextEmpty(int32_t PathIndex) const {
  // An index outside 1..1200 or an empty slot counts as having no text. PathCount is not
  // consulted, so a slot above it that still holds an object is judged by that object.
  if (PathIndex < 1 || PathIndex > MaxPaths || !Paths[PathIndex]) {
    return true;
  }
  return TrimText(Paths[PathIndex]->AnswerText.Text).empty();
}
