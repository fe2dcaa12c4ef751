// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "console/text_channel.h"
#include "tests/fakes/memory_files.h"

namespace zambbs {
namespace {

using testing::MemoryOutput;
using testing::OutputLog;

// The value is set to the right of the field, and a minus sign takes one of its places. A value
// too long for the field is written whole after a percent sign, never cut: -10 needs three places,
// so two hashes give "%-10".
TEST(Template, NumericFieldOfTwo) {
  struct Case {
    int16_t value;
    const char* expected;
  };
  const Case cases[] = {{1, " 1"},     {0, " 0"},           {5, " 5"},
                        {79, "79"},    {-5, "-5"},          {100, "%100"},
                        {-10, "%-10"}, {-32768, "%-32768"}, {32767, "%32767"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatWithTemplate("##", {c.value}), c.expected) << "value " << c.value;
  }
}

TEST(Template, NumericFieldWidthIsTheRunOfHashes) {
  EXPECT_EQ(FormatWithTemplate("#####", {int16_t{-42}}), "  -42");
  EXPECT_EQ(FormatWithTemplate("#", {int16_t{7}}), "7");
  EXPECT_EQ(FormatWithTemplate("#", {int16_t{10}}), "%10");
}

// The width counts both backslashes and the blanks between them, so two adjacent backslashes make
// a field of 2 and six blanks between them a field of 8. Text is set to the left, filled with
// blanks or cut at its end.
TEST(Template, StringFieldsCutOrPad) {
  struct Case {
    const char* field;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"\\      \\", "11-01-94", "11-01-94"},
      {"\\      \\", "123456789", "12345678"},
      {"\\      \\", "", "        "},
      {"\\\\", "abc", "ab"},
      {"\\\\", "a", "a "},
      {"\\ \\", "abcd", "abc"},
      {"\\   \\", "ab", "ab   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatWithTemplate(c.field, {std::string_view(c.value)}), c.expected)
        << "field [" << c.field << "] value [" << c.value << "]";
  }
}

// Only blanks may stand between the two backslashes of a field. In "C:\X" an X follows the
// backslash, so it is plain text, and the value goes to the adjacent pair further on.
TEST(Template, BackslashWithoutClosingBackslashIsLiteral) {
  EXPECT_EQ(FormatWithTemplate("C:\\X \\\\", {std::string_view("ab")}), "C:\\X ab");
  EXPECT_EQ(FormatWithTemplate("a\\b ##", {int16_t{3}}), "a\\b  3");
  EXPECT_EQ(FormatWithTemplate("end\\", {}), "end\\");
}

TEST(Template, LiteralTextAroundFields) {
  EXPECT_EQ(FormatWithTemplate("[##] and [##] done", {int16_t{1}, int16_t{22}}),
            "[ 1] and [22] done");
  // After the last value only the literal text up to the next field is written.
  EXPECT_EQ(FormatWithTemplate("a ## b ## c", {int16_t{1}}), "a  1 b ");
  EXPECT_EQ(FormatWithTemplate("head ## tail", {}), "head ");
  EXPECT_EQ(FormatWithTemplate("no fields", {}), "no fields");
}

// When the template ends with values left, it starts again from its beginning, literal text
// included, and no line end is put between the rounds.
TEST(Template, MoreValuesThanFieldsUseTheTemplateAgain) {
  EXPECT_EQ(FormatWithTemplate("<##>", {int16_t{1}, int16_t{2}}), "< 1>< 2>");
}

// The field sets the width and the value's kind sets the side: text in a hash field is cut to its
// 2 places, and a number in a backslash field of 5 is set to the right.
TEST(Template, MixedValueKindsFitTheFieldWidth) {
  EXPECT_EQ(FormatWithTemplate("##", {std::string_view("abc")}), "ab");
  EXPECT_EQ(FormatWithTemplate("\\   \\", {int16_t{12}}), "   12");
}

// The head line of a category block in the combined report: 8 + 5 + 44 + 2
// + 18 characters.
TEST(Template, HeadLineTemplateGives77Characters) {
  const std::string head_template =
      "\\      \\  -  \\" + std::string(42, ' ') + "\\  \\" + std::string(16, ' ') + "\\";
  std::string line = FormatWithTemplate(
      head_template, {std::string_view("BUSINESS"), std::string_view("Business programs"),
                      std::string_view("a title that is much longer than eighteen")});
  ASSERT_EQ(line.size(), 77u);
  // "Business programs" has 17 characters, so its field of 44 adds 27 blanks. The title is cut to
  // its first 18 characters.
  EXPECT_EQ(line, "BUSINESS  -  Business programs" + std::string(27, ' ') + "  a title that is mu");
}

TEST(Template, WriteWithTemplateToAFileWithAndWithoutLineEnd) {
  OutputLog log;
  FileChannel channel(MemoryOutput(log));
  // Without a line end the channel stays on the same line, so the second template continues right
  // after "x 4".
  WriteWithTemplate(channel, "x##", {int16_t{4}}, LineEnd::kNo);
  WriteWithTemplate(channel, "\\ \\|", {std::string_view("abcdef")}, LineEnd::kYes);
  EXPECT_EQ(log.bytes, "x 4abc|\r\n");
}

// Template output makes no line-room test: it continues on the console row
// and wraps only at column 80.
TEST(Template, ConsoleOutputHasNoLineRoomTest) {
  Screen screen;
  ConsoleChannel channel(screen);
  // Ten columns are left from column 71, and the field is 20 wide. A text item of that length
  // would start a new row, since 70 + 20 is more than 80; here ten bytes go on each row.
  screen.SetCursor(3, 71);
  WriteWithTemplate(channel, "\\" + std::string(18, ' ') + "\\", {std::string_view("A")},
                    LineEnd::kNo);
  EXPECT_EQ(screen.RowText(3).substr(70), "A         ");
  EXPECT_EQ(screen.RowText(4).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorCol(), 11);
}

// The report writer keeps one parsed template and one buffer for every
// record: each use must start from an empty buffer.
TEST(Template, ParsedTemplateReusedGivesEachLineAfresh) {
  const PrintTemplate date("File Date: \\      \\");
  std::string line = "left over from before";
  date.Format({std::string_view("11-01-94")}, line);
  EXPECT_EQ(line, "File Date: 11-01-94");
  // An empty value still fills its 8 places with blanks, so nothing of the date before it may show
  // through.
  date.Format({std::string_view("")}, line);
  EXPECT_EQ(line, "File Date:         ");
  const PrintTemplate mixed("A ## B \\ \\ C");
  mixed.Format({int16_t{7}, std::string_view("xyzw")}, line);
  EXPECT_EQ(line, FormatWithTemplate("A ## B \\ \\ C", {int16_t{7}, std::string_view("xyzw")}));
  EXPECT_EQ(line, "A  7 B xyz C");
}

// The fields a writer finds at compile time are the ones Format fills: for
// each template, a long text of "@" in one string field and nothing in the
// others puts the "@" exactly at that field's place.
TEST(Template, FieldsFoundAreTheFieldsFormatFills) {
  // This only compiles if TemplateFieldAt can run at compile time, which the loop below would not
  // show.
  static_assert(TemplateFieldAt("File Size: \\      \\", 0).start == 11);
  struct Case {
    std::string_view text;
    std::vector<TemplateField> fields;
  };
  const std::vector<Case> cases = {
      {"File Size: \\      \\", {{11, 8, false}}},
      {"\\      \\  -  \\  \\", {{0, 8, false}, {13, 4, false}}},
      {"\\\\ lead \\ \\ tail", {{0, 2, false}, {8, 3, false}}},
      {"A ## B \\ \\ C", {{2, 2, true}, {7, 3, false}}},
      {"\\ x \\ no field", {}},
      {"no fields", {}},
  };
  for (const Case& c : cases) {
    size_t k = 0;
    // A width of 0 marks the end of the fields, since even the shortest field is one place wide.
    for (; TemplateFieldAt(c.text, k).width > 0; ++k) {
      // This stops the test before c.fields is read past its end when too many fields are found;
      // the check after the loop catches too few.
      ASSERT_LT(k, c.fields.size()) << c.text;
      const TemplateField found = TemplateFieldAt(c.text, k);
      EXPECT_EQ(found.start, c.fields[k].start) << c.text << " field " << k;
      EXPECT_EQ(found.width, c.fields[k].width) << c.text << " field " << k;
      EXPECT_EQ(found.numeric, c.fields[k].numeric) << c.text << " field " << k;
    }
    EXPECT_EQ(k, c.fields.size()) << c.text;
    // The values below are all text, so a template that starts with a numeric field is left to the
    // position checks above.
    if (c.fields.empty() || c.fields[0].numeric) continue;
    // The marks must be longer than any field of the cases, so that the field is filled to its
    // last place and its end can be found.
    const std::string marks(100, '@');
    for (size_t field = 0; field < c.fields.size(); ++field) {
      std::string line;
      // The number of values must match the number of fields, because a spare value would run the
      // template again and add marks past the field. The two branches serve one and two fields; a
      // case with three would need its own.
      if (c.fields.size() == 1) {
        PrintTemplate(c.text).Format({std::string_view(marks)}, line);
      } else {
        PrintTemplate(c.text).Format(
            {std::string_view(field == 0 ? marks : ""), std::string_view(field == 1 ? marks : "")},
            line);
      }
      EXPECT_EQ(line.find('@'), c.fields[field].start) << c.text;
      // The last mark's index plus one is the field's end: for start 13 and width 4 the marks
      // stand at 13 to 16, giving 17.
      EXPECT_EQ(line.find_last_of('@') + 1, c.fields[field].start + c.fields[field].width)
          << c.text;
    }
  }
}

}  // namespace
}  // namespace zambbs
