// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/short_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace zambbs {
namespace {

// Every size a block copy handles, at every offset within a block, against
// the library's copy: the copies write exactly the bytes asked for, and not
// one byte either side.
TEST(ShortCopy, EverySizeAndOffsetCopiesExactlyTheBytes) {
  using Copy = void (*)(char*, const char*, size_t);
  const std::pair<const char*, Copy> copies[] = {
    {"Copy", short_copy::Copy},
    {"portable", short_copy::CopyPortable},
#if defined(__SSE2__)
    {"SSE2", short_copy::CopySse2},
#endif
  };
  std::string source(400, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 7 + 1);
  for (const auto& [name, copy] : copies) {
    for (size_t size = 0; size <= 2 * short_copy::kShort + 20; ++size) {
      for (size_t offset = 0; offset < 17; ++offset) {
        std::string target(size + 40, '.');
        std::string expected = target;
        copy(target.data() + offset, source.data() + offset, size);
        expected.replace(offset, size, source, offset, size);
        ASSERT_EQ(target, expected) << name << " size " << size << " offset " << offset;
      }
    }
  }
}

TEST(ShortCopy, AddLineJoinsTheTextsWithTheirLineEnd) {
  LineBlock lines;
  short_copy::AddLine(lines, "head", "tail");
  short_copy::AddLine(lines, "");
  short_copy::AddLine(lines, std::string(300, 'x'), "y");
  EXPECT_EQ(std::string(lines.bytes()), "headtail\r\n\r\n" + std::string(300, 'x') + "y\r\n");
}

}  // namespace
}  // namespace zambbs
