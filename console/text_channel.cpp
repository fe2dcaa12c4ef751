// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/text_channel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/text_rules.h"

namespace zambbs {

namespace {

constexpr int kConsoleWidth = 80;
constexpr int kZoneWidth = 14;

int PrintingBytes(std::string_view bytes) {
  return static_cast<int>(std::count_if(
      bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; }));
}

void WriteBlanks(TextChannel& channel, int count) {
  if (count <= 0) return;
  channel.WriteBytes(std::string(static_cast<size_t>(count), ' '));
}

}  // namespace

void FileChannel::WriteBytes(std::string_view bytes) {
  // The column only depends on what follows the last CR, so the bytes before
  // it are never looked at one by one.
  size_t last_cr = bytes.find_last_of('\r');
  if (last_cr == std::string_view::npos) {
    out_column_ += PrintingBytes(bytes);
  } else {
    out_column_ = PrintingBytes(bytes.substr(last_cr + 1));
  }
  HandDown(0);
  if (!status_.ok() || file_ == nullptr || bytes.empty()) return;
  status_ = file_->Write(bytes);
}

void FileChannel::WriteLineEnd() {
  out_column_ = 0;
  HandDown(0);
  if (!status_.ok() || file_ == nullptr) return;
  status_ = file_->Write("\r\n");
}

void FileChannel::WriteLine(std::string_view line) {
  out_column_ = 0;
  HandDown(0);
  if (!status_.ok() || file_ == nullptr) return;
  Status written = file_->WriteLine(line);
  if (!written.ok()) status_ = std::move(written);
}

void FileChannel::LinesAdded() {
  out_column_ = 0;
  HandDown(kWritePiece);
}

void FileChannel::HandDown(size_t at_least) {
  LineBlock& pending = *pending_;
  if (pending.size() == 0 || pending.size() < at_least) return;
  if (status_.ok() && file_ != nullptr) {
    Status written = file_->Write(pending.bytes());
    if (!written.ok()) status_ = std::move(written);
  }
  pending.Clear();
}

void LineBlock::Grow(size_t count) {
  // Only once it holds a piece, or for a line that is a piece by itself:
  // other lines wait for the record's end, and are written in pieces of at
  // least kWritePiece.
  const bool long_line = count >= kWritePiece;
  if (channel_ != nullptr && (used_ >= kWritePiece || long_line)) {
    channel_->HandDown(0);
    if (capacity_ - used_ >= count) return;
  }
  // Doubled, so that the lines cost one copy each; but a long line gets
  // room for itself and a piece more, enough for the lines of about its
  // length that follow it, and not twice its length.
  const size_t capacity =
      long_line ? used_ + count + kWritePiece : std::max(2 * capacity_, used_ + count);
  // Storage that holds nothing is given back before more is taken.
  if (used_ == 0) {
    storage_.reset();
    capacity_ = 0;
  }
  std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ > 0) std::memcpy(grown.get(), storage_.get(), used_);
  storage_ = std::move(grown);
  capacity_ = capacity;
}

Status FileChannel::Close() {
  HandDown(0);
  if (file_ == nullptr) return status_;
  Status closed = file_->Close();
  file_.reset();
  if (status_.ok()) status_ = closed;
  return status_;
}

void WriteTextItem(TextChannel& channel, std::string_view text) {
  WriteTextItem(channel, std::span(&text, 1));
}

void WriteTextItem(TextChannel& channel, std::span<const std::string_view> parts) {
  if (channel.IsConsole()) {
    size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    // Compared as sizes, so that no text is too long to be counted.
    const int column = channel.OutColumn();
    if (column != 0 && size > static_cast<size_t>(std::max(0, kConsoleWidth - column))) {
      channel.WriteLineEnd();
    }
  }
  for (std::string_view part : parts) {
    if (!part.empty()) channel.WriteBytes(part);
  }
}

void WriteIntegerItem(TextChannel& channel, int16_t value) {
  WriteTextItem(channel, IntegerText(value));
}

void WriteColumnItem(TextChannel& channel, int n) {
  int target = (std::max(n, 1) - 1) % kConsoleWidth;
  if (channel.OutColumn() > target) channel.WriteLineEnd();
  WriteBlanks(channel, target - channel.OutColumn());
}

void NextZone(TextChannel& channel) {
  int column = channel.OutColumn();
  int blanks = kZoneWidth - column % kZoneWidth;
  if (channel.IsConsole() && column + blanks + kZoneWidth > kConsoleWidth) {
    channel.WriteLineEnd();
    return;
  }
  WriteBlanks(channel, blanks);
}

void EndLine(TextChannel& channel) { channel.WriteLineEnd(); }

}  // namespace zambbs
