// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A destination of print statements: the console or a sequential output file.
// OutColumn counts the positions already used on the current line, from 0.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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

class FileChannel;

// Whole lines, each with its CR LF, gathered for one write. The storage
// only grows and is written over, so once it has grown a line costs one copy
// and its line end. A block that gathers for a file channel hands what it
// holds down to the channel, rather than grow, once it holds a piece to
// write or before a line of a piece or more: a record whose lines are many
// megabytes each never has more than one of them here.
class LineBlock {
 public:
  void Clear() { used_ = 0; }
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
  // The bytes as they are, no line end.
  void Append(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
  }
  // count more bytes at the end, for the caller to fill in: the writers lay
  // a line out in place. They stay valid until the next call, which may
  // hand down the bytes before them.
  char* Extend(size_t count) {
    if (capacity_ - used_ < count) Grow(count);
    char* at = storage_.get() + used_;
    used_ += count;
    return at;
  }
  // A line end, CR LF.
  void EndLine() {
    char* at = Extend(2);
    at[0] = '\r';
    at[1] = '\n';
  }
  std::string_view bytes() const { return {storage_.get(), used_}; }
  size_t size() const { return used_; }

 private:
  friend class FileChannel;
  void Grow(size_t count);

  // The channel the block gathers for, if any.
  FileChannel* channel_ = nullptr;
  // Never filled in before it is written: only the first used_ bytes count.
  std::unique_ptr<char[]> storage_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// A sequential output file as a channel. The lines the writers lay out in
// the channel's block gather there and go to the file in pieces of
// kWritePiece bytes or more, which the file takes as they are; every other
// write hands them down first, and goes to the file itself. Faults of the
// file are kept: the first one is reported by status() and by Close(), and
// later writes are dropped.
class FileChannel final : public TextChannel {
 public:
  explicit FileChannel(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    own_.channel_ = this;
  }
  // The same, gathering in a block the caller keeps from file to file, so
  // that the block grows once for a run of files (it is cleared first).
  FileChannel(std::unique_ptr<OutputFile> file, LineBlock& lines)
      : file_(std::move(file)), pending_(&lines) {
    lines.Clear();
    lines.channel_ = this;
  }
  ~FileChannel() override { pending_->channel_ = nullptr; }
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;
  bool IsConsole() const override { return false; }
  int OutColumn() const override { return out_column_; }
  void WriteBytes(std::string_view bytes) override;
  void WriteLineEnd() override;
  // A whole line and its CR LF.
  void WriteLine(std::string_view line);
  // The writers lay each record's lines out here, whole lines each ended by
  // CR LF, after the lines the channel holds, and then call LinesAdded.
  LineBlock& lines() { return *pending_; }
  void LinesAdded();
  Status status() const { return status_; }
  bool ok() const { return status_.ok(); }
  // Hands the file what the channel holds, and closes it.
  Status Close();

 private:
  friend class LineBlock;
  // The lines the channel holds go to the file when they are at least
  // at_least bytes.
  void HandDown(size_t at_least);

  std::unique_ptr<OutputFile> file_;
  LineBlock own_;
  LineBlock* pending_ = &own_;
  Status status_;
  int out_column_ = 0;
};

// Print items (a print statement is items with separators, then EndLine or not).
void WriteTextItem(TextChannel& channel, std::string_view text);
// A text item given in parts, written one after the other as the text they
// make: a long one need not be joined first.
void WriteTextItem(TextChannel& channel, std::span<const std::string_view> parts);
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

// A field of a print template: where it starts and how wide it is. A run of
// "#" is a numeric field. A backslash opens a string field only when blanks
// and a second backslash follow it; otherwise it is literal.
struct TemplateField {
  size_t start = 0;
  size_t width = 0;  // 0: no field
  bool numeric = false;
};

// The first field of the template at or after from.
constexpr TemplateField NextTemplateField(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '#') {
      size_t end = i;
      while (end < text.size() && text[end] == '#') ++end;
      return {i, end - i, true};
    }
    if (text[i] == '\\') {
      size_t end = i + 1;
      while (end < text.size() && text[end] == ' ') ++end;
      if (end < text.size() && text[end] == '\\') return {i, end - i + 1, false};
    }
  }
  return {text.size(), 0, false};
}

// Field k (from 0) of the template: a writer that fixes a template's layout
// at compile time finds its fields here.
constexpr TemplateField TemplateFieldAt(std::string_view text, size_t k) {
  TemplateField field = NextTemplateField(text, 0);
  for (; k > 0 && field.width > 0; --k) field = NextTemplateField(text, field.start + field.width);
  return field;
}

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

 private:
  std::string text_;
  std::vector<TemplateField> fields_;
  bool all_string_fields_ = false;
};

}  // namespace zambbs
