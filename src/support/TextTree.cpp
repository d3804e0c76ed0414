#include "support/TextTree.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "support/ByteBuffer.h"
#include "support/CodePage.h"
#include "support/Exception.h"
#include "support/ReadOnlyFile.h"
#include "support/Strings.h"
#include "support/system/System.h"

// The files being loaded, outermost first, identified by device and inode
// so that another spelling of the same file's name is still recognised.
struct TextTree::LoadChain {
  std::vector<System::FileIdentity> Ids;
  std::vector<std::string> Names;
  // Byte offset of the line being parsed in the innermost buffer, to name
  // its line number in an error.
  int32_t LineStart = 0;
};

namespace {

// The line number (from 1) of the line starting at byte Offset: every LF,
// CR LF or lone CR before it ends one line, as a text editor counts them.
int32_t LineNumberAt(const ByteBuffer& Buf, int32_t Offset, bool AnsiText) {
  const auto* bytes = static_cast<const uint8_t*>(Buf.Data);
  const int32_t step = AnsiText ? 1 : 2;
  const auto unitAt = [&](int32_t i) {
    return AnsiText ? bytes[i] : static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
  };
  int32_t line = 1;
  const int32_t end = std::min(Offset, Buf.Len);
  for (int32_t i = AnsiText ? 0 : (Offset & 1); i + step <= end; i += step) {
    const uint16_t unit = unitAt(i);
    if (unit == 10 || (unit == 13 && !(i + 2 * step <= Buf.Len && unitAt(i + step) == 10))) {
      ++line;
    }
  }
  return line;
}

// A line quoted in an error: the first 80 characters, then "…".
std::string QuotedLine(const std::u16string& Line) {
  constexpr size_t Shown = 80;
  if (Line.size() <= Shown) {
    return WideToAnsi(Line);
  }
  size_t cut = Shown;
  if (Line[cut - 1] >= 0xD800 && Line[cut - 1] <= 0xDBFF) {
    --cut; // keep a surrogate pair whole
  }
  return WideToAnsi(Line.substr(0, cut)) + "…";
}

} // namespace

TextTreeNode::~TextTreeNode() {
  Clear();
}

void TextTreeNode::Clear() {
  delete Block;
  Block = nullptr;
  Kind = 0;
  Name.clear();
  Value.clear();
  Comment.clear();
}

void TextTreeNode::MakeBlock() {
  delete Block;
  Block = new TextTree;
  Kind = 2;
  Value.clear();
}

TextTree::~TextTree() {
  Clear();
}

void TextTree::Clear() {
  TextTreeNode* entry = First;
  First = nullptr;
  Last = nullptr;
  while (entry != nullptr) {
    TextTreeNode* next = entry->Next;
    delete entry;
    entry = next;
  }
}

TextTreeNode* TextTree::AddEntry() {
  auto* entry = new TextTreeNode;
  entry->Owner = this;
  entry->Prev = Last;
  if (Last != nullptr) {
    Last->Next = entry;
  }
  Last = entry;
  if (First == nullptr) {
    First = entry;
  }
  return entry;
}

TextTreeNode* TextTree::AddParameter(const std::u16string& Name, const std::u16string& Value) {
  TextTreeNode* entry = AddEntry();
  entry->Kind = 1;
  entry->Name = Name;
  entry->Value = Value;
  return entry;
}

TextTree* TextTree::AddBlock(const std::u16string& Name) {
  TextTreeNode* entry = AddEntry();
  entry->MakeBlock();
  entry->Name = Name;
  return entry->Block;
}

std::u16string TextTree::ValueOf(const std::u16string& Name) const {
  for (const TextTreeNode* entry = First; entry != nullptr; entry = entry->Next) {
    if (entry->Kind == 1 && entry->Name == Name) {
      return entry->Value;
    }
  }
  throw Exception("TBlockParVx.Block_Get. name=" + WideToAnsi(Name));
}

void TextTree::LoadFromFile(const char* FileName, bool KeepComments) {
  LoadChain chain;
  LoadFromFile(FileName, KeepComments, chain, 0);
}

void TextTree::LoadFromBuffer(ByteBuffer& Buf, bool KeepComments) {
  LoadChain chain;
  LoadFromBuffer(Buf, KeepComments, chain, 0);
}

void TextTree::LoadLines(ByteBuffer& Buf, const std::u16string& FirstLine, bool AnsiText,
                         bool KeepComments) {
  LoadChain chain;
  LoadLines(Buf, FirstLine, AnsiText ? LineEncoding::Utf8 : LineEncoding::Utf16, KeepComments,
            chain, 0);
}

