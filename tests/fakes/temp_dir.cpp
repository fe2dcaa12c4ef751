// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace zambbs::testing {

namespace fs = std::filesystem;

// Makes a uniquely named folder and keeps its path in path_, the root to which the other methods
// join their relative names until the destructor deletes it.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zambbs-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the iterator advances, since increment opens this entry if it is a folder and
    // needs its read and search bits.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes) const {
  fs::path target = path_ / fs::path(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::ReadFile(std::string_view relative) const {
  // A file that cannot be opened reads as an empty string, so only Exists tells missing from
  // empty.
  std::ifstream in(path_ / fs::path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(std::string_view relative) const {
  return fs::exists(path_ / fs::path(relative));
}

void TempDir::MakeDir(std::string_view relative) const {
  // A folder already there is no error.
  fs::create_directories(path_ / fs::path(relative));
}

}  // namespace zambbs::testing
