// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/text_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "console/trim_blocks.h"

namespace zambbs {
namespace {

TEST(UpperAscii, ChangesOnlyLowerCaseAsciiLetters) {
  EXPECT_EQ(UpperAscii("abc xyz"), "ABC XYZ");
  // The backquote and the brace are the direct neighbours of "a" and "z" in ASCII, so a range that
  // is one too wide would change them.
  EXPECT_EQ(UpperAscii("aZ09`{"), "AZ09`{");
  // Accented letters of the DOS code page are above 127 and stay as they are.
  EXPECT_EQ(UpperAscii("\x82\x84q"), "\x82\x84Q");
  EXPECT_EQ(UpperAscii(""), "");
}

TEST(TrimBlanks, BytesUpToSpaceAreBlanksAndHighBytesAreNot) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    TrimEnds ends;
    std::string expected;
  };
  const Case cases[] = {
      {"\tword\0"s, TrimEnds::kBoth, "word"}, {"  a b  ", TrimEnds::kBoth, "a b"},
      {"  a b  ", TrimEnds::kStart, "a b  "}, {"  a b  ", TrimEnds::kEnd, "  a b"},
      {"x\xff", TrimEnds::kBoth, "x\xff"},    {"\x80 x", TrimEnds::kBoth, "\x80 x"},
      {"\x01\x1f \r\n", TrimEnds::kBoth, ""}, {"", TrimEnds::kBoth, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(TrimBlanks(c.text, c.ends)), c.expected) << "text [" << c.text << "]";
  }
}

// Long runs of blanks are skipped a block at a time; wherever the text
// starts and ends relative to those blocks, the result is the byte-by-byte
// one: for TrimBlanks, and for each kind of block directly, so that the
// portable blocks are checked on a host that uses the SSE2 ones too.
TEST(TrimBlanks, LongFillsAgreeWithByteByByteTrim) {
  auto by_bytes = [](std::string_view text, TrimEnds ends) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
    // wrongly count as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    // Only kEnd leaves the start alone and only kStart leaves the end alone, so kBoth runs both
    // loops.
    if (ends != TrimEnds::kEnd) {
      while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    }
    if (ends != TrimEnds::kStart) {
      while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    }
    return std::string(text);
  };
  using Trim = std::string_view (*)(std::string_view, TrimEnds);
  const std::pair<const char*, Trim> trims[] = {
      {"TrimBlanks", [](std::string_view text, TrimEnds ends) { return TrimBlanks(text, ends); }},
      {"portable", trim_blocks::Trim<trim_blocks::PortableBlocks>},
      {"fast", trim_blocks::Trim<trim_blocks::FastBlocks>},
  };
  const char fills[] = {' ', '\0', '\x20', '\x1f'};
  for (const auto& [name, trim] : trims) {
    for (TrimEnds ends : {TrimEnds::kBoth, TrimEnds::kStart, TrimEnds::kEnd}) {
      for (size_t lead = 0; lead <= 40; ++lead) {
        // With a body of 0 the whole text is blank, so every choice of ends must give an empty
        // text without running past the other end.
        for (size_t body = 0; body <= 3; ++body) {
          for (size_t tail = 0; tail <= 40; ++tail) {
            // The fill byte depends on the length: a lead of 5 gives five NUL bytes, and a tail of
            // 7 gives seven 0x1f bytes.
            std::string text(lead, fills[lead % 4]);
            // High bytes and the byte just above a space are text.
            text += std::string("\x80!\xff").substr(0, body);
            text.append(tail, fills[tail % 4]);
            ASSERT_EQ(std::string(trim(text, ends)), by_bytes(text, ends))
                << name << " ends " << static_cast<int>(ends) << " lead " << lead << " body "
                << body << " tail " << tail;
          }
        }
      }
    }
  }
}

