// The functions the page's script calls. Every command returns the screen
// as one JSON value (see PageSession::TakeScreen), in a buffer that stays
// valid until the next call; bytes go in through memory the script takes
// with malloc and gives back with free.
#include <cstdio>
#include <emscripten.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PageSession.h"
#include "support/MessageText.h"
#include "support/SeedText.h"

namespace {

std::unique_ptr<PageSession> Session;
std::string Reply;
std::vector<uint8_t> SavedBytes;

const char* Answer(std::string Text) {
  Reply = std::move(Text);
  return Reply.c_str();
}

const char* ScreenAfter(bool Done) {
  return Answer(Session->TakeScreen(Done));
}

std::vector<uint8_t> BytesAt(const uint8_t* Data, int32_t Length) {
  return Length > 0 ? std::vector<uint8_t>(Data, Data + Length) : std::vector<uint8_t>();
}

// The message texts are read as the desktop reads its file, from a file of
// the in-memory file system.
void LoadMessageTextsFromBytes(const std::vector<uint8_t>& Bytes) {
  const char* const name = "/messages_cfg.txt";
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr ||
      (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), file) != Bytes.size())) {
    if (file != nullptr) {
      std::fclose(file);
    }
    throw std::runtime_error("TFileVx.Open. FileName=messages_cfg.txt");
  }
  std::fclose(file);
  LoadMessageTextsFrom(name);
}

} // namespace

extern "C" {

// Start-up: the message texts, then the window with its generator seeded
// from SeedText (the page passes the clock's milliseconds when the address
// gives no seed). {"ok":true}, or {"error":T} as the window fails to start;
// {"badSeed":true} when SeedText is not a seed.
EMSCRIPTEN_KEEPALIVE const char* rz_start_up(const uint8_t* Texts, int32_t Length,
                                             const char* SeedText) {
  uint64_t seed = 0;
  if (!ParseSeed(SeedText, seed)) {
    return Answer("{\"badSeed\":true}");
  }
  try {
    LoadMessageTextsFromBytes(BytesAt(Texts, Length));
    Session = std::make_unique<PageSession>(seed);
  } catch (const std::exception& error) {
    return Answer(nlohmann::json{{"error", error.what()}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return Answer("{\"ok\":true}");
}

EMSCRIPTEN_KEEPALIVE const char* rz_screen() {
  return ScreenAfter(true);
}

EMSCRIPTEN_KEEPALIVE const char* rz_open(const char* FileName, const uint8_t* Bytes,
                                         int32_t Length) {
  return ScreenAfter(Session->Open(FileName, BytesAt(Bytes, Length)));
}

EMSCRIPTEN_KEEPALIVE const char* rz_prepare_start() {
  Session->PrepareStart();
  return ScreenAfter(true);
}

EMSCRIPTEN_KEEPALIVE const char* rz_start(const char* PlayerName) {
  Session->Start(PlayerName);
  return ScreenAfter(true);
}

EMSCRIPTEN_KEEPALIVE const char* rz_click(int32_t K) {
  return ScreenAfter(Session->Click(K));
}

EMSCRIPTEN_KEEPALIVE const char* rz_point(int32_t K) {
  Session->Point(K);
  return ScreenAfter(true);
}

EMSCRIPTEN_KEEPALIVE const char* rz_move(int32_t Step) {
  Session->MoveHighlight(Step);
  return ScreenAfter(true);
}

EMSCRIPTEN_KEEPALIVE const char* rz_take_highlighted() {
  return ScreenAfter(Session->TakeHighlighted());
}

EMSCRIPTEN_KEEPALIVE const char* rz_back() {
  return ScreenAfter(Session->StepBack());
}

// The save's bytes are at rz_saved_bytes() (rz_saved_size() of them) until
// the next save; not done, with the reason as a message, when there is
// nothing to save.
EMSCRIPTEN_KEEPALIVE const char* rz_save() {
  SavedBytes.clear();
  return ScreenAfter(Session->Save(SavedBytes));
}

EMSCRIPTEN_KEEPALIVE const uint8_t* rz_saved_bytes() {
  return SavedBytes.data();
}

EMSCRIPTEN_KEEPALIVE int32_t rz_saved_size() {
  return static_cast<int32_t>(SavedBytes.size());
}

EMSCRIPTEN_KEEPALIVE const char* rz_restore(const char* FileName, const uint8_t* Bytes,
                                            int32_t Length) {
  return ScreenAfter(Session->Restore(FileName, BytesAt(Bytes, Length)));
}

EMSCRIPTEN_KEEPALIVE const char* rz_close_autosave() {
  return Answer(Session->CloseAutosave());
}

EMSCRIPTEN_KEEPALIVE const char* rz_story_log() {
  return Answer(Session->StoryLogJson());
}

EMSCRIPTEN_KEEPALIVE const char* rz_story_log_text() {
  return Answer(Session->StoryLogText());
}

} // extern "C"
