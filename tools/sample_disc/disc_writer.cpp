// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sample_disc/disc_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "listing/category_table.h"
#include "tools/sample_disc/record_maker.h"

namespace zambbs::sample_disc {

namespace {

// Records are made into one block and written a block at a time: the
// benchmark disc has more than a million of them.
constexpr int kBlockRecords = 2048;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string WriteCatalog(const std::filesystem::path& path, int records, Random& random,
                         RecordStyle style, char* block) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return path.string() + ": " + std::strerror(errno);
  for (int first = 1; first <= records; first += kBlockRecords) {
    const int count = std::min(kBlockRecords, records - first + 1);
    for (int i = 0; i < count; ++i) {
      MakeRecord(random, style, first + i, block + static_cast<size_t>(i) * kRecordSize);
    }
    const size_t bytes = static_cast<size_t>(count) * kRecordSize;
    if (std::fwrite(block, 1, bytes, file.get()) != bytes) {
      return path.string() + ": " + std::strerror(errno);
    }
  }
  if (std::fclose(file.release()) != 0) return path.string() + ": " + std::strerror(errno);
  return "";
}

}  // namespace

std::string WriteDisc(const DiscPlan& plan) {
  const std::filesystem::path folder = plan.disc / "BBSVEND";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return folder.string() + ": " + error.message();

  auto block = std::make_unique<char[]>(static_cast<size_t>(kBlockRecords) * kRecordSize);
  const CategoryTable table;
  for (int i = 1; i <= CategoryTable::kCount; ++i) {
    // Each category has a generator of its own, so that its records do not
    // depend on how many the categories before it had.
    Random random(plan.seed * 0x100000001B3ULL + static_cast<uint64_t>(i));
    const int records = i == kEmptyCategory ? 0 : plan.records_per_category;
    const RecordStyle style = i == kVariedCategory ? RecordStyle::kVaried : RecordStyle::kOrdinary;
    const std::filesystem::path path = folder / (std::string(table[i].DirCode) + ".CAT");
    std::string failed = WriteCatalog(path, records, random, style, block.get());
    if (!failed.empty()) return failed;
  }
  return "";
}

}  // namespace zambbs::sample_disc
