// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/text_rules.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/trim_blocks.h"

namespace zambbs {

namespace {

// Digits a double keeps when it is turned into text.
constexpr int kSignificantDigits = 16;

// Splits |value| (finite, not zero) into its digits rounded to 16 significant
// places, trailing zeros dropped, and the decimal exponent of the first digit.
void DecimalDigits(double magnitude, std::string& digits, int& exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
  // The form is d.ddddddddddddddde[+-]xx.
  digits.clear();
  const char* p = buffer;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string ExponentForm(const std::string& digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) {
    text.push_back('.');
    text.append(digits, 1, std::string::npos);
  }
  text.push_back('D');
  text.push_back(exponent < 0 ? '-' : '+');
  int shown = std::abs(exponent);
  if (shown < 10) text.push_back('0');
  text += std::to_string(shown);
  return text;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Hands out the bytes of a numeric text with the blanks (space, tab, CR,
// LF) passed over, since they are ignored wherever they stand.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}
  char Peek() {
    while (pos_ < text_.size() && IsIgnored(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Take() { ++pos_; }

 private:
  static bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  size_t pos_ = 0;
};

double ParseRadix(NumberScanner& scan, int radix) {
  double value = 0;
  for (;;) {
    int digit = DigitValue(scan.Peek());
    if (digit >= radix) return value;
    value = value * radix + digit;
    scan.Take();
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text, TrimEnds ends) {
  return trim_blocks::Trim<trim_blocks::FastBlocks>(text, ends);
}

std::string DoubleText(double value) {
  // Values that have no decimal form get a word in place of the digits, so
  // a damaged catalogue field still prints as something readable.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
  if (value == 0) return " 0";
  std::string text(1, value < 0 ? '-' : ' ');
  std::string digits;
  int exponent = 0;
  DecimalDigits(std::fabs(value), digits, exponent);
  const int count = static_cast<int>(digits.size());

  if (exponent >= kSignificantDigits) return text + ExponentForm(digits, exponent);
  if (exponent >= 0) {
    if (count <= exponent + 1) {
      text += digits;
      text.append(static_cast<size_t>(exponent + 1 - count), '0');
      return text;
    }
    text.append(digits, 0, static_cast<size_t>(exponent + 1));
    text.push_back('.');
    text.append(digits, static_cast<size_t>(exponent + 1), std::string::npos);
    return text;
  }
  // A value below 1 is written plainly as long as the zeros after the point
  // and its digits fit in the 16 digit places; smaller values take the
  // exponent form.
  const int leading_zeros = -exponent - 1;
  if (leading_zeros + count > kSignificantDigits) return text + ExponentForm(digits, exponent);
  text.push_back('.');
  text.append(static_cast<size_t>(leading_zeros), '0');
  text += digits;
  return text;
}

std::string IntegerText(int16_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(std::abs(static_cast<int>(value)));
  text.push_back(' ');
  return text;
}

double ParseNumber(std::string_view text) {
  NumberScanner scan(text);
  if (scan.Peek() == '&') {
    scan.Take();
    char kind = scan.Peek();
    if (kind == 'H' || kind == 'h') {
      scan.Take();
      return ParseRadix(scan, 16);
    }
    if (kind == 'O' || kind == 'o') scan.Take();
    return ParseRadix(scan, 8);
  }

  // The accepted bytes are gathered into a clean decimal text, so that the
  // C library does the exact decimal rounding.
  // Never more than the text and an exponent of six digits: room for all of
  // it at once, so that a long run of digits is not copied as it grows.
  std::string clean;
  clean.reserve(text.size() + 8);
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    if (scan.Peek() == '-') clean.push_back('-');
    scan.Take();
  }
  bool any_digit = false;
  while (IsDigit(scan.Peek())) {
    clean.push_back(scan.Peek());
    scan.Take();
    any_digit = true;
  }
  if (scan.Peek() == '.') {
    scan.Take();
    clean.push_back('.');
    while (IsDigit(scan.Peek())) {
      clean.push_back(scan.Peek());
      scan.Take();
      any_digit = true;
    }
  }
  if (!any_digit) return 0;

  char letter = scan.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    scan.Take();
    bool negative = false;
    if (scan.Peek() == '+' || scan.Peek() == '-') {
      negative = scan.Peek() == '-';
      scan.Take();
    }
    // The exponent is capped well beyond the range of a double, so a long
    // run of exponent digits cannot overflow the count.
    long exponent = 0;
    while (IsDigit(scan.Peek())) {
      if (exponent < 100000) exponent = exponent * 10 + (scan.Peek() - '0');
      scan.Take();
    }
    clean.push_back('e');
    if (negative) clean.push_back('-');
    clean += std::to_string(exponent);
  }
  return std::strtod(clean.c_str(), nullptr);
}

Result<int16_t> RoundToInt16(double value) {
  // Rounded by hand rather than through the floating-point rounding mode, so
  // that the halves always go to the even neighbour.
  double whole = std::floor(value);
  double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (!(whole >= -32768.0 && whole <= 32767.0)) return Fault{FaultKind::kOverflow, ""};
  return static_cast<int16_t>(whole);
}

}  // namespace zambbs
