#include <charconv>
#include <string>
#include <string_view>

#include "formula/Formula.h" // ReplaceAll
#include "formula/SharedRandom.h"
#include "play/PlayerWindow.h"
#include "play/TextScan.h"
#include "quest/Quest.h"
#include "support/CodePage.h"

namespace {

const std::u16string ColourOpen = u"<clr>";
const std::u16string ColourClose = u"<clrEnd>";

std::u16string Decimal(int64_t Value) {
  return AnsiToWide(std::to_string(Value));
}

} // namespace

std::u16string PlayerWindow::StringReplaceVx(const std::u16string& Source,
                                             const std::u16string& Find,
                                             const std::u16string& Replacement) {
  return ReplaceAll(Source, Find, Replacement);
}

bool PlayerWindow::StringStartsFrom(const std::u16string& Text, int32_t Index,
                                    const std::u16string& Sub) {
  const int64_t length = static_cast<int64_t>(Text.size());
  if (Index < 1 || Index > length || Index + static_cast<int64_t>(Sub.size()) - 1 > length) {
    return false;
  }
  return Text.compare(static_cast<size_t>(Index - 1), Sub.size(), Sub) == 0;
}

std::u16string_view PlayerWindow::TrimmedView(std::u16string_view Text) {
  size_t first = 0;
  size_t last = Text.size();
  while (first < last && Text[first] <= 32) {
    ++first;
  }
  while (last > first && Text[last - 1] <= 32) {
    --last;
  }
  return Text.substr(first, last - first);
}

std::u16string PlayerWindow::SubstituteTags(const std::u16string& Text, bool Colour) const {
  std::u16string out;
  SubstituteTagsInto(Text, Colour, out);
  return out;
}

void PlayerWindow::SubstituteTagsInto(const std::u16string& Text, bool Colour,
                                      std::u16string& Out) const {
  // Every tag starts with "<": a text without one has nothing to replace.
  if (FindUnit(Text, u'<') == std::u16string::npos) {
    Out.assign(Text);
    return;
  }
  const std::u16string_view open = Colour ? std::u16string_view(ColourOpen) : u"";
  const std::u16string_view close = Colour ? std::u16string_view(ColourClose) : u"";
  const std::u16string_view date = u"1 января 3000 г.";
  const std::pair<std::u16string_view, const TextField*> tags[] = {
      {u"<ToStar>", &Game->ToStar},
      {u"<Parsec>", &Game->Parsec},
      {u"<Artefact>", &Game->Artefact},
      {u"<ToPlanet>", &Game->ToPlanet},
      {u"<Date>", &Game->Date},
      {u"<Money>", &Game->Money},
      {u"<FromPlanet>", &Game->FromPlanet},
      {u"<FromStar>", &Game->FromStar},
      {u"<Ranger>", &Game->Ranger},
  };
  // The tags are replaced one kind after the other, so a value holding a
  // "<", or a "<" that starts no tag, could make a tag appear between two
  // passes. Without either, one pass from left to right gives the same text.
  bool onePass = true;
  for (const auto& [tag, field] : tags) {
    onePass = onePass && field->Text.find(u'<') == std::u16string::npos;
  }
  std::u16string& s = Out;
  const std::u16string_view text(Text);
  if (onePass) {
    s.clear();
    size_t from = 0;
    for (size_t at = FindUnit(text, u'<'); at != std::u16string::npos && onePass;
         at = FindUnit(text, u'<', from)) {
      s.append(text.substr(from, at - from));
      const std::u16string_view rest = text.substr(at);
      if (rest.substr(0, 4) == u"<br>") {
        s += u"\r\n";
        from = at + 4;
        continue;
      }
      if (rest.substr(0, 9) == u"<CurDate>") {
        s.append(open).append(date).append(close);
        from = at + 9;
        continue;
      }
      onePass = false;
      for (const auto& [tag, field] : tags) {
        if (rest.substr(0, tag.size()) == tag) {
          s.append(open).append(TrimmedView(field->Text)).append(close);
          from = at + tag.size();
          onePass = true;
          break;
        }
      }
    }
    if (onePass) {
      s.append(text.substr(from));
      return;
    }
  }
  const std::u16string openText(open);
  const std::u16string closeText(close);
  std::u16string r = StringReplaceVx(Text, u"<br>", u"\r\n");
  for (const auto& [tag, field] : tags) {
    r = StringReplaceVx(r, std::u16string(tag), openText + TrimText(field->Text) + closeText);
  }
  Out = StringReplaceVx(r, u"<CurDate>", openText + std::u16string(date) + closeText);
}

