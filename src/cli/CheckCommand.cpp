// rozez-quest check QUEST.qm [--json]: lists everything in a quest that
// will misbehave in play, one line each. Exit status 0 when nothing is
// found, 1 when something is, 2 when the quest cannot be read at all.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "quest/GameContent.h"
#include "quest/QuestCheck.h"
#include "support/MessageText.h"

namespace {

using TJson = nlohmann::ordered_json;

int Usage(const std::string& Problem) {
  std::fprintf(stderr, "rozez-quest check: %s\n", Problem.c_str());
  std::fprintf(stderr, "usage: rozez-quest check QUEST.qm [--json]\n");
  return 2;
}

TJson FindingToJson(const TQuestFinding& Finding) {
  TJson object;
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

int RunCheck(const std::vector<std::string>& Args) {
  std::optional<std::string> quest;
  bool json = false;
  for (const std::string& arg : Args) {
    if (arg == "--json") {
      json = true;
    } else if (std::optional<std::string> problem = TakeQuestArgument(arg, quest)) {
      return Usage(*problem);
    }
  }
  if (!quest) {
    return Usage("no quest file");
  }

  std::vector<TQuestFinding> findings;
  try {
    LoadMessageTexts();
    auto game = std::make_unique<TGame>();
    game->LoadFromFile(*quest);
    findings = CheckQuest(*game);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest check: %s\n", error.what());
    return 2;
  }

  if (json) {
    TJson report;
    report["quest"] = *quest;
    report["findings"] = TJson::array();
    for (const TQuestFinding& finding : findings) {
      report["findings"].push_back(FindingToJson(finding));
    }
    std::cout << report.dump(2, ' ', false, TJson::error_handler_t::replace) << '\n';
  } else {
    for (const TQuestFinding& finding : findings) {
      std::cout << FormatQuestFinding(finding) << '\n';
    }
  }
  return findings.empty() ? 0 : 1;
}

const TCliCommandRegistrar Registrar({"check", "check QUEST.qm [--json]", RunCheck});

} // namespace
