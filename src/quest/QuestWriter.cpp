/*
 * Serialises a quest model into the byte layout of one format version. WriteQuest validates the
 * version and the slots, looks up the layout, then emits header, parameters, shared texts, counts,
 * locations and paths in that order, passing each helper the record form that decides which fields
 * it writes. Nothing in the output names a field or gives a record's size, so the order and width
 * of the writes are the format itself. Errors are raised as exceptions, and the callers that own
 * the stream then drop it with whatever it already holds.
 */
#include "quest/QuestWriter.h"

#include <algorithm>

#include "quest/QuestStream.h"
#include "support/Exception.h"

namespace {

// Expanding a start range into single values for form R4 stops here: a
// range that large is no list of start values an author meant.
constexpr int64_t MaxStartListValues = 100000;

// Uses the exact form, not the trimming WriteToFile, so leading line breaks and outer spaces
// survive a round trip.
void WriteText(QuestWriterStream& F, const TextField& Text) {
  Text.WriteExactToFile(F);
}

// D1 is the shortest form and has neither GateMask nor the two gate lists. The others share one
// layout, into which D3 and D4 insert IsAssign, and D4 also IsFormula with its text. A field the
// chosen form has no room for is left out without an error.
void WriteDelta(QuestWriterStream& F, const ParameterDelta& D, DeltaRecordForm Form) {
  if (Form == DeltaRecordForm::D1) {
    F.WriteInt32(D.GateMin);
    F.WriteInt32(D.GateMax);
    F.WriteInt32(D.Amount);
    F.WriteInt32(D.ViewChange);
    F.WriteByte(D.AuxFlag);
    F.WriteByte(D.IsPercent);
    WriteText(F, D.CriticalText);
    return;
  }
  F.WriteInt32(D.GateMask);
  F.WriteInt32(D.GateMin);
  F.WriteInt32(D.GateMax);
  F.WriteInt32(D.Amount);
  F.WriteInt32(D.ViewChange);
  F.WriteByte(D.AuxFlag);
  F.WriteByte(D.IsPercent);
  if (Form == DeltaRecordForm::D3 || Form == DeltaRecordForm::D4) {
    F.WriteByte(D.IsAssign);
  }
  if (Form == DeltaRecordForm::D4) {
    F.WriteByte(D.IsFormula);
    WriteText(F, D.Formula);
  }
  D.ValueGate.WriteToFile(F);
  D.ModGate.WriteToFile(F);
  WriteText(F, D.CriticalText);
}

void WriteDeltas(QuestWriterStream& F, const std::array<ParameterDelta, 49>& Deltas, int32_t Count,
                 DeltaRecordForm Form) {
  // Slots count from 1 and entry 0 is not written, which is why 49 entries serve a Count of up to
  // 48.
  for (int32_t i = 1; i <= Count; ++i) {
    WriteDelta(F, Deltas[i], Form);
  }
}

// The start values form R4 stores: the range read back is these values
// followed by StartValue, so a trailing StartValue interval is not repeated.
ValueList StartListOf(const Parameter& Record, int32_t Number) {
  const Range& range = Record.StartRange;
  int32_t intervals = range.Count;
  // With intervals 1..3 and 7..7 and StartValue 7, the last interval is dropped and the list holds
  // 1, 2, 3; reading adds the 7 again. An interval 5..7 stays whole, because both bounds must
  // equal StartValue.
  if (intervals > 0 && range.LowBounds[intervals - 1] == Record.StartValue &&
      range.HighBounds[intervals - 1] == Record.StartValue) {
    --intervals;
  }
  ValueList list;
  int64_t total = 0;
  for (int32_t i = 0; i < intervals; ++i) {
    // 64-bit arithmetic keeps the size of a full 32-bit span, 4294967296 values, from overflowing.
    const int64_t low = range.LowBounds[i];
    const int64_t high = range.HighBounds[i];
    total += high - low + 1;
    // The total runs over all intervals so far and is tested before this one is expanded, so a
    // huge range raises without filling memory first. Exactly 100000 values still pass.
    if (low < INT32_MIN || high > INT32_MAX || total > MaxStartListValues) {
      throw Exception("Parameter " + std::to_string(Number) + ": StartRange " + range.ToText() +
                      " cannot be stored as a list of start values");
    }
    // The 64-bit counter lets the loop end when high is INT32_MAX; a 32-bit one would overflow on
    // the last increment.
    for (int64_t v = low; v <= high; ++v) {
      list.Add(static_cast<int32_t>(v));
    }
  }
  return list;
}

void WriteParameter(QuestWriterStream& F, const Parameter& Par, int32_t Number,
                    ParameterRecordForm Form) {
  F.WriteInt32(Par.Min);
  F.WriteInt32(Par.Max);
  F.WriteInt32(Par.StartValue);
  F.WriteInt32(Par.CriticalKind);
  F.WriteByte(Par.Hidden);
  F.WriteByte(Par.ShowAtZero);
  F.WriteByte(Par.CriticalAtMin);
  F.WriteByte(Par.Active);
  // R1 has a single ViewText where the later forms have a counted list of view strings, and its
  // record ends here.
  if (Form == ParameterRecordForm::R1) {
    WriteText(F, Par.Name);
    WriteText(F, Par.ViewText);
    WriteText(F, Par.CriticalMessage);
    return;
  }
  // Tested before the count is written, since the loop below uses it to index ViewStrings.
  if (Par.ViewStringCount > Parameter::MaxViewStrings) {
    throw Exception("Parameter " + std::to_string(Number) + ": ViewStringCount " +
                    std::to_string(Par.ViewStringCount) + " is more than " +
                    std::to_string(Parameter::MaxViewStrings));
  }
  F.WriteInt32(Par.ViewStringCount);
  if (Form != ParameterRecordForm::R2) {
    F.WriteByte(Par.AuxFlag);
  }
  WriteText(F, Par.Name);
  for (int32_t i = 1; i <= Par.ViewStringCount; ++i) {
    F.WriteInt32(Par.ViewStrings[i].From);
    F.WriteInt32(Par.ViewStrings[i].To);
    WriteText(F, Par.ViewStrings[i].Text);
  }
  WriteText(F, Par.CriticalMessage);
  // The start values close the record: R4 lists them one by one, R5 stores the intervals as they
  // are, and the other forms keep only StartValue from above.
  if (Form == ParameterRecordForm::R4) {
    StartListOf(Par, Number).WriteToFile(F);
  } else if (Form == ParameterRecordForm::R5) {
    Par.StartRange.WriteToFile(F);
  }
}

void WriteLocation(QuestWriterStream& F, const Location& Loc, LocationRecordForm Form) {
  // The <= and >= tests on Form here and in WritePath depend on the enumerators being declared in
  // ascending order, so a new form must be placed with care.
  const bool oldForm = Form == LocationRecordForm::L1 || Form == LocationRecordForm::L2;
  // L1 stores 9 deltas, L2 to L4 store 12, L5 and L6 store 24, and later forms 48.
  const int32_t deltaCount = Form == LocationRecordForm::L1   ? 9
                             : Form <= LocationRecordForm::L4 ? 12
                             : Form <= LocationRecordForm::L6 ? 24
                                                              : 48;
  const DeltaRecordForm deltaForm = oldForm                          ? DeltaRecordForm::D1
                                    : Form == LocationRecordForm::L3 ? DeltaRecordForm::D2
                                    : Form == LocationRecordForm::L4 ? DeltaRecordForm::D3
                                                                     : DeltaRecordForm::D4;
  if (!oldForm) {
    F.WriteInt32(Loc.DayCost);
  }
  F.WriteInt32(Loc.AuxValue1);
  F.WriteInt32(Loc.AuxValue2);
  F.WriteInt32(Loc.Number);
  F.WriteByte(Loc.IsStart);
  F.WriteByte(Loc.IsSuccess);
  F.WriteByte(Loc.IsFail);
  F.WriteByte(Loc.AuxFlag);
  if (Form >= LocationRecordForm::L5) {
    F.WriteByte(Loc.TextAsFallback);
  }
  WriteDeltas(F, Loc.Deltas, deltaCount, deltaForm);
  // L1 and L2 keep one description, Texts[1], and put it after the name; later forms write the
  // texts first and the name behind them.
  if (oldForm) {
    WriteText(F, Loc.Name);
    WriteText(F, Loc.Texts[1]);
    return;
  }
  for (int32_t i = 1; i <= Location::TextCount; ++i) {
    WriteText(F, Loc.Texts[i]);
  }
  F.WriteByte(Loc.TextByFormula);
  F.WriteInt32(Loc.NextText);
  WriteText(F, Loc.Name);
  WriteText(F, Loc.CurrentText);
  if (Form >= LocationRecordForm::L6) {
    WriteText(F, Loc.TextFormula);
  }
}

void WritePath(QuestWriterStream& F, const Path& Record, PathRecordForm Form) {
  const int32_t deltaCount = Form <= PathRecordForm::P3   ? 9
                             : Form <= PathRecordForm::P6 ? 12
                             : Form == PathRecordForm::P8 ? 24
                                                          : 48;
  // Chosen apart from the count because the two change at different forms: P4 already has 12
  // deltas but still writes them as D1.
  const DeltaRecordForm deltaForm = Form <= PathRecordForm::P4   ? DeltaRecordForm::D1
                                    : Form == PathRecordForm::P5 ? DeltaRecordForm::D2
                                    : Form == PathRecordForm::P6 ? DeltaRecordForm::D3
                                                                 : DeltaRecordForm::D4;
  // Up to P4 a record begins with its numbers and has no Probability or DayCost. P2 adds
  // AlwaysShow and P3 adds PassLimit; from P5 on both are present.
  if (Form <= PathRecordForm::P4) {
    F.WriteInt32(Record.Number);
    F.WriteInt32(Record.FromLocation);
    F.WriteInt32(Record.ToLocation);
    F.WriteByte(Record.AuxFlag);
    if (Form >= PathRecordForm::P2) {
      F.WriteByte(Record.AlwaysShow);
    }
    if (Form >= PathRecordForm::P3) {
      F.WriteInt32(Record.PassLimit);
    }
  } else {
    F.WriteDouble(Record.Probability);
    F.WriteInt32(Record.DayCost);
    F.WriteInt32(Record.Number);
    F.WriteInt32(Record.FromLocation);
    F.WriteInt32(Record.ToLocation);
    F.WriteByte(Record.AuxFlag);
    F.WriteByte(Record.AlwaysShow);
    F.WriteInt32(Record.PassLimit);
    if (Form >= PathRecordForm::P8) {
      F.WriteInt32(Record.ShowOrder);
    }
  }
  WriteDeltas(F, Record.Deltas, deltaCount, deltaForm);
  if (Form >= PathRecordForm::P7) {
    WriteText(F, Record.Condition);
  }
  WriteText(F, Record.AnswerText);
  WriteText(F, Record.ResultText);
}

// Runs before the first byte is written. The record loops in WriteQuest index by these counts and
// dereference the slots without testing them again. The capacity tests come first because the slot
// loops here already rely on the counts.
void CheckSlots(const Quest& Game) {
  if (Game.LocationCount > Quest::MaxLocations) {
    throw Exception("LocationCount " + std::to_string(Game.LocationCount) + " is more than " +
                    std::to_string(Quest::MaxLocations));
  }
  if (Game.PathCount > Quest::MaxPaths) {
    throw Exception("PathCount " + std::to_string(Game.PathCount) + " is more than " +
                    std::to_string(Quest::MaxPaths));
  }
  for (int32_t i = 1; i <= Game.LocationCount; ++i) {
    if (!Game.Locations[i]) {
      throw Exception("Location slot " + std::to_string(i) + " holds no location");
    }
  }
  for (int32_t i = 1; i <= Game.PathCount; ++i) {
    if (!Game.Paths[i]) {
      throw Exception("Path slot " + std::to_string(i) + " holds no path");
    }
  }
}

} // namespace

