#pragma once
// One quest in memory and the reader of the quest map file in all 13
// versions of its format (1111111111 .. 1111111123; later numbers read as
// 1111111123).
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "quest/Location.h"
#include "quest/Parameter.h"
#include "quest/Path.h"
#include "quest/TextField.h"

class TextTree;
class QuestReader;

constexpr int32_t OldestQuestVersion = 1111111111;
constexpr int32_t NewestQuestVersion = 1111111123;

// The layout that one version of the file gives to its records.
struct QuestFormat {
  int32_t Version;
  ParameterRecordForm ParameterForm;
  int32_t ParameterCount; // parameter records 1..ParameterCount
  LocationRecordForm LocationForm;
  PathRecordForm PathForm;
};

// The layout of a version; any number above 1111111123 gets that version's
// layout, any number up to 1111111111 (no signature) that of 1111111111.
const QuestFormat& QuestFormatOf(int32_t Version);

// The set a file older than the set's version derives from a selector code.
uint8_t SelectorSetAB(int32_t Code);
uint8_t SelectorSetC(int32_t Code);
uint8_t SelectorSetD(int32_t Code);

class Quest {
public:
  static constexpr int32_t ParameterCount = 48;
  static constexpr int32_t MaxLocations = 400;
  static constexpr int32_t MaxPaths = 1200;

  TextTree* Messages = nullptr;             // the message texts, for default texts
  int32_t FileVersion = NewestQuestVersion; // 1111111123 after every load
  int32_t SelectorACode = 0;
  uint8_t SelectorASet = 31;
  uint8_t HeaderFlag = 1;
  int32_t SelectorBCode = -1;
  uint8_t SelectorBSet = 64;
  int32_t SelectorCCode = -1;
  uint8_t SelectorCSet = 7;
  int32_t SelectorDCode = -1;
  uint8_t SelectorDSet = 31;
  int32_t HeaderValue1 = 0;
  int32_t HeaderValue2 = 0;
  int32_t HeaderValue3 = 0;
  int32_t HeaderValue4 = 10;
  int32_t HeaderValue5 = 8;
  int32_t HeaderValue6 = 1;
  int32_t HeaderValue7 = 1;
  int32_t HeaderValue8 = 50;
  // Slots 1..48; slot 0 is unused.
  std::array<Parameter, ParameterCount + 1> Parameters;
  TextField QuestDescription;
  TextField QuestSuccessGovMessage;
  TextField QuestTargetName;
  TextField ToStar;
  TextField Parsec;
  TextField Artefact;
  TextField ToPlanet;
  TextField Date;
  TextField Money;
  TextField FromPlanet;
  TextField FromStar;
  TextField Ranger;
  int32_t LocationCount = 0; // slots 1..LocationCount are in use
  int32_t PathCount = 0;     // slots 1..PathCount are in use
  // The counts as slot numbers: a file may declare a negative count, which
  // holds no records.
  int32_t LocationsInUse() const { return std::clamp(LocationCount, 0, MaxLocations); }
  int32_t PathsInUse() const { return std::clamp(PathCount, 0, MaxPaths); }
  // Slots 1..400 and 1..1200; slot 0 stays empty. An object is created the
  // first time a load or a copy needs its slot and is reused afterwards.
  // After a completed LoadFromFile or CopyFrom every slot 1..count holds an
  // object; a load that failed part way may leave later slots empty.
  std::array<std::unique_ptr<Location>, MaxLocations + 1> Locations;
  std::array<std::unique_ptr<Path>, MaxPaths + 1> Paths;

  // Not stored in any file: the version the last load read the file as
  // (1111111111 for a file without signature, at most 1111111123);
  // 1111111123 after Clear. CopyFrom copies it.
  int32_t SourceVersion = NewestQuestVersion;

  // Create: Messages := MessageTexts, the parameters numbered 1..48, no
  // locations or paths; then Clear.
  Quest();
  Quest(const Quest&) = delete;
  Quest& operator=(const Quest&) = delete;

  // The empty quest with the default texts.
  void Clear();
  // This quest becomes a copy of Source; objects in slots above the new
  // counts are left as they are.
  void CopyFrom(const Quest& Source);
  // Clear, then the content of the file. A file that cannot be opened, ends
  // early or declares more than 400 locations, 1200 paths or 10 view
  // strings raises EInOutError naming the file (and the offset and field).
  void LoadFromFile(const std::string& FileName);
  // The same from a file already in memory.
  void LoadFromReader(QuestReader& F);
  // The highest slot 1..LocationCount whose location has this Number; 0
  // when there is none (the player reports that).
  int32_t FindLocationIndex(int32_t LocationNumber) const;
  // True when the AnswerText of path slot PathIndex is empty after trimming.
  bool IsPathTextEmpty(int32_t PathIndex) const;

private:
  // Clear but for the location and path slots and the two counts.
  void ClearAllButRecords();
  // Clears the objects in location slots First..Last and path slots
  // First..Last (within 1..400 and 1..1200).
  void ClearSlots(int32_t FirstLocation, int32_t LastLocation, int32_t FirstPath, int32_t LastPath);
  // The content of the file after the clearing; the last location and path
  // slot whose read began.
  void ReadRecords(QuestReader& F, int32_t& ReadLocations, int32_t& ReadPaths);
};
