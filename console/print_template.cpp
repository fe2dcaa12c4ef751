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

PrintTemplate::PrintTemplate(std::string_view text) : text_(text) {
  for (TemplateField field = NextTemplateField(text_, 0); field.width > 0;
       field = NextTemplateField(text_, field.start + field.width)) {
    fields_.push_back(field);
  }
  all_string_fields_ =
      !fields_.empty() && std::none_of(fields_.begin(), fields_.end(),
                                       [](const TemplateField& field) { return field.numeric; });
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
      const TemplateField& field = fields_[k++];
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
    const TemplateField& field = fields_[next++];
    out.append(text.substr(pos, field.start - pos));
    AppendValue(out, value, field.width);
    pos = field.start + field.width;
  }
  const size_t literal_end = next < fields_.size() ? fields_[next].start : text.size();
  out.append(text.substr(pos, literal_end - pos));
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
