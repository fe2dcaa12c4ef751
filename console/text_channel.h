// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A destination of print statements: the console or a sequential output file.
// OutColumn counts the positions already used on the current line, from 0.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/file_system.h"
#include "base/result.h"
#include "console/screen.h"

namespace zambbs {

class TextChannel {
 public:
  virtual ~TextChannel() = default;
  virtual bool IsConsole() const = 0;
  virtual int OutColumn() const = 0;
  // The bytes as they are, with no line-room test.
  virtual void WriteBytes(std::string_view bytes) = 0;
  // Console: cursor to column 1 of the next row. File: CR LF.
  virtual void WriteLineEnd() = 0;
};

// The console as a channel: writes go to the screen at the cursor;
// OutColumn is the cursor's column minus 1.
class ConsoleChannel final : public TextChannel {
 public:
  explicit ConsoleChannel(Screen& screen) : screen_(screen) {}
  bool IsConsole() const override { return true; }
  int OutColumn() const override { return screen_.CursorCol() - 1; }
  void WriteBytes(std::string_view bytes) override { screen_.PutText(bytes); }
  void WriteLineEnd() override { screen_.NewLine(); }

 private:
  Screen& screen_;
};

class LineBlock;

// A sequential output file as a channel. Faults of the file are kept: the
// first one is reported by status() and by Close(), and later writes are
// dropped.
class FileChannel final : public TextChannel {
 public:
  explicit FileChannel(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
  bool IsConsole() const override { return false; }
  int OutColumn() const override { return out_column_; }
  void WriteBytes(std::string_view bytes) override;
  void WriteLineEnd() override;
  // Writes a whole line and its CR LF: the fast path of the list writers.
  void WriteLine(std::string_view line);
  // Writes bytes that are whole lines, each already ended by CR LF: the
  // writers gather one record's lines (LineBlock) and hand them over at once.
  void WriteLines(std::string_view lines);
  // lines cleared, and gathered where the file's buffer has room for the
  // size bytes a record's lines may take, if it has.
  void StartLines(LineBlock& lines, size_t size);
  // WriteLines of what lines gathered since StartLines, without copying it
  // where it was gathered in the file's buffer.
  void EndLines(const LineBlock& lines);
  Status status() const { return status_; }
  bool ok() const { return status_.ok(); }
  Status Close();

 private:
  std::unique_ptr<OutputFile> file_;
  Status status_;
  int out_column_ = 0;
};

// Whole lines, each with its CR LF, gathered for one FileChannel::WriteLines.
// The storage only grows and is written over, so once it has grown a line
// costs one copy and its line end.
class LineBlock {
 public:
  void Clear() {
    room_ = nullptr;
    used_ = 0;
  }
  // Cleared, and gathered in room, capacity bytes that someone else owns
  // (an output file's buffer), until they would not hold it; then what is
  // there moves to the block's own storage.
  void ClearInto(char* room, size_t capacity) {
    room_ = room;
    room_capacity_ = capacity;
    used_ = 0;
  }
  // Whether the bytes are still in the room of ClearInto.
  bool InRoom() const { return room_ != nullptr; }
  void Add(std::string_view line) { AddJoined(line, {}); }
  // head and tail as one line.
  void AddJoined(std::string_view head, std::string_view tail) {
    char* at = Extend(head.size() + tail.size() + 2);
    if (!head.empty()) std::memcpy(at, head.data(), head.size());
    at += head.size();
    if (!tail.empty()) std::memcpy(at, tail.data(), tail.size());
    at += tail.size();
    at[0] = '\r';
    at[1] = '\n';
  }
  // count more bytes at the end, for the caller to fill in: the writers lay
  // a line out in place. They stay valid until the next call.
  char* Extend(size_t count) {
    if (Capacity() - used_ < count) Grow(count);
    char* at = Base() + used_;
    used_ += count;
    return at;
  }
  // A line end, CR LF.
  void EndLine() {
    char* at = Extend(2);
    at[0] = '\r';
    at[1] = '\n';
  }
  std::string_view bytes() const { return {room_ != nullptr ? room_ : storage_.data(), used_}; }

 private:
  char* Base() { return room_ != nullptr ? room_ : storage_.data(); }
  size_t Capacity() const { return room_ != nullptr ? room_capacity_ : storage_.size(); }
  void Grow(size_t count);

  std::string storage_;
  char* room_ = nullptr;
  size_t room_capacity_ = 0;
  size_t used_ = 0;
};

// Print items (a print statement is items with separators, then EndLine or not).
void WriteTextItem(TextChannel& channel, std::string_view text);
void WriteIntegerItem(TextChannel& channel, int16_t value);
void WriteColumnItem(TextChannel& channel, int n);
void NextZone(TextChannel& channel);
void EndLine(TextChannel& channel);

// A value printed through a template: a string for a backslash field, a
// 16-bit integer for a "#" field.
using TemplateValue = std::variant<std::string_view, int16_t>;
enum class LineEnd { kNo, kYes };
void WriteWithTemplate(TextChannel& channel, std::string_view print_template,
                       std::initializer_list<TemplateValue> values, LineEnd line_end);
// The same, building the text instead (no line end).
std::string FormatWithTemplate(std::string_view print_template,
                               std::initializer_list<TemplateValue> values);

// A template taken apart once, for a writer that prints through it for every
// record: the same text as FormatWithTemplate, without finding the fields
// again and into a buffer the caller keeps.
class PrintTemplate {
 public:
  explicit PrintTemplate(std::string_view text);
  // out is cleared, then holds the values through the template.
  void Format(std::initializer_list<TemplateValue> values, std::string& out) const;
  // The length of the line when every field gets a string: the template's.
  size_t size() const { return text_.size(); }
  // A template of string fields only, given one text for each: the line
  // Format makes, size() bytes laid into out. False, and nothing written, for
  // any other template or number of texts.
  bool LayStrings(std::initializer_list<std::string_view> texts, char* out) const;
  // Where field k (from 0) lies in the line: its first byte and its width.
  std::pair<size_t, size_t> FieldSpan(size_t k) const {
    return {fields_[k].start, fields_[k].width};
  }

 private:
  enum class FieldKind { kNumeric, kString };
  struct Field {
    size_t start = 0;
    size_t width = 0;
    FieldKind kind = FieldKind::kNumeric;
  };

  std::string text_;
  // text_ with every field blank.
  std::string blank_;
  std::vector<Field> fields_;
  bool all_string_fields_ = false;
};

}  // namespace zambbs
