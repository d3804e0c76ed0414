#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "formula/Formula.h" // ReplaceAll
#include "formula/SharedRandom.h"
#include "play/TextScan.h"
#include "play/Turn.h"
#include "quest/Quest.h"
#include "support/CodePage.h"

namespace {

const std::u16string ColourOpen = u"<clr>";
const std::u16string ColourClose = u"<clrEnd>";

std::u16string Decimal(int64_t Value) {
  return AnsiToWide(std::to_string(Value));
}

} // namespace

std::u16string StringReplaceVx(const std::u16string& Source, const std::u16string& Find,
                               const std::u16string& Replacement) {
  return ReplaceAll(Source, Find, Replacement);
}

bool StringStartsFrom(const std::u16string& Text, int32_t Index, const std::u16string& Sub) {
  const int64_t length = static_cast<int64_t>(Text.size());
  if (Index < 1 || Index > length || Index + static_cast<int64_t>(Sub.size()) - 1 > length) {
    return false;
  }
  return Text.compare(static_cast<size_t>(Index - 1), Sub.size(), Sub) == 0;
}

std::u16string Turn::SubstituteTags(const std::u16string& Text, bool Colour) const {
  std::u16string out;
  SubstituteTagsInto(Text, Colour, out);
  return out;
}

void Turn::SubstituteTagsInto(std::u16string_view Text, bool Colour, std::u16string& Out) const {
  SubstituteQuestTags(Model, G, Text, Colour, Out);
}

void SubstituteQuestTags(const Quest& Model, const GameState& G, std::u16string_view Text,
                         bool Colour, std::u16string& Out) {
  // Every tag starts with "<": a text without one has nothing to replace.
  if (FindUnit(Text, u'<') == std::u16string::npos) {
    Out.assign(Text);
    return;
  }
  const std::u16string_view open = Colour ? std::u16string_view(ColourOpen) : u"";
  const std::u16string_view close = Colour ? std::u16string_view(ColourClose) : u"";
  const std::u16string_view date = u"1 января 3000 г.";
  // The player's name is the game's own; the other tags are the quest's.
  const std::pair<std::u16string_view, std::u16string_view> tags[] = {
      {u"<ToStar>", Model.ToStar.Text},
      {u"<Parsec>", Model.Parsec.Text},
      {u"<Artefact>", Model.Artefact.Text},
      {u"<ToPlanet>", Model.ToPlanet.Text},
      {u"<Date>", Model.Date.Text},
      {u"<Money>", Model.Money.Text},
      {u"<FromPlanet>", Model.FromPlanet.Text},
      {u"<FromStar>", Model.FromStar.Text},
      {u"<Ranger>", G.Ranger},
  };

  // The tags are replaced one kind after the other, so a value holding a
  // "<", or a "<" that starts no tag, could make a tag appear between two
  // passes. Without either, one pass from left to right gives the same text.
  bool onePass = true;
  for (const auto& [tag, field] : tags) {
    onePass = onePass && field.find(u'<') == std::u16string::npos;
  }
  std::u16string& s = Out;
  const std::u16string_view text(Text);
  // One pass from left to right; Write off, it only measures the text, so
  // that a long one is built in storage of the right size at once.
  auto pass = [&](bool Write) {
    size_t length = 0;
    auto put = [&](std::u16string_view Piece) {
      length += Piece.size();
      if (Write) {
        s.append(Piece);
      }
    };
    size_t from = 0;
    for (size_t at = FindUnit(text, u'<'); at != std::u16string::npos;
         at = FindUnit(text, u'<', from)) {
      put(text.substr(from, at - from));
      const std::u16string_view rest = text.substr(at);
      if (rest.substr(0, 4) == u"<br>") {
        put(u"\r\n");
        from = at + 4;
        continue;
      }
      if (rest.substr(0, 9) == u"<CurDate>") {
        put(open);
        put(date);
        put(close);
        from = at + 9;
        continue;
      }
      bool known = false;
      for (const auto& [tag, field] : tags) {
        if (rest.substr(0, tag.size()) == tag) {
          put(open);
          put(TrimmedView(field));
          put(close);
          from = at + tag.size();
          known = true;
          break;
        }
      }
      if (!known) {
        return std::optional<size_t>(); // a "<" that starts no tag
      }
    }
    put(text.substr(from));
    return std::optional<size_t>(length);
  };
  if (onePass) {
    if (const std::optional<size_t> length = pass(false)) {
      s.clear();
      s.reserve(*length);
      pass(true);
      return;
    }
  }
  const std::u16string openText(open);
  const std::u16string closeText(close);
  std::u16string r = StringReplaceVx(std::u16string(Text), u"<br>", u"\r\n");
  for (const auto& [tag, field] : tags) {
    r = StringReplaceVx(r, std::u16string(tag),
                        openText + std::u16string(TrimmedView(field)) + closeText);
  }
  Out = StringReplaceVx(r, u"<CurDate>", openText + std::u16string(date) + closeText);
}

