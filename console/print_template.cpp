#include <cstdlib>
#include <optional>
#include <string>

#include "console/text_channel.h"

// Template output: literal text with "#" numeric fields and backslash string
// fields, filled by the values in order.

namespace zambbs {

namespace {

enum class FieldKind { kNumeric, kString };

struct Field {
  size_t start = 0;
  size_t width = 0;
  FieldKind kind = FieldKind::kNumeric;
};

// The first field at or after |from|. A backslash opens a string field only
// when blanks and a second backslash follow it; otherwise it is literal.
std::optional<Field> FindField(std::string_view print_template, size_t from) {
  for (size_t i = from; i < print_template.size(); ++i) {
    char c = print_template[i];
    if (c == '#') {
      size_t end = i;
      while (end < print_template.size() && print_template[end] == '#') ++end;
      return Field{i, end - i, FieldKind::kNumeric};
    }
    if (c == '\\') {
      size_t end = i + 1;
      while (end < print_template.size() && print_template[end] == ' ') ++end;
      if (end < print_template.size() && print_template[end] == '\\') {
        return Field{i, end - i + 1, FieldKind::kString};
      }
    }
  }
  return std::nullopt;
}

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
void AppendValue(std::string& out, const TemplateValue& value, const Field& field) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    AppendString(out, *text, field.width);
    return;
  }
  AppendNumber(out, std::get<int16_t>(value), field.width);
}

}  // namespace

std::string FormatWithTemplate(std::string_view print_template,
                               std::initializer_list<TemplateValue> values) {
  std::string out;
  out.reserve(print_template.size() + 16);
  size_t pos = 0;
  for (const TemplateValue& value : values) {
    std::optional<Field> field = FindField(print_template, pos);
    if (!field && pos > 0) {
      // More values than fields: the template is used again from its start.
      out.append(print_template.substr(pos));
      pos = 0;
      field = FindField(print_template, pos);
    }
    if (!field) break;
    out.append(print_template.substr(pos, field->start - pos));
    AppendValue(out, value, *field);
    pos = field->start + field->width;
  }
  std::optional<Field> next = FindField(print_template, pos);
  size_t literal_end = next ? next->start : print_template.size();
  out.append(print_template.substr(pos, literal_end - pos));
  return out;
}

void WriteWithTemplate(TextChannel& channel, std::string_view print_template,
                       std::initializer_list<TemplateValue> values, LineEnd line_end) {
  std::string text = FormatWithTemplate(print_template, values);
  if (!text.empty()) channel.WriteBytes(text);
  if (line_end == LineEnd::kYes) channel.WriteLineEnd();
}

}  // namespace zambbs
