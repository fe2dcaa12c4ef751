// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sequential text file being read byte by byte with a one-byte look-ahead.
// A byte 26 (Ctrl-Z) is the end of the file: it and what follows are never
// delivered. Reads are buffered; faults of the file are returned.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/result.h"

namespace zambbs {

class TextReader {
 public:
  explicit TextReader(std::unique_ptr<InputFile> file);

  // Whether the end of the file (or a Ctrl-Z) has been reached.
  Result<bool> AtEnd();

  // Each read keeps an item of any length; reading it costs about twice its
  // length at most, and a number's nothing more than its value.
  Result<std::string> ReadLineItem();
  Result<int16_t> ReadIntegerItem();
  Result<std::string> ReadTextItem();
  // ReadTextItem for an item of which only a short one means anything (a
  // flag word, an item that is passed over): whether it is at most longest
  // bytes long, with item holding it, or only its first longest bytes when
  // it is longer; no more than that is ever kept.
  Result<bool> ReadTextItemUpTo(size_t longest, std::string& item);

 private:
  class ItemBytes;

  // The next byte, or nullopt at the end of the file.
  Result<std::optional<unsigned char>> Next();
  // Gives the byte just read back, to be the first of the next read.
  void Back(unsigned char byte);
  // Consumes one LF if it is the next byte.
  Status SkipLineFeed();
  // The first byte that is not a space, or nullopt at the end of the file.
  Result<std::optional<unsigned char>> SkipSpaces();
  // After an item's blank or closing quote: further blanks are passed over,
  // then a comma, or a CR with one LF, is consumed; other bytes stay.
  Status EndAfterBlanks();
  // The rest of a text item that began with a double quote, into text.
  Status CollectQuotedItem(ItemBytes& text);
  enum class ItemEnd { kAtBlank, kNotAtBlank };
  // The unquoted item from its first byte on, into text: ItemBytes, or a
  // NumberParser, which keeps no more of a number than its value needs.
  template <typename Text>
  Status CollectItem(std::optional<unsigned char> byte, ItemEnd blank, Text& text);

  std::unique_ptr<InputFile> file_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
  std::optional<unsigned char> pushed_back_;
};

}  // namespace zambbs