void TextTree::LoadFromFile(const char* FileName, bool KeepComments, LoadChain& Chain,
                            int32_t Depth) {
  ReadOnlyFile file;
  file.SetFileName(FileName != nullptr ? FileName : "");
  file.Open();
  // The identity comes from the open handle itself, so the file checked is
  // the file read.
  System::FileIdentity id;
  if (!System::IdentityOf(file.Handle, id)) {
    throw Exception("TFileVx.Open. FileName=" + file.FileName);
  }
  for (const auto& loading : Chain.Ids) {
    if (loading == id) {
      std::string chain;
      for (const std::string& name : Chain.Names) {
        chain += name + ">";
      }
      throw Exception("TBlockParVx.LoadFromFile. FileName=" + file.FileName +
                      " includeloop=" + chain + file.FileName);
    }
  }
  ByteBuffer buf;
  buf.LoadFromFile(file);
  file.Close();

  Chain.Ids.push_back(id);
  Chain.Names.push_back(file.FileName);
  try {
    LoadFromBuffer(buf, KeepComments, Chain, Depth);
  } catch (...) {
    Chain.Ids.pop_back();
    Chain.Names.pop_back();
    throw;
  }
  Chain.Ids.pop_back();
  Chain.Names.pop_back();
}

void TextTree::LoadFromBuffer(ByteBuffer& Buf, bool KeepComments, LoadChain& Chain, int32_t Depth) {
  if (Buf.Len - Buf.Pointer < 3) {
    return;
  }
  if (static_cast<uint16_t>(Buf.ReadWord()) == 0xFEFF) {
    LoadLines(Buf, std::u16string(), LineEncoding::Utf16, KeepComments, Chain, Depth);
    return;
  }
  Buf.MoveTo(Buf.Pointer - 2);
  const std::string_view rest(static_cast<const char*>(Buf.Data) + Buf.Pointer,
                              static_cast<size_t>(Buf.Len - Buf.Pointer));
  LoadLines(Buf, std::u16string(),
            IsValidUtf8(rest) ? LineEncoding::Utf8 : LineEncoding::Windows1251, KeepComments, Chain,
            Depth);
}

void TextTree::LoadLines(ByteBuffer& Buf, const std::u16string& FirstLine, LineEncoding Lines,
                         bool KeepComments, LoadChain& Chain, int32_t Depth) {
  std::u16string line = TrimBlanks(FirstLine);
  // The text after "{" on the file's very last line is a line like any other,
  // so it is parsed even when no byte follows it.
  while (true) {
    if (line.empty()) {
      if (Buf.IsEnd()) {
        return;
      }
      Chain.LineStart = Buf.Pointer;
      switch (Lines) {
      case LineEncoding::Utf16:
        line = TrimBlanks(Buf.ReadWideString());
        break;
      case LineEncoding::Utf8:
        line = TrimBlanks(AnsiToWide(Buf.ReadAnsiString()));
        break;
      case LineEncoding::Windows1251:
        line = TrimBlanks(Windows1251ToWide(Buf.ReadAnsiString()));
        break;
      }
    }
    const std::u16string comment = LineComment(line);
    line = TrimBlanks(WithoutComment(line));

    const size_t open = line.find(u'{');
    // Where the line is: the file being loaded (none for a buffer given
    // directly) and the line's number in it.
    const auto place = [&] {
      return (Chain.Names.empty() ? std::string() : " FileName=" + Chain.Names.back()) + " line=" +
             std::to_string(LineNumberAt(Buf, Chain.LineStart, Lines != LineEncoding::Utf16));
    };
    if (open != std::u16string::npos) {
      std::u16string name = TrimBlanks(line.substr(0, open));
      if (name.empty()) {
        throw Exception("TBlockParVx.LoadFromBuf_r. tstr=" + QuotedLine(line) + place());
      }
      std::u16string include;
      const size_t equals = name.find(u'=');
      if (equals != std::u16string::npos && name.find(u'=', equals + 1) == std::u16string::npos) {
        include = TrimBlanks(name.substr(equals + 1));
        name = TrimBlanks(name.substr(0, equals));
      }
      if (Depth + 1 > MaxDepth) {
        throw Exception("TBlockParVx.LoadFromBuf_r. depth=" + std::to_string(Depth + 1) +
                        " tstr=" + QuotedLine(line) + place());
      }
      TextTree* block = AddBlock(name);
      block->LoadLines(Buf, line.substr(open + 1), Lines, KeepComments, Chain, Depth + 1);
      if (!include.empty()) {
        // Included files never keep their comments.
        block->LoadFromFile(WideToAnsi(include).c_str(), false, Chain, Depth + 1);
      }
    } else if (line.find(u'}') != std::u16string::npos) {
      return;
    } else if (const size_t equals = line.find(u'='); equals != std::u16string::npos) {
      TextTreeNode* entry =
          AddParameter(TrimBlanks(line.substr(0, equals)), line.substr(equals + 1));
      if (KeepComments) {
        entry->Comment = comment;
      }
    } else if (KeepComments) {
      AddEntry()->Comment = comment;
    }
    line.clear();
  }
}
