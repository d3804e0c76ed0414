/*
 * Moves the game in play between the session and files, both for saves the player asks for and for
 * the autosave, which has one path per quest fingerprint. The session supplies and takes the
 * game's contents, while the window chooses the path, redraws and reports failures. SaveGame and
 * RestoreGame raise exceptions, which their Command versions turn into message boxes and a false
 * result. OfferAutosave ends either in RestoreGameCommand or in a new game.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/PlayerWindow.h"
#include "formula/SharedRandom.h"
#include "play/SaveFile.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/FileSystem.h"
#include "support/system/System.h"

namespace {

const char* const WindowTitle = "Rozez Adored";
const char* const ContinueQuestion =
    "Эта игра не закончена. Продолжить её?\n(«Нет» — начать заново.)";

const char* const AutosaveFailed =
    "Не удалось сохранить игру автоматически: игра идёт дальше, но при выходе может "
    "потеряться.\n\n";

} // namespace

void PlayerWindow::SaveGame(const std::string& FileName) {
  // SaveBytes finishes before the write begins, so if it raises, an earlier save under this name
  // is untouched.
  WriteFileAtomically(FileName, Session.SaveBytes());
}

void PlayerWindow::RestoreGame(const std::string& FileName) {
  // Checked before the file is read, so that without a quest the player is told to load one
  // instead of seeing a decoding error.
  if (!Session.CanRestore()) {
    throw Exception("Не удалось восстановить игру «" + FileBaseName(FileName) +
                    "»: сначала загрузите её квест.");
  }
  // Everything is read and checked before the first change.
  const SavedGame saved =
      DecodeSavedGame(FileName, ReadWholeFile(FileName), Session.RestoreLimits());
  Session.RestoreGame(saved);
  Parts.StatusPanel->SetVisible(false);
  Render();
  // Render draws the story box but does not call OnStoryLogChanged, so a live log view has to be
  // told separately.
  StoryLogChanged();
}

bool PlayerWindow::SaveGameCommand(const std::string& FileName) {
  try {
    SaveGame(FileName);
    return true;
  } catch (const EInOutError& failure) {
    Platform.ShowMessage("Не удалось сохранить игру в «" + FileBaseName(FileName) + "».\n\n" +
                             failure.Message(),
                         MessageKind::Error);
  } catch (const Exception& failure) {
    Platform.ShowMessage(failure.Message(), MessageKind::Error);
  }
  return false;
}

bool PlayerWindow::RestoreGameCommand(const std::string& FileName) {
  try {
    RestoreGame(FileName);
    return true;
  } catch (const ESaveFileError& failure) {
    ShowRestoreFailure(FileName, failure.PlainWords, failure.Message());
  } catch (const EInOutError& failure) {
    std::string problem = ReadProblemInPlainWords(FileName);
    // An empty answer means no plain reason was found; general words then fill the place after the
    // colon.
    ShowRestoreFailure(FileName, problem.empty() ? "файл не читается" : problem, failure.Message());
  } catch (const Exception& failure) {
    Platform.ShowMessage(failure.Message(), MessageKind::Error);
  }
  return false;
}

// What happened in plain words first; the detail after it is for a report.
void PlayerWindow::ShowRestoreFailure(const std::string& FileName, const std::string& Plain,
                                      const std::string& Detail) {
  Platform.ShowMessage("Не удалось восстановить игру «" + FileBaseName(FileName) + "»: " + Plain +
                           ".\n\n" + Detail,
                       MessageKind::Error);
}

// The result is empty without a user data folder, and callers must take that as "no autosave
// possible".
std::string PlayerWindow::AutosavePath(uint64_t Fingerprint) {
  const std::filesystem::path base = System::UserDataFolder();
  if (base.empty()) {
    return "";
  }
  return System::Utf8Of(base / "autosave" / (FingerprintText(Fingerprint) + ".save"));
}

bool PlayerWindow::HasAutosave() const {
  if (QuestFingerprint() == 0) {
    return false;
  }
  const std::string file = AutosavePath(QuestFingerprint());
  std::error_code error;
  // With the error code, a path that cannot be examined counts as no autosave instead of raising.
  return !file.empty() && std::filesystem::is_regular_file(System::PathOf(file), error);
}

void PlayerWindow::Autosave(AutosaveStep Step) {
  // OnlyIfNone protects an autosave already on disk; the disk is looked at only when that flag is
  // set.
  if (!AutosaveEnabled || Step.What == AutosaveStep::Kind::None ||
      (Step.OnlyIfNone && HasAutosave())) {
    return;
  }
  const std::string file = AutosavePath(QuestFingerprint());
  if (file.empty()) {
    return;
  }
  try {
    if (Step.What == AutosaveStep::Kind::Remove) {
      std::error_code error;
      // The error is dropped on purpose: a file that is missing or cannot be deleted brings up no
      // message.
      std::filesystem::remove(System::PathOf(file), error);
      return;
    }
    CreateFolders(System::Utf8Of(System::PathOf(file).parent_path()));
    WriteFileAtomically(file, Session.EncodeGame());
  } catch (const std::exception& failure) {
    // Once per quest: the player should know, but not on every answer.
    if (!AutosaveFailureShown) {
      AutosaveFailureShown = true;
      Platform.ShowMessage(std::string(AutosaveFailed) + failure.what(), MessageKind::Error);
    }
  }
}

void PlayerWindow::AutosaveOnClose() {
  // Asked before the AutosaveEnabled test, so the session's OnClose runs even with autosave off.
  const AutosaveStep step = Session.OnClose();
  if (!AutosaveEnabled || step.What == AutosaveStep::Kind::None ||
      (step.OnlyIfNone && HasAutosave())) {
    return;
  }
  // During a wait the game is saved as it stood before the waiting turn.
  const std::string file = AutosavePath(QuestFingerprint());
  if (file.empty()) {
    return;
  }
  try {
    CreateFolders(System::Utf8Of(System::PathOf(file).parent_path()));
    WriteFileAtomically(file, Session.EncodeGame());
  } catch (const std::exception& failure) {
    // AutosaveFailureShown is not consulted here, so a failure on closing is reported even after
    // an earlier one.
    Platform.ShowMessage(std::string(AutosaveFailed) + failure.what(), MessageKind::Error);
  }
}

void PlayerWindow::OfferAutosave() {
  if (!AutosaveEnabled || !HasAutosave()) {
    return;
  }
  if (Platform.AskYesNo(WindowTitle, ContinueQuestion)) {
    // The result is not used: after a failed restore its message has been shown and no new game is
    // started.
    RestoreGameCommand(AutosavePath(QuestFingerprint()));
    return;
  }
  // "Нет" starts afresh, as the start button does; the autosave keeps the
  // game given up until the new game's first answer.
  StartNewGame();
}