std::u16string PlayerWindow::SubstituteValues(const std::u16string& Text, bool Colour) {
  std::u16string out;
  SubstituteValuesInto(Text, Colour, out);
  return out;
}

void PlayerWindow::SubstituteValuesInto(const std::u16string& Text, bool Colour,
                                        std::u16string& Out) {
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
  SubstituteTagsInto(Text, Colour, TagScratch);
  SubstituteValuesAfterTagsInto(TagScratch, Colour, Out);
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

std::u16string PlayerWindow::SubstituteValuesAfterTags(const std::u16string& s, bool Colour) {
  std::u16string out;
  SubstituteValuesAfterTagsInto(s, Colour, out);
  return out;
}

void PlayerWindow::SubstituteValuesAfterTagsInto(const std::u16string& s, bool Colour,
                                                 std::u16string& Out) {
  if (FindUnit(s, u'{') == std::u16string::npos && FindReference(s) == std::u16string::npos) {
    Out.assign(s); // no insert and no reference
    return;
  }
  const std::u16string_view open = Colour ? std::u16string_view(ColourOpen) : u"";
  const std::u16string_view close = Colour ? std::u16string_view(ColourClose) : u"";
  std::u16string& r = BraceScratch;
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
    ItemScratch.clear();
    AppendWideAsAnsi(ItemScratch, item);
    const CompiledFormula* compiled = Compiled ? Compiled->BraceInsert(ItemScratch) : nullptr;
    CompiledFormula prepared;
    if (compiled == nullptr) {
      prepared = CompiledFormula::Prepare(ItemScratch, 1);
      compiled = &prepared;
    }
    if (compiled->HasError() || compiled->IsTrivial()) {
      r += u'{';
      r.append(item);
      continue;
    }
    const FormulaResult result = EvaluateFormula(*compiled, ParValues.data() + 1);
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
                                openText + Decimal(ParValues[n]) + closeText);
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
      AppendDecimal(out, ParValues[n]);
      out.append(close);
      from = k + 1;
    } else {
      out.append(r, from, at + 2 - from);
      from = at + 2;
    }
  }
  out.append(r, from, std::u16string::npos);
}

