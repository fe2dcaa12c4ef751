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

// The blanks of a numeric text (space, tab, CR, LF), ignored wherever
// they stand.
bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Significant digits kept of a decimal number: more than the 767 that the
// exact decimal value of a point halfway between two doubles can have, so
// that the digits cut off after them, stood for by one non-zero digit when
// any of them is not 0, round the same way.
constexpr size_t kKeptDigits = 800;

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
  NumberParser parser;
  for (char c : text) parser.Push(c);
  return parser.Value();
}

void NumberParser::Push(char c) {
  if (IsIgnored(c)) return;
  switch (state_) {
    case State::kStart:
      if (c == '&') {
        state_ = State::kRadixKind;
        return;
      }
      state_ = State::kWhole;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      return Push(c);
    case State::kRadixKind:
      state_ = State::kRadix;
      radix_ = (c == 'H' || c == 'h') ? 16 : 8;
      if (c == 'H' || c == 'h' || c == 'O' || c == 'o') return;
      return Push(c);
    case State::kRadix: {
      const int digit = DigitValue(c);
      if (digit >= radix_) {
        state_ = State::kDone;
        return;
      }
      radix_value_ = radix_value_ * radix_ + digit;
      return;
    }
    case State::kWhole:
      if (IsDigit(c)) return AddDigit(c, false);
      if (c == '.') {
        state_ = State::kFraction;
        return;
      }
      return AfterDigits(c);
    case State::kFraction:
      if (IsDigit(c)) return AddDigit(c, true);
      return AfterDigits(c);
    case State::kExponentSign:
      state_ = State::kExponent;
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        return;
      }
      return Push(c);
    case State::kExponent:
      if (!IsDigit(c)) {
        state_ = State::kDone;
        return;
      }
      // Capped well beyond the range of a double, so that a long run of
      // exponent digits cannot overflow the count.
      if (exponent_ < 100000) exponent_ = exponent_ * 10 + (c - '0');
      return;
    case State::kDone:
      return;
  }
}

void NumberParser::AddDigit(char c, bool fraction) {
  any_digit_ = true;
  if (digits_.empty() && c == '0') {
    // A leading zero: only its place counts.
    if (fraction) --power_;
    return;
  }
  if (digits_.size() < kKeptDigits) {
    digits_.push_back(c);
    if (fraction) --power_;
    return;
  }
  if (c != '0') dropped_nonzero_ = true;
  if (!fraction) ++power_;
}

void NumberParser::AfterDigits(char c) {
  state_ = any_digit_ && (c == 'E' || c == 'e' || c == 'D' || c == 'd') ? State::kExponentSign
                                                                        : State::kDone;
}

double NumberParser::Value() const {
  if (radix_ != 0) return radix_value_;
  if (!any_digit_) return 0;
  // The C library does the exact decimal rounding.
  std::string clean;
  clean.reserve(digits_.size() + 32);
  if (negative_) clean.push_back('-');
  if (digits_.empty()) {
    clean.push_back('0');
    return std::strtod(clean.c_str(), nullptr);
  }
  clean += digits_;
  int64_t power = power_ + (exponent_negative_ ? -exponent_ : exponent_);
  if (dropped_nonzero_) {
    clean.push_back('1');
    --power;
  }
  clean.push_back('e');
  clean += std::to_string(power);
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
