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

Fault PastEnd() { return Fault{fault_text::kInputPastEnd, ""}; }

}  // namespace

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
  std::string line;
  // A LF that no CR came before stays in the text, and so does a CR right
  // after it: only a CR that follows something else ends the line.
  bool after_lone_lf = false;
  while (byte) {
    unsigned char c = *byte;
    if (c == kCr && !after_lone_lf) {
      TRY(SkipLineFeed());
      return line;
    }
    if (c != kNul) {
      line.push_back(static_cast<char>(c));
      after_lone_lf = (c == kLf);
    }
    ASSIGN_OR_RETURN(byte, Next());
  }
  return line;
}

// The unquoted item from its first byte on. A comma ends it, a CR with its LF
// too, and for a number a blank as well. NUL and LF bytes are dropped, and a
// CR right after a dropped LF is dropped as well and ends nothing.
Result<std::string> TextReader::CollectItem(std::optional<unsigned char> byte, ItemEnd blank) {
  std::string text;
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
      text.push_back(static_cast<char>(c));
      after_lf = false;
    }
    ASSIGN_OR_RETURN(byte, Next());
  }
  return text;
}

Result<int16_t> TextReader::ReadIntegerItem() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, SkipSpaces());
  if (!byte) return PastEnd();
  ASSIGN_OR_RETURN(const std::string text, CollectItem(byte, ItemEnd::kAtBlank));
  return RoundToInt16(ParseNumber(text));
}

Result<std::string> TextReader::ReadQuotedItem() {
  std::string text;
  for (;;) {
    ASSIGN_OR_RETURN(std::optional<unsigned char> byte, Next());
    if (!byte) return text;
    if (*byte == '"') break;
    text.push_back(static_cast<char>(*byte));
  }
  TRY(EndAfterBlanks());
  return text;
}

Result<std::string> TextReader::ReadTextItem() {
  ASSIGN_OR_RETURN(std::optional<unsigned char> byte, SkipSpaces());
  if (!byte) return PastEnd();
  if (*byte == '"') return ReadQuotedItem();

  ASSIGN_OR_RETURN(const std::string text, CollectItem(byte, ItemEnd::kNotAtBlank));
  size_t first = text.find_first_not_of('\t');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos || last < first) return std::string();
  return text.substr(first, last - first + 1);
}

}  // namespace zambbs