// A fill is passed over four blocks at a time while all four are blank, and
// the rest read as one mask: wherever the last (or first) text byte stands
// in or before that stride, and whatever text lies beside it, the trim is
// the byte-by-byte one.
TEST(TrimBlanks, WideStrideAndMaskStopAtTheTextBytes) {
  using Trim = std::string_view (*)(std::string_view, TrimEnds);
  const std::pair<const char*, Trim> trims[] = {
      {"TrimBlanks", [](std::string_view text, TrimEnds ends) { return TrimBlanks(text, ends); }},
      {"portable", trim_blocks::Trim<trim_blocks::PortableBlocks>},
      {"fast", trim_blocks::Trim<trim_blocks::FastBlocks>},
  };
  for (const auto& [name, trim] : trims) {
    for (size_t gap = 0; gap <= 140; ++gap) {
      for (size_t tail = 0; tail <= 140; ++tail) {
        // Text, a run of blanks, the last text byte, then the fill.
        std::string text = "ab";
        text.append(gap, gap % 2 ? ' ' : '\0');
        text += '!';
        text.append(tail, tail % 3 ? ' ' : '\x1f');
        const std::string expected = text.substr(0, gap + 3);
        ASSERT_EQ(std::string(trim(text, TrimEnds::kBoth)), expected)
            << name << " gap " << gap << " tail " << tail;
        ASSERT_EQ(std::string(trim(text, TrimEnds::kEnd)), expected)
            << name << " gap " << gap << " tail " << tail;
      }
    }
    // The start mirrored: the fill before the first text byte.
    for (size_t lead = 0; lead <= 140; ++lead) {
      for (size_t gap = 0; gap <= 70; ++gap) {
        std::string text(lead, lead % 3 ? ' ' : '\t');
        text += '!';
        text.append(gap, ' ');
        text += "ab";
        ASSERT_EQ(std::string(trim(text, TrimEnds::kBoth)), text.substr(lead))
            << name << " lead " << lead << " gap " << gap;
        ASSERT_EQ(std::string(trim(text, TrimEnds::kStart)), text.substr(lead))
            << name << " lead " << lead << " gap " << gap;
      }
    }
    const std::string blanks(300, ' ');
    for (size_t size = 0; size <= blanks.size(); ++size) {
      for (TrimEnds ends : {TrimEnds::kBoth, TrimEnds::kStart, TrimEnds::kEnd}) {
        ASSERT_EQ(trim(std::string_view(blanks).substr(0, size), ends), "")
            << name << " size " << size;
      }
    }
  }
}

// Every byte value, at every place of a block, is blank or text as by
// itself: the portable blocks judge eight bytes in one word.
TEST(TrimBlanks, EveryByteValueInEveryPlaceOfABlock) {
  using Trim = std::string_view (*)(std::string_view, TrimEnds);
  const std::pair<const char*, Trim> trims[] = {
      {"portable", trim_blocks::Trim<trim_blocks::PortableBlocks>},
      {"fast", trim_blocks::Trim<trim_blocks::FastBlocks>},
  };
  for (const auto& [name, trim] : trims) {
    for (int value = 0; value < 256; ++value) {
      const char c = static_cast<char>(value);
      const bool blank = value <= 32;
      for (size_t at = 0; at < 40; ++at) {
        std::string text(40, ' ');
        text[at] = c;
        const std::string expected = blank ? "" : std::string(1, c);
        ASSERT_EQ(std::string(trim(text, TrimEnds::kBoth)), expected)
            << name << " byte " << value << " at " << at;
      }
    }
  }
}

TEST(IntegerText, SignPositionDigitsAndOneBlank) {
  EXPECT_EQ(IntegerText(79), " 79 ");
  EXPECT_EQ(IntegerText(0), " 0 ");
  EXPECT_EQ(IntegerText(-1), "-1 ");
  // The positive counterpart 32768 does not fit in 16 bits, so this value breaks a conversion that
  // negates in that width first.
  EXPECT_EQ(IntegerText(-32768), "-32768 ");
  EXPECT_EQ(IntegerText(32767), " 32767 ");
}

TEST(DoubleText, PlainAndExponentForms) {
  struct Case {
    double value;
    const char* expected;
  };
  // The sign place is kept as in IntegerText, but no blank follows, and a zero before the point is
  // left out. Plain form needs the value to fit 16 digit places: 1e-16 uses exactly 16 after the
  // point, while 1e-17 would need 17 and gets an exponent. 1/30 also gets one, because its leading
  // zero would push a significant digit out. Exponents have at least two digits, as in D-02.
  const Case cases[] = {
      {654123.0, " 654123"},
      {0.0, " 0"},
      {-0.0, " 0"},
      {0.5, " .5"},
      {12.25, " 12.25"},
      {-3.0, "-3"},
      {-0.25, "-.25"},
      {1e16, " 1D+16"},
      {-1e16, "-1D+16"},
      {1.5e-20, " 1.5D-20"},
      {1e300, " 1D+300"},
      {1234567890123456.0, " 1234567890123456"},
      // 17 significant digits are rounded to 16 and so reach 1E16.
      {9999999999999998.0, " 9999999999999998"},
      {12345678901234567.0, " 1.234567890123457D+16"},
      {1.0 / 3.0, " .3333333333333333"},
      // Below 1 the zeros after the point count among the 16 digit places.
      {1.0 / 30.0, " 3.333333333333333D-02"},
      {0.001, " .001"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {2.5e-5, " .000025"},
      {0.1, " .1"},
      {100.0, " 100"},
      // Either side of the whole-number shortcut gives the same digits.
      {999999999999999.0, " 999999999999999"},
      {-999999999999999.0, "-999999999999999"},
      {1000000000000000.0, " 1000000000000000"},
      {999999999999999.5, " 999999999999999.5"},
      {123456789.125, " 123456789.125"},
      {1.0 + 1e-15, " 1.000000000000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleText(c.value), c.expected) << "value " << c.value;
  }
}

// The words keep the sign place too: a blank for NaN and positive infinity, a minus for negative
// infinity.
TEST(DoubleText, ValuesWithoutDecimalFormGiveAWord) {
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::quiet_NaN()), " NaN");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::infinity()), " Inf");
  EXPECT_EQ(DoubleText(-std::numeric_limits<double>::infinity()), "-Inf");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::denorm_min()), " 4.940656458412465D-324");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::max()), " 1.797693134862316D+308");
}