void WriteQuest(const Quest& Game, int32_t Version, QuestWriterStream& F) {
  if (Version < OldestQuestVersion) {
    throw Exception("Quest format version " + std::to_string(Version) + " is older than " +
                    std::to_string(OldestQuestVersion));
  }
  CheckSlots(Game);
  const QuestFormat& format = QuestFormatOf(Version);
  // The layout's own version, which drives the tests below, may be lower than the requested one.
  // Version 1111111130 is written as the signature but uses the layout of 1111111123.
  const int32_t version = format.Version;

  if (version == OldestQuestVersion) {
    // Without a signature the first integer is SelectorACode, and a value
    // above the oldest version would be taken for a signature.
    if (Game.SelectorACode > OldestQuestVersion) {
      // The limit itself is allowed: 1111111111 can be stored as a code, 1111111112 raises.
      throw Exception("SelectorACode " + std::to_string(Game.SelectorACode) +
                      " cannot be stored in a file of version " +
                      std::to_string(OldestQuestVersion));
    }
  } else {
    F.WriteInt32(Version);
  }
  F.WriteInt32(Game.SelectorACode);
  // Each Set flag directly follows its code, so the flags cannot be gathered into one block. Those
  // of A and B begin with 1111111119, those of C and D one version later.
  if (version >= 1111111119) {
    F.WriteByte(Game.SelectorASet);
  }
  if (version >= 1111111112) {
    F.WriteByte(Game.HeaderFlag);
  }
  F.WriteInt32(Game.SelectorBCode);
  if (version >= 1111111119) {
    F.WriteByte(Game.SelectorBSet);
  }
  F.WriteInt32(Game.SelectorCCode);
  if (version >= 1111111120) {
    F.WriteByte(Game.SelectorCSet);
  }
  F.WriteInt32(Game.SelectorDCode);
  if (version >= 1111111120) {
    F.WriteByte(Game.SelectorDSet);
  }
  F.WriteInt32(Game.HeaderValue1);
  F.WriteInt32(Game.HeaderValue2);
  F.WriteInt32(Game.HeaderValue3);
  F.WriteInt32(Game.HeaderValue4);
  F.WriteInt32(Game.HeaderValue5);
  F.WriteInt32(Game.HeaderValue6);
  if (version >= 1111111120) {
    F.WriteInt32(Game.HeaderValue7);
  }
  if (version >= 1111111121) {
    F.WriteInt32(Game.HeaderValue8);
  }

  // The number of parameters comes from the format, not from the model, so parameters beyond it
  // are not stored.
  for (int32_t i = 1; i <= format.ParameterCount; ++i) {
    WriteParameter(F, Game.Parameters[i], i, format.ParameterForm);
  }
  WriteText(F, Game.ToStar);
  WriteText(F, Game.Parsec);
  WriteText(F, Game.Artefact);
  WriteText(F, Game.ToPlanet);
  WriteText(F, Game.Date);
  WriteText(F, Game.Money);
  WriteText(F, Game.FromPlanet);
  WriteText(F, Game.FromStar);
  WriteText(F, Game.Ranger);
  // Both counts precede three more texts and the records they announce; moving them would shift
  // everything behind them.
  F.WriteInt32(Game.LocationCount);
  F.WriteInt32(Game.PathCount);
  WriteText(F, Game.QuestSuccessGovMessage);
  WriteText(F, Game.QuestDescription);
  WriteText(F, Game.QuestTargetName);
  for (int32_t i = 1; i <= Game.LocationCount; ++i) {
    WriteLocation(F, *Game.Locations[i], format.LocationForm);
  }
  for (int32_t i = 1; i <= Game.PathCount; ++i) {
    WritePath(F, *Game.Paths[i], format.PathForm);
  }
}

std::vector<uint8_t> WriteQuest(const Quest& Game, int32_t Version) {
  QuestWriterStream stream;
  WriteQuest(Game, Version, stream);
  // Data returns a reference into the local stream, so the bytes are copied out before the stream
  // is destroyed.
  return stream.Data();
}

void SaveQuestToFile(const Quest& Game, const std::string& FileName, int32_t Version) {
  QuestWriterStream stream;
  // The whole quest is built in memory first; if this raises, the target file has not been
  // touched.
  WriteQuest(Game, Version, stream);
  stream.SaveToFile(FileName);
}