std::u16string Turn::SubstituteValues(const std::u16string& Text, bool Colour) {
  std::u16string out;
  SubstituteValuesInto(Text, Colour, out);
  return out;
}

void Turn::SubstituteValuesInto(std::u16string_view Text, bool Colour, std::u16string& Out) {
  // One scan finds most texts to have nothing at all to substitute.
  const size_t first = FindAnyOf(Text, 0, u'<', u'{', u'[');
  if (first == std::u16string::npos) {
    Out.assign(Text);
    return;
  }
  if (FindUnit(Text, u'<', first) == std::u16string::npos) {
    SubstituteValuesAfterTagsInto(Text, Colour, Out);
    return;
  }
  SubstituteTagsInto(Text, Colour, S.TagScratch);
  if (FindUnit(S.TagScratch, u'{') == std::u16string::npos &&
      FindReference(S.TagScratch) == std::u16string::npos) {
    Out.swap(S.TagScratch); // nothing more to put in: no copy
    return;
  }
  SubstituteValuesAfterTagsInto(S.TagScratch, Colour, Out);
}

std::u16string_view Turn::SubstitutedForDisplay(std::u16string_view Text) {
  if (FindAnyOf(Text, 0, u'<', u'{', u'[') == std::u16string::npos) {
    return Text;
  }
  SubstituteValuesInto(Text, true, S.ShownScratch);
  return S.ShownScratch;
}

namespace {

// True when a value put in for one [pN] could complete another reference
// with the text around it ("[p[p1]]", "[p1[p2]]"): "[p", digits, "[". Only
// then does the order of the replacements show.
bool ReferencesCanChain(const std::u16string& Text) {
  for (size_t at = Text.find(u"[p"); at != std::u16string::npos; at = Text.find(u"[p", at + 1)) {
    size_t k = at + 2;
    while (k < Text.size() && Text[k] >= u'0' && Text[k] <= u'9') {
      ++k;
    }
    if (k < Text.size() && Text[k] == u'[') {
      return true;
    }
  }
  return false;
}

// Value in decimal, as Decimal writes it, appended without a temporary.
void AppendDecimal(std::u16string& Out, int64_t Value) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, Value);
  (void)error;
  for (const char* c = digits; c != end; ++c) {
    Out += static_cast<char16_t>(*c);
  }
}

} // namespace

std::u16string Turn::SubstituteValuesAfterTags(const std::u16string& s, bool Colour) {
  std::u16string out;
  SubstituteValuesAfterTagsInto(s, Colour, out);
  return out;
}

void Turn::SubstituteValuesAfterTagsInto(std::u16string_view s, bool Colour, std::u16string& Out) {
  if (FindUnit(s, u'{') == std::u16string::npos && FindReference(s) == std::u16string::npos) {
    Out.assign(s); // no insert and no reference
    return;
  }
  const std::u16string_view open = Colour ? std::u16string_view(ColourOpen) : u"";
  const std::u16string_view close = Colour ? std::u16string_view(ColourClose) : u"";
  std::u16string& r = S.BraceScratch;
  r.clear();
  size_t i = 0;
  while (i < s.size()) {
    const size_t brace = FindUnit(s, u'{', i);
    if (brace == std::u16string::npos) {
      r.append(s, i, std::u16string::npos);
      break;
    }
    r.append(s, i, brace - i);
    i = brace;
    // Braces do not nest: the item runs to the next "}" or to the end.
    const size_t close_at = FindUnit(s, u'}', i + 1);
    const size_t end = close_at == std::u16string::npos ? s.size() : close_at;
    const std::u16string_view item = std::u16string_view(s).substr(i + 1, end - i - 1);
    i = close_at == std::u16string::npos ? s.size() : close_at + 1;
    if (item.empty()) {
      continue;
    }
    // The quest's own inserts were prepared when it loaded; one that a
    // substituted tag brought in is prepared here.
    S.ItemScratch.clear();
    AppendWideAsAnsi(S.ItemScratch, item);
    const CompiledFormula* compiled = Compiled.BraceInsert(S.ItemScratch);
    CompiledFormula prepared;
    if (compiled == nullptr) {
      prepared = CompiledFormula::Prepare(S.ItemScratch, 1);
      compiled = &prepared;
    }
    if (compiled->HasError() || compiled->IsTrivial()) {
      r += u'{';
      r.append(item);
      continue;
    }
    // An insert only shows: a search need not branch on its draws.
    const IdleDraws idle(G.Random);
    const FormulaResult result = EvaluateFormula(*compiled, G.ParValues.data() + 1);
    if (result.HasError) {
      r += u'{';
      r.append(item);
    } else {
      r.append(open);
      AppendDecimal(r, result.Value);
      r.append(close);
    }
  }
  if (FindReference(r) == std::u16string::npos) {
    Out.assign(r);
    return;
  }
  if (ReferencesCanChain(r)) {
    // Parameter after parameter, as a value may complete a later reference.
    const std::u16string openText(open);
    const std::u16string closeText(close);
    std::u16string chained = r;
    for (int32_t n = 1; n <= ParameterCount; ++n) {
      chained = StringReplaceVx(chained, u"[p" + Decimal(n) + u"]",
                                openText + Decimal(G.ParValues[n]) + closeText);
    }
    Out = std::move(chained);
    return;
  }
  // No value can form a new reference: one pass from left to right gives
  // the same text.
  std::u16string& out = Out;
  out.clear();
  size_t from = 0;
  for (size_t at = FindReference(r); at != std::u16string::npos; at = FindReference(r, from)) {
    size_t k = at + 2;
    int32_t n = 0;
    while (k < r.size() && k < at + 4 && r[k] >= u'0' && r[k] <= u'9') {
      n = n * 10 + (r[k] - u'0');
      ++k;
    }
    const bool canonical = k > at + 2 && r[at + 2] != u'0'; // as Decimal(n) writes n
    if (canonical && k < r.size() && r[k] == u']' && n >= 1 && n <= ParameterCount) {
      out.append(r, from, at - from);
      out.append(open);
      AppendDecimal(out, G.ParValues[n]);
      out.append(close);
      from = k + 1;
    } else {
      out.append(r, from, at + 2 - from);
      from = at + 2;
    }
  }
  out.append(r, from, std::u16string::npos);
}