void PlayerWindow::ChooseText(int32_t LocationIndex) {
  const Location& location = *Game->Locations[LocationIndex];
  int32_t& next = NextText[LocationIndex - 1];
  // Views into the quest's texts; the choice is copied into the slot once.
  std::u16string_view chosen;
  if (location.TextByFormula != 0) {
    bool failed = true;
    const CompiledFormula& formula = Compiled->TextFormula(LocationIndex);
    if (!formula.HasError() && !formula.IsTrivial()) {
      const FormulaResult result = EvaluateFormula(formula, ParValues.data() + 1);
      if (!result.EvalFailed) {
        const int32_t k = result.Value;
        if (k >= 1 && k <= Location::TextCount && !TrimmedView(location.Texts[k].Text).empty()) {
          chosen = TrimmedView(location.Texts[k].Text);
          failed = false;
        }
      }
    }
    if (failed) {
      // Random slots until a text is found; the 21st miss gives up.
      int32_t misses = 0;
      while (true) {
        const int32_t k = static_cast<int32_t>(Random.Random(Location::TextCount)) + 1;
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
  CurrentText[LocationIndex - 1].assign(chosen);
}

// RAII for the continue wait: the flag drops however the wait ends.
namespace {
struct TWaitScope {
  bool& Flag;
  explicit TWaitScope(bool& flag) : Flag(flag) { Flag = true; }
  ~TWaitScope() { Flag = false; }
};
} // namespace

void PlayerWindow::ShowText(std::u16string_view Text) {
  std::u16string_view text = TrimmedView(Text);
  Proceeded = false;
  if (NeedContinue) {
    // The text waits in a buffer of its own: whatever runs during the wait
    // may reuse the one it came in.
    WaitingText.assign(text);
    text = WaitingText;
    ClearAnswers();
    AddAnswer(0, u"Далее", true);
    PendingAction = TPendingKind::Proceed;
    if (OnContinueWait) {
      OnContinueWait();
    }
    // The nested pump: the continue answer arrives through ProcessAction.
    // A command or a close meanwhile abandons this turn (see
    // DeferWhileWaiting): it unwinds to the event that started it.
    TWaitScope scope(InContinueWait);
    while (!Proceeded) {
      Platform.ProcessEvents();
      if (AbandonTurn || Platform.Window().Closed()) {
        // The continue answer belongs to the turn that is given up: it
        // goes with it, so no answer is left that leads nowhere.
        AbandonTurn = false;
        ClearAnswers();
        throw ETurnAbandoned();
      }
    }
  }
  ComposeText(text);
  RenderText();
}

void PlayerWindow::ComposeText(std::u16string_view Text) {
  // Each "<clr>" opens a blue span that runs to the next "<clrEnd>" (or to
  // the end); the marks themselves are dropped. Spans start at 1.
  ColorSpanCount = 0;
  ColorSpans.clear();
  std::u16string& plain = ComposeScratch;
  plain.clear();
  size_t i = 0;
  while (i < Text.size()) {
    const size_t open = Text.find(ColourOpen, i);
    if (open == std::u16string::npos) {
      plain.append(Text.substr(i));
      break;
    }
    plain.append(Text.substr(i, open - i));
    ++ColorSpanCount;
    const size_t start = open + ColourOpen.size();
    const size_t close = Text.find(ColourClose, start);
    const size_t end = close == std::u16string::npos ? Text.size() : close;
    ColorSpans.emplace_back(static_cast<int32_t>(plain.size()) + 1,
                            static_cast<int32_t>(end - start));
    plain.append(Text.substr(start, end - start));
    i = close == std::u16string::npos ? Text.size() : close + ColourClose.size();
  }
  // Swapped, so that both keep their storage for the next text.
  SDTText.swap(plain);
  // ShownStory holds what the box shows: every text put into the box goes
  // through it, and reading it copies nothing.
  NeedContinue = !SDTText.empty() && SDTText != TrimmedView(ShownStory.Text);
}

void PlayerWindow::RenderText() {
  // The log takes each text that changes what the box shows.
  const bool newText = !SDTText.empty() && SDTText != TrimmedView(ShownStory.Text);
  ShownStory.Text = SDTText;
  ShownStory.Blue.clear();
  StoryColoured = true;
  StoryBox->SetText(SDTText);
  StoryBox->SelectAll();
  StoryBox->SetSelectionColor(BlackColor);
  StoryBox->ClearSelection();
  for (int32_t k = 0; k < ColorSpanCount && k < static_cast<int32_t>(ColorSpans.size()); ++k) {
    StoryBox->Select(ColorSpans[k].first - 1, ColorSpans[k].second);
    StoryBox->SetSelectionColor(BlueColor);
    ShownStory.Blue.push_back(ColorSpans[k]);
  }
  StoryBox->ClearSelection();
  StoryBox->SetTypingColor(BlackColor);
  ColorSpanCount = 0;
  if (newText && KeepPlayerRecords) {
    AppendStoryLog(ShownStory);
  }
}