TEST(ParseNumber, Cases) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"", 0},          {"abc", 0},     {" 12", 12},    {"1 2", 12},    {"7 9", 79},
      {"\t1\r\n2", 12}, {"12abc", 12},  {"-3", -3},     {"+4", 4},      {"-", 0},
      {"- 5", -5},      {".5", 0.5},    {"1.25", 1.25}, {"1.2.3", 1.2}, {"1.5e3", 1500},
      {"1.5E+3", 1500}, {"25d-1", 2.5}, {"2D2", 200},   {"3e", 3},      {"3e-", 3},
      {"3ex", 3},       {"&H10", 16},   {"&hff", 255},  {"&H", 0},      {"&HG", 0},
      {"&O17", 15},     {"&17", 15},    {"&18", 1},     {"&", 0},       {"--1", 0},
      {"0.1", 0.1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.expected) << "text [" << c.text << "]";
  }
}

TEST(ParseNumber, HugeExponentsGiveInfinityOrZeroWithoutFault) {
  // An exponent of twenty nines fits no 64-bit integer, so adding up its digits must not wrap
  // round and change the outcome.
  EXPECT_TRUE(std::isinf(ParseNumber("1e99999999999999999999")));
  EXPECT_EQ(ParseNumber("1e-99999999999999999999"), 0.0);
  EXPECT_TRUE(std::isinf(ParseNumber(std::string(400, '9'))));
  EXPECT_FALSE(RoundToInt16(ParseNumber("1e400")).ok());
}

// Of a long run of digits only the first 800 significant ones are kept,
// and whether any after them is not 0: the value is still the exact
// rounding of the whole text, as the C library gives it for the text
// itself, also where a digit far past the kept ones decides between two
// doubles, and where digits not kept move the point.
TEST(ParseNumber, LongDigitRunsRoundAsTheWholeText) {
  const std::string zeros(900, '0');
  // 2^53 + 1 lies halfway between two doubles: exactly, it goes to the
  // even one; a 1 far behind it takes it up.
  const std::string halfway = "9007199254740993";
  const std::string texts[] = {
      halfway,
      halfway + "." + zeros,
      halfway + "." + zeros + "1",
      halfway + zeros + "1e-901",
      halfway + zeros + "e-900",
      "-" + zeros + halfway + "." + zeros + "1",
      "0." + zeros + halfway + zeros + "1e916",
      "1" + std::string(2000, '0') + "e-2000",
      "1" + std::string(2000, '0') + "e-1700",
      std::string(1000, '9') + "e-1000",
      "0." + std::string(1200, '0') + "1e1200",
      std::string(3000, '3') + "e-3100",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40) + "... (" + std::to_string(text.size()) + " bytes)");
    EXPECT_EQ(ParseNumber(text), std::strtod(text.c_str(), nullptr));
  }
  EXPECT_EQ(ParseNumber(halfway + "." + zeros), 9007199254740992.0);
  EXPECT_EQ(ParseNumber(halfway + "." + zeros + "1"), 9007199254740994.0);
  // All zeros keep their sign, as the C library gives it.
  EXPECT_TRUE(std::signbit(ParseNumber("-" + zeros + "." + zeros)));
  EXPECT_EQ(ParseNumber(std::string(5000, '0') + "7"), 7.0);
}

TEST(RoundToInt16, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    int expected;
  };
  const Case cases[] = {
      {2.5, 2}, {3.5, 4},       {-2.5, -2},       {-3.5, -4},       {0.5, 0},
      {1.5, 2}, {-0.5, 0},      {2.4999, 2},      {2.5001, 3},      {-1.7, -2},
      {0, 0},   {32767, 32767}, {32767.4, 32767}, {-32768, -32768}, {-32768.5, -32768},
  };
  for (const Case& c : cases) {
    Result<int16_t> rounded = RoundToInt16(c.value);
    ASSERT_TRUE(rounded.ok()) << "value " << c.value;
    EXPECT_EQ(rounded.value(), c.expected) << "value " << c.value;
  }
}

TEST(RoundToInt16, OutsideTheRangeIsOverflow) {
  const double cases[] = {32767.5,
                          32768,
                          -32768.6,
                          -32769,
                          1e10,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double value : cases) {
    Result<int16_t> rounded = RoundToInt16(value);
    ASSERT_FALSE(rounded.ok()) << "value " << value;
    EXPECT_EQ(rounded.fault().message(), "Overflow");
  }
}

}  // namespace
}  // namespace zambbs