namespace {

// The random text of a location as a search branches on it: one outcome
// per distinct text, the redraws over empty slots folded into them (a slot
// is drawn until one holds a text). The raw draw of the outcome is noted.
std::u16string_view ChooseTextOutcome(const Location& Place, DrawHook& Brancher) {
  std::array<std::u16string_view, Location::TextCount> texts;
  std::array<int32_t, Location::TextCount> firstSlot{};
  std::array<double, Location::TextCount> shares{};
  int32_t count = 0;
  int32_t filled = 0;
  for (int32_t k = 1; k <= Location::TextCount; ++k) {
    const std::u16string_view text = TrimmedView(Place.Texts[k].Text);
    if (text.empty()) {
      continue;
    }
    ++filled;
    int32_t at = 0;
    while (at < count && texts[at] != text) {
      ++at;
    }
    if (at == count) {
      texts[count] = text;
      firstSlot[count++] = k;
    }
    shares[at] += 1;
  }
  if (count == 0) {
    for (int32_t miss = 0; miss < 21; ++miss) {
      Brancher.Note(0);
    }
    return {};
  }
  for (int32_t at = 0; at < count; ++at) {
    shares[at] /= filled;
  }
  const int32_t chosen = Brancher.ChooseOutcome(shares.data(), count, false);
  Brancher.Note(firstSlot[chosen] - 1);
  return texts[chosen];
}

} // namespace

void Turn::ChooseText(int32_t LocationIndex) {
  const Location& location = *Model.Locations[LocationIndex];
  int32_t& next = G.NextText[LocationIndex - 1];
  // Views into the quest's texts; the choice is copied into the slot once.
  std::u16string_view chosen;
  if (location.TextByFormula != 0) {
    bool failed = true;
    const CompiledFormula& formula = Compiled.TextFormula(LocationIndex);
    if (!formula.HasError() && !formula.IsTrivial()) {
      const FormulaResult result = EvaluateFormula(formula, G.ParValues.data() + 1);
      if (!result.EvalFailed) {
        const int32_t k = result.Value;
        if (k >= 1 && k <= Location::TextCount && !TrimmedView(location.Texts[k].Text).empty()) {
          chosen = TrimmedView(location.Texts[k].Text);
          failed = false;
        }
      }
    }
    if (failed) {
      // G.Random slots until a text is found; the 21st miss gives up.
      int32_t misses = 0;
      if (DrawHook* brancher = G.Random.Brancher(); brancher != nullptr && brancher->Idle == 0) {
        chosen = ChooseTextOutcome(location, *brancher);
        misses = 21;
      }
      while (misses < 21) {
        const int32_t k = static_cast<int32_t>(G.Random.Random(Location::TextCount)) + 1;
        const std::u16string_view text = TrimmedView(location.Texts[k].Text);
        if (!text.empty()) {
          chosen = text;
          break;
        }
        if (++misses >= 21) {
          break;
        }
      }
    }
  } else {
    int32_t i = next;
    int32_t misses = 0;
    while (true) {
      // A stale slot number from a save counts as a miss rather than being
      // read outside the slots.
      const std::u16string_view text = (i >= 1 && i <= Location::TextCount)
                                           ? TrimmedView(location.Texts[i].Text)
                                           : std::u16string_view();
      if (!text.empty()) {
        chosen = text;
        next = i + 1 > Location::TextCount ? 1 : i + 1;
        break;
      }
      ++misses;
      i = i + 1 > Location::TextCount ? 1 : i + 1;
      if (misses > Location::TextCount) {
        next = i;
        break;
      }
    }
  }
  G.CurrentText[LocationIndex - 1] = chosen;
}

