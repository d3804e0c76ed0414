// rozez-quest check QUEST.qm [--json]: lists everything in a quest that
// will misbehave in play, one line each. Exit status 0 when nothing is
// found, 1 when something is, 2 when the quest cannot be read at all.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "quest/Quest.h"
#include "quest/QuestCheck.h"
#include "support/MessageText.h"

namespace {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps the keys in the order they are set here. Place and formula are left
// out when empty, so a reader of the output must not expect them in each finding.
Json FindingToJson(const QuestFinding& Finding) {
  Json object;
  object["kind"] = QuestFindingKindName(Finding.Kind);
  object["subject"] = QuestSubjectName(Finding.Subject);
  object["number"] = Finding.Number;
  object["slot"] = Finding.Slot;
  if (!Finding.Place.empty()) {
    object["place"] = Finding.Place;
  }
  if (!Finding.Formula.empty()) {
    object["formula"] = Finding.Formula;
  }
  object["reason"] = Finding.Reason;
  return object;
}

// Loading and checking finish before anything is printed, so a quest that cannot be read gives
// only the error text and status 2, with --json as well.
int RunCheck(const std::string& QuestPath, bool AsJson) {
  std::vector<QuestFinding> findings;
  try {
    LoadMessageTexts();
    auto game = std::make_unique<Quest>();
    game->LoadFromFile(QuestPath);
    findings = CheckQuest(*game);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest check: %s\n", error.what());
    return 2;
  }

  if (AsJson) {
    Json report;
    report["quest"] = QuestPath;
    // Set to an array beforehand, so that a quest without findings prints [] and not null.
    report["findings"] = Json::array();
    for (const QuestFinding& finding : findings) {
      report["findings"].push_back(FindingToJson(finding));
    }
    // The replace handler turns bytes that are not UTF-8 into U+FFFD. The default handler would
    // throw, and this line is outside the try block.
    std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
  } else if (findings.empty()) {
    std::cout << "nothing found\n";
  } else {
    for (const QuestFinding& finding : findings) {
      std::cout << FormatQuestFinding(finding) << '\n';
    }
  }
  return findings.empty() ? 0 : 1;
}

// The parser writes through references to these two values after this function has returned, so
// the returned function holds them by shared pointer.
std::function<int()> DefineCheck(CLI::App& Command) {
  auto quest = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  Command.add_option("QUEST", *quest, "The quest map file (.qm)")->required();
  Command.add_flag("--json", *json, "Print the findings as JSON");
  return [quest, json] { return RunCheck(*quest, *json); };
}

const CliCommandRegistrar Registrar(
    {"check", "List what in a quest will misbehave in play (status 1 when anything is found)",
     DefineCheck});

} // namespace
