// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/text_reader.h"

#include "console/text_rules.h"

namespace zambbs {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr unsigned char kNul = 0;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCr = 13;
constexpr unsigned char kEndOfFile = 26;

Fault PastEnd() { return Fault{FaultKind::kInputPastEnd, ""}; }

}  // namespace

// A string that doubles its room as it grows holds up to twice the item and,
// while it moves, three times; the pieces here are joined once, at the end,
// into a string of the exact length. With trim, tabs before the first other
// byte are dropped and so are spaces after the last other byte, which are
// only counted until something follows them. At most longest bytes are
// kept; an item longer than that is only noted as too long.
class TextReader::ItemBytes {
 public:
  explicit ItemBytes(bool trim = false, size_t longest = std::string::npos)
      : trim_(trim), longest_(longest) {}

  void Push(char c) {
    if (trim_) {
      if (c == '\t' && kept_ == 0 && spaces_ == 0) return;
      if (c == ' ') {
        ++spaces_;
        return;
      }
      for (; spaces_ > 0; --spaces_) Keep(' ');
    }
    Keep(c);
  }

  // Whether the item was longer than longest; Take then gives its start.
  bool too_long() const { return too_long_; }

  std::string Take() {
    if (pieces_.empty()) return std::move(piece_);
    std::string whole;
    whole.reserve(kept_);
    for (std::string& piece : pieces_) {
      whole += piece;
      std::string().swap(piece);
    }
    whole += piece_;
    return whole;
  }

 private:
  // A piece is put aside once it is full and holds at least this much; the
  // pieces after the first are made this size from the start.
  static constexpr size_t kSmallestPiece = 4096;
  static constexpr size_t kPieceSize = 64 * 1024;

  void Keep(char c) {
    if (kept_ >= longest_) {
      too_long_ = true;
      return;
    }
    if (piece_.size() == piece_.capacity() && piece_.size() >= kSmallestPiece) {
      pieces_.push_back(std::move(piece_));
      piece_ = std::string();
      piece_.reserve(kPieceSize);
    }
    piece_.push_back(c);
    ++kept_;
  }

  bool trim_;
  size_t longest_;
  size_t kept_ = 0;
  size_t spaces_ = 0;
  bool too_long_ = false;
  std::string piece_;
  std::vector<std::string> pieces_;
};

TextReader::TextReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(kBufferSize) {}

Result<std::optional<unsigned char>> TextReader::Next() {
  if (pushed_back_) {
    unsigned char byte = *pushed_back_;
    pushed_back_.reset();
    return std::optional<unsigned char>(byte);
  }
  if (ended_ || file_ == nullptr) return std::optional<unsigned char>();
  if (pos_ == len_) {
    ASSIGN_OR_RETURN(size_t got, file_->Read(buffer_.data(), buffer_.size()));
    pos_ = 0;
    len_ = got;
    if (got == 0) {
      ended_ = true;
      return std::optional<unsigned char>();
    }
  }
  unsigned char byte = static_cast<unsigned char>(buffer_[pos_++]);
  // A Ctrl-Z ends the file: neither it nor anything after it is delivered.
  if (byte == kEndOfFile) {
    ended_ = true;
    return std::optional<unsigned char>();
  }
  return std::optional<unsigned char>(byte);
}

void TextReader::Back(unsigned char byte) { pushed_back_ = byte; }

Result<bool> TextReader::AtEnd() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, Next());
  if (!byte) return true;
  Back(*byte);
  return false;
}

Status TextReader::SkipLineFeed() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, Next());
  if (byte && *byte != kLf) Back(*byte);
  return Status::Ok();
}

Result<std::optional<unsigned char>> TextReader::SkipSpaces() {
  for (;;) {
    ASSIGN_OR_RETURN(std::optional<unsigned char> byte, Next());
    if (!byte || *byte != ' ') return byte;
  }
}

Status TextReader::EndAfterBlanks() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, SkipSpaces());
  if (!byte || *byte == ',') return Status::Ok();
  if (*byte == kCr) return SkipLineFeed();
  Back(*byte);
  return Status::Ok();
}

Result<std::string> TextReader::ReadLineItem() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, Next());
  if (!byte) return PastEnd();
  ItemBytes line;
  // A LF that no CR came before stays in the text, and so does a CR right
  // after it: only a CR that follows something else ends the line.
  bool after_lone_lf = false;
  while (byte) {
    unsigned char c = *byte;
    if (c == kCr && !after_lone_lf) {
      TRY(SkipLineFeed());
      return line.Take();
    }
    if (c != kNul) {
      line.Push(static_cast<char>(c));
      after_lone_lf = (c == kLf);
    }
    ASSIGN_OR_RETURN(byte, Next());
  }
  return line.Take();
}

// The unquoted item from its first byte on. A comma ends it, a CR with its LF
// too, and for a number a blank as well. NUL and LF bytes are dropped, and a
// CR right after a dropped LF is dropped as well and ends nothing.
template <typename Text>
Status TextReader::CollectItem(std::optional<unsigned char> byte, ItemEnd blank, Text& text) {
  bool after_lf = false;
  while (byte) {
    unsigned char c = *byte;
    if (c == ',') break;
    if (c == ' ' && blank == ItemEnd::kAtBlank) {
      TRY(EndAfterBlanks());
      break;
    }
    if (c == kCr) {
      if (!after_lf) {
        TRY(SkipLineFeed());
        break;
      }
      after_lf = false;
    } else if (c == kLf) {
      after_lf = true;
    } else if (c != kNul) {
      text.Push(static_cast<char>(c));
      after_lf = false;
    }
    ASSIGN_OR_RETURN(byte, Next());
  }
  return Status::Ok();
}

Result<int16_t> TextReader::ReadIntegerItem() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, SkipSpaces());
  if (!byte) return PastEnd();
  NumberParser number;
  TRY(CollectItem(byte, ItemEnd::kAtBlank, number));
  return RoundToInt16(number.Value());
}

Status TextReader::CollectQuotedItem(ItemBytes& text) {
  for (;;) {
    ASSIGN_OR_RETURN(std::optional<unsigned char> byte, Next());
    if (!byte) return Status::Ok();
    if (*byte == '"') break;
    text.Push(static_cast<char>(*byte));
  }
  return EndAfterBlanks();
}

Result<bool> TextReader::ReadTextItemUpTo(size_t longest, std::string& item) {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, SkipSpaces());
  if (!byte) return PastEnd();
  // Tabs before an unquoted item and spaces after it are not part of it.
  const bool quoted = *byte == '"';
  ItemBytes text(!quoted, longest);
  TRY(quoted ? CollectQuotedItem(text) : CollectItem(byte, ItemEnd::kNotAtBlank, text));
  item = text.Take();
  return !text.too_long();
}

Result<std::string> TextReader::ReadTextItem() {
  std::string item;
  TRY(ReadTextItemUpTo(std::string::npos, item));
  return item;
}

}  // namespace zambbs
