// Replays the kept fuzz corpora through the fuzz targets' entry points, so
// that every build (gcc, and the sanitizer build) runs the inputs that the
// fuzzers found interesting. A broken invariant aborts with the input's name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"

namespace zambbs::fuzz {
namespace {

// Runs one test per row of the table at the end, which pairs a corpus folder's name with a
// target's entry function. CorpusFiles lists the folder's inputs, and the test body reads each one
// whole and passes it to the entry, which must return 0. All inputs of a target run in the same
// process, one after another.
struct Target {
  const char* name;
  int (*entry)(const uint8_t*, size_t);
};

std::vector<std::filesystem::path> CorpusFiles(const std::string& name) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = std::filesystem::path(ZAMBBS_FUZZ_CORPUS) / name;
  // A missing folder gives an empty list, which the test reports as a failure, where
  // directory_iterator would throw.
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes each replay take the inputs in the same order.
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryInputRunsClean) {
  const std::vector<std::filesystem::path> files = CorpusFiles(GetParam().name);
  ASSERT_FALSE(files.empty()) << "no corpus for " << GetParam().name;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Set before the call, since an abort inside the entry leaves no later chance to name the
    // input.
    SetInputLabel(path.string());
    EXPECT_EQ(GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
        << path;
  }
  SetInputLabel("");
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(Target{"fuzz_listing", &ListingTarget},
                                           Target{"fuzz_settings", &SettingsFileTarget},
                                           Target{"fuzz_import", &ImportTarget},
                                           Target{"fuzz_screens", &ScreensTarget},
                                           Target{"fuzz_cd_image", &CdImageTarget}),
                         [](const ::testing::TestParamInfo<Target>& target) {
                           // The name becomes the test's suffix, so it must be unique and hold
                           // only letters, digits and underscores.
                           return std::string(target.param.name);
                         });

}  // namespace
}  // namespace zambbs::fuzz