bool Turn::ShowText(std::u16string_view Text, WaitingStep Then, int32_t Depth, int32_t Location,
                    const ParameterValues* Before) {
  std::u16string_view text = TrimmedView(Text);
  G.Proceeded = false;
  if (G.NeedContinue) {
    // The turn stops here until "Далее" is clicked; the text waits in the
    // game, as it was substituted now.
    G.Waiting.Step = Then;
    G.Waiting.Depth = Depth;
    G.Waiting.Location = Location;
    G.Waiting.ValuesBeforeLocation = Before != nullptr ? *Before : ParameterValues{};
    G.Waiting.Text.assign(text);
    ClearAnswers();
    AddAnswer(0, u"Далее", true);
    G.PendingAction = PendingKind::Proceed;
    Events.push_back({GameEvent::Kind::ContinueWait, {}});
    return true;
  }
  ComposeText(text);
  RenderText();
  return false;
}

void Turn::ComposeText(std::u16string_view Text) {
  // Each "<clr>" opens a blue span that runs to the next "<clrEnd>" (or to
  // the end); the marks themselves are dropped. Spans start at 1.
  S.ColorSpanCount = 0;
  S.ColorSpans.clear();
  std::u16string& plain = S.ComposeScratch;
  plain.clear();
  // Measured first, so that a long text is built in storage of its size.
  size_t marks = 0;
  for (size_t at = Text.find(ColourOpen); at != std::u16string::npos;) {
    marks += ColourOpen.size();
    const size_t close = Text.find(ColourClose, at + ColourOpen.size());
    if (close == std::u16string::npos) {
      break;
    }
    marks += ColourClose.size();
    at = Text.find(ColourOpen, close + ColourClose.size());
  }
  plain.reserve(Text.size() - marks);
  size_t i = 0;
  while (i < Text.size()) {
    const size_t open = Text.find(ColourOpen, i);
    if (open == std::u16string::npos) {
      plain.append(Text.substr(i));
      break;
    }
    plain.append(Text.substr(i, open - i));
    ++S.ColorSpanCount;
    const size_t start = open + ColourOpen.size();
    const size_t close = Text.find(ColourClose, start);
    const size_t end = close == std::u16string::npos ? Text.size() : close;
    S.ColorSpans.emplace_back(static_cast<int32_t>(plain.size()) + 1,
                              static_cast<int32_t>(end - start));
    plain.append(Text.substr(start, end - start));
    i = close == std::u16string::npos ? Text.size() : close + ColourClose.size();
  }
  // Swapped, so that both keep their storage for the next text.
  G.ComposedStory.swap(plain);
  G.ComposedIsShown = false;
  // G.ShownStory holds what the box shows: every text put into the box goes
  // through it, and reading it copies nothing.
  G.NeedContinue = !G.ComposedStory.empty() && G.ComposedStory != TrimmedView(G.ShownStory.Text);
}

void Turn::SetStoryText(const std::u16string& Text) {
  G.SetStoryText(Text);
}

void Turn::RenderText() {
  // The log takes each text that changes what the box shows.
  const bool newText =
      !G.ComposedStory.empty() && G.ComposedStory != TrimmedView(G.ShownStory.Text);
  // The composed text moves into the box; ComposedStory keeps the old storage.
  G.ShownStory.Text.swap(G.ComposedStory);
  G.ComposedIsShown = true;
  G.StoryColoured = true;
  ++G.StoryVersion;
  if (S.ColorSpanCount == static_cast<int32_t>(S.ColorSpans.size())) {
    G.ShownStory.Blue.swap(S.ColorSpans);
  } else {
    G.ShownStory.Blue.assign(
        S.ColorSpans.begin(),
        S.ColorSpans.begin() +
            std::min<size_t>(S.ColorSpans.size(), std::max(S.ColorSpanCount, 0)));
  }
  S.ColorSpanCount = 0;
  if (newText && G.KeepPlayerRecords) {
    AppendStoryLog(G.ShownStory);
  }
}
