#pragma once
// The block-parameter tree: lines "name=value", grouped into named nested
// blocks between "{" and "}". Each level is a TextTree, a doubly linked
// list of TextTreeNode entries in document order; a block entry owns the
// list of its own level. Errors raise Exception.
#include <cstdint>
#include <string>

class TextTree;
class ByteBuffer;

class TextTreeNode {
public:
  TextTreeNode* Prev = nullptr;
  TextTreeNode* Next = nullptr;
  TextTree* Owner = nullptr; // not owned
  int32_t Kind = 0;          // 0 plain entry or kept comment, 1 parameter, 2 block
  std::u16string Name;
  std::u16string Value;
  std::u16string Comment;
  TextTree* Block = nullptr; // owned; Kind 2 only

  TextTreeNode() = default;
  ~TextTreeNode();
  TextTreeNode(const TextTreeNode&) = delete;
  TextTreeNode& operator=(const TextTreeNode&) = delete;

  void Clear();
  // Turns the entry into an empty block; Name and Comment stay.
  void MakeBlock();
};

class TextTree {
public:
  TextTreeNode* First = nullptr; // owned, with the whole chain
  TextTreeNode* Last = nullptr;

  // Loading stops with an error beyond this many nested blocks (an include
  // counts as the block that holds it), so that no file can exhaust the stack.
  static constexpr int32_t MaxDepth = 64;

  TextTree() = default;
  ~TextTree();
  TextTree(const TextTree&) = delete;
  TextTree& operator=(const TextTree&) = delete;

  void Clear();
  TextTreeNode* AddEntry();
  TextTreeNode* AddParameter(const std::u16string& Name, const std::u16string& Value);
  // Returns the new block's own list.
  TextTree* AddBlock(const std::u16string& Name);
  // The value of the first parameter (Kind 1) of this level named exactly
  // Name; raises "TBlockParVx.Block_Get. name=<Name>" when there is none.
  std::u16string ValueOf(const std::u16string& Name) const;

  // Appends the file's entries to this list (nothing is cleared first).
  // Raises the file errors of ReadOnlyFile, "TBlockParVx.LoadFromBuf_r. tstr=<line>"
  // for a block line without a name, "TBlockParVx.LoadFromBuf_r. depth=<d>
  // tstr=<line>" beyond MaxDepth and "TBlockParVx.LoadFromFile. FileName=<name>
  // includeloop=<chain>" for an include that leads back into a file being
  // loaded. Entries added before an error stay.
  void LoadFromFile(const char* FileName, bool KeepComments);
  // Detects the encoding (FF FE: UTF-16LE; else 8-bit, UTF-8 when the rest
  // of the buffer is valid UTF-8, otherwise Windows-1251) and parses from
  // the buffer's read pointer.
  void LoadFromBuffer(ByteBuffer& Buf, bool KeepComments);
  // Parses lines into this list until a closing line or the end of Buf;
  // 8-bit lines (AnsiText) are UTF-8.
  void LoadLines(ByteBuffer& Buf, const std::u16string& FirstLine, bool AnsiText,
                 bool KeepComments);

private:
  enum class LineEncoding { Utf16, Utf8, Windows1251 };
  struct LoadChain;
  // Depth is the nesting level of this list within the load (0 for the list
  // the load started on); Chain holds the files being loaded.
  void LoadFromFile(const char* FileName, bool KeepComments, LoadChain& Chain, int32_t Depth);
  void LoadFromBuffer(ByteBuffer& Buf, bool KeepComments, LoadChain& Chain, int32_t Depth);
  void LoadLines(ByteBuffer& Buf, const std::u16string& FirstLine, LineEncoding Lines,
                 bool KeepComments, LoadChain& Chain, int32_t Depth);
};
