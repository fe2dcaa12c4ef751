// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/text_channel.h"

// Template output: literal text with "#" numeric fields and backslash string
// fields, filled by the values in order.

namespace zambbs {

namespace {

void AppendString(std::string& out, std::string_view value, size_t width) {
  if (value.size() >= width) {
    out.append(value.substr(0, width));
    return;
  }
  out.append(value);
  out.append(width - value.size(), ' ');
}

void AppendNumber(std::string& out, int16_t value, size_t width) {
  std::string digits = std::to_string(static_cast<int>(value));
  if (digits.size() > width) {
    out.push_back('%');
    out.append(digits);
    return;
  }
  out.append(width - digits.size(), ' ');
  out.append(digits);
}

// A value goes into its field by its own kind: a string in a "#" field is
// cut or padded to the field's width, and a number in a backslash field is
// right-aligned in it as in a numeric field.
void AppendValue(std::string& out, const TemplateValue& value, size_t width) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    AppendString(out, *text, width);
    return;
  }
  AppendNumber(out, std::get<int16_t>(value), width);
}

}  // namespace

// A run of "#" is a numeric field. A backslash opens a string field only when
// blanks and a second backslash follow it; otherwise it is literal.
PrintTemplate::PrintTemplate(std::string_view text) : text_(text) {
  size_t i = 0;
  while (i < text_.size()) {
    const char c = text_[i];
    if (c == '#') {
      size_t end = i;
      while (end < text_.size() && text_[end] == '#') ++end;
      fields_.push_back(Field{i, end - i, FieldKind::kNumeric});
      i = end;
      continue;
    }
    if (c == '\\') {
      size_t end = i + 1;
      while (end < text_.size() && text_[end] == ' ') ++end;
      if (end < text_.size() && text_[end] == '\\') {
        fields_.push_back(Field{i, end - i + 1, FieldKind::kString});
        i = end + 1;
        continue;
      }
    }
    ++i;
  }
  all_string_fields_ = !fields_.empty();
  blank_ = text_;
  for (const Field& field : fields_) {
    if (field.kind != FieldKind::kString) all_string_fields_ = false;
    blank_.replace(field.start, field.width, field.width, ' ');
  }
}

void PrintTemplate::Format(std::initializer_list<TemplateValue> values, std::string& out) const {
  // The report's case: one text for each string field. The line then has the
  // template's own length, so the template is copied and each value laid
  // over its field.
  if (values.size() == fields_.size() && all_string_fields_) {
    out.assign(text_);
    size_t k = 0;
    for (const TemplateValue& value : values) {
      const auto* text = std::get_if<std::string_view>(&value);
      if (text == nullptr) break;
      const Field& field = fields_[k++];
      const size_t count = std::min(text->size(), field.width);
      char* cells = out.data() + field.start;
      if (count > 0) std::memcpy(cells, text->data(), count);
      std::memset(cells + count, ' ', field.width - count);
    }
    if (k == fields_.size()) return;
  }
  out.clear();
  std::string_view text = text_;
  size_t pos = 0;
  size_t next = 0;
  for (const TemplateValue& value : values) {
    if (next == fields_.size() && pos > 0) {
      // More values than fields: the template is used again from its start.
      out.append(text.substr(pos));
      pos = 0;
      next = 0;
    }
    if (next == fields_.size()) break;
    const Field& field = fields_[next++];
    out.append(text.substr(pos, field.start - pos));
    AppendValue(out, value, field.width);
    pos = field.start + field.width;
  }
  const size_t literal_end = next < fields_.size() ? fields_[next].start : text.size();
  out.append(text.substr(pos, literal_end - pos));
}

bool PrintTemplate::LayStrings(std::initializer_list<std::string_view> texts, char* out) const {
  if (!all_string_fields_ || texts.size() != fields_.size()) return false;
  // The template with its fields blank already, so that a text shorter
  // than its field needs no fill of its own.
  std::memcpy(out, blank_.data(), blank_.size());
  const Field* field = fields_.data();
  for (std::string_view text : texts) {
    const size_t size = std::min(text.size(), field->width);
    if (size != 0) std::memcpy(out + field->start, text.data(), size);
    ++field;
  }
  return true;
}

std::string FormatWithTemplate(std::string_view print_template,
                               std::initializer_list<TemplateValue> values) {
  std::string out;
  PrintTemplate(print_template).Format(values, out);
  return out;
}

void WriteWithTemplate(TextChannel& channel, std::string_view print_template,
                       std::initializer_list<TemplateValue> values, LineEnd line_end) {
  std::string text = FormatWithTemplate(print_template, values);
  if (!text.empty()) channel.WriteBytes(text);
  if (line_end == LineEnd::kYes) channel.WriteLineEnd();
}

}  // namespace zambbs
