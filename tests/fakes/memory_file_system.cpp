// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/memory_file_system.h"

#include <algorithm>
#include <utility>

#include "tests/fakes/memory_files.h"

namespace zambbs::testing {
namespace {

// Truncating and appending writers grow the file at once; a replacing
// writer keeps its bytes aside and puts them in place at Close, so the old
// content stays whole until then.
class StoredOutputFile final : public OutputFile {
 public:
  StoredOutputFile(MemoryFileSystem& files, std::string key, WriteMode mode)
      : files_(files), key_(std::move(key)), mode_(mode) {}
  Status Write(std::string_view bytes) override {
    if (closed_) return Fault{FaultKind::kPathFileAccessError, key_};
    if (Replaces(mode_)) {
      pending_.append(bytes);
      return Status::Ok();
    }
    return files_.Append(key_, bytes);
  }
  Status CopyFrom(InputFile& src) override {
    char buffer[4096];
    while (true) {
      auto n = src.Read(buffer, sizeof buffer);
      if (!n.ok()) return n.status();
      if (n.value() == 0) return Status::Ok();
      // A fault here ends the copy partway; when not replacing, the chunks before it are already
      // in the stored file.
      TRY(Write(std::string_view(buffer, n.value())));
    }
  }
  Status Close() override {
    if (closed_) return Status::Ok();
    // Set before the replacement is tried, so a Close that fails with a full disk is not tried
    // again: the next Close returns Ok.
    closed_ = true;
    if (!Replaces(mode_)) return Status::Ok();
    return files_.Replace(key_, std::move(pending_));
  }

 private:
  // Held by reference, so the file system must outlive every writer it hands out.
  MemoryFileSystem& files_;
  std::string key_;
  WriteMode mode_ = WriteMode::kTruncate;
  // Bytes of a replacing writer only. If Close is never called they go with the writer, and the
  // stored file keeps its old content.
  std::string pending_;
  bool closed_ = false;
};

}  // namespace

std::string MemoryFileSystem::Key(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  for (char c : path) {
    // Done before the test for doubled separators, so mixed ones fold too: "c:/temp/\a.txt/"
    // becomes "C:\TEMP\A.TXT".
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\' && !key.empty() && key.back() == '\\') continue;
    key.push_back(c);
  }
  // The size test keeps a lone "\", the root, from turning into the empty key.
  if (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

std::string MemoryFileSystem::ParentOf(const std::string& key) {
  size_t slash = key.rfind('\\');
  if (slash == std::string::npos) {
    // "C:NAME" lies in drive C:'s folder; a bare name in the current one.
    size_t colon = key.find(':');
    return colon == std::string::npos ? std::string() : key.substr(0, colon + 1);
  }
  // "C:\TEMP" gives "C:", and "\TEMP" gives "\", which is its own parent.
  return key.substr(0, slash == 0 ? 1 : slash);
}

bool MemoryFileSystem::FolderExists(const std::string& key) const {
  // The empty key stands for the current folder, which exists without being added.
  return key.empty() || folders_.count(key) > 0;
}

void MemoryFileSystem::AddFolder(std::string_view path) {
  // The climb stops at the empty key or at a folder already present, whose parents went in with
  // it. "C:" and "\" are their own parents, so there the failed second insert is what ends the
  // loop.
  std::string key = Key(path);
  while (!key.empty() && folders_.insert(key).second) key = ParentOf(key);
}

void MemoryFileSystem::SetFile(std::string_view path, std::string bytes) {
  std::string key = Key(path);
  AddFolder(ParentOf(key));
  auto& content = files_[key];
  // The old size comes off first, so overwriting counts a file once. The capacity is not checked
  // here, so used_ may end up above it.
  used_ = used_ - content.size() + bytes.size();
  content = std::move(bytes);
}

const std::string* MemoryFileSystem::File(std::string_view path) const {
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : &it->second;
}

void MemoryFileSystem::SetReadOnly(std::string_view path) { read_only_.insert(Key(path)); }

Status MemoryFileSystem::Append(const std::string& key, std::string_view bytes) {
  // The min keeps the unsigned subtraction from wrapping when used_ is past the capacity: with 100
  // allowed and 120 used, the room is 0, not a huge number.
  if (bytes.size() > capacity_ - std::min(capacity_, used_))
    return Fault{FaultKind::kDiskFull, key};
  files_[key].append(bytes);
  used_ += bytes.size();
  return Status::Ok();
}

Status MemoryFileSystem::Replace(const std::string& key, std::string bytes) {
  auto& content = files_[key];
  // The old content counts as freed: with a capacity of 100 and 90 used, replacing 40 bytes by 45
  // gives 95 and fits.
  size_t after = used_ - content.size() + bytes.size();
  if (after > capacity_) return Fault{FaultKind::kDiskFull, key};
  used_ = after;
  content = std::move(bytes);
  return Status::Ok();
}

Result<std::unique_ptr<InputFile>> MemoryFileSystem::OpenRead(std::string_view path) {
  std::string key = Key(path);
  if (!FolderExists(ParentOf(key))) return Fault{FaultKind::kPathNotFound, std::string(path)};
  if (folders_.count(key) > 0) return Fault{FaultKind::kPathFileAccessError, std::string(path)};
  auto it = files_.find(key);
  if (it == files_.end()) return Fault{FaultKind::kFileNotFound, std::string(path)};
  // A reader holds a copy of the content as it was at the open, as a real
  // open file keeps reading what it opened even while another file of the
  // same name is written.
  return std::unique_ptr<InputFile>(new MemoryInputFile(it->second));
}

Result<std::unique_ptr<InputFile>> MemoryFileSystem::OpenRecords(std::string_view path) {
  std::string key = Key(path);
  // Creates the file only where OpenRead would report it missing; a missing folder or a path that
  // is a folder falls through, and OpenRead returns the fault.
  if (FolderExists(ParentOf(key)) && folders_.count(key) == 0 && files_.count(key) == 0) {
    // A read-only mark on the folder stops only the creation; a file already in it still opens.
    if (read_only_.count(ParentOf(key)) > 0)
      return Fault{FaultKind::kPathFileAccessError, std::string(path)};
    files_[key];
  }
  return OpenRead(path);
}

Result<std::unique_ptr<OutputFile>> MemoryFileSystem::OpenWrite(std::string_view path,
                                                                WriteMode mode) {
  std::string key = Key(path);
  if (!FolderExists(ParentOf(key))) return Fault{FaultKind::kPathNotFound, std::string(path)};
  if (folders_.count(key) > 0 || read_only_.count(key) > 0)
    return Fault{FaultKind::kPathFileAccessError, std::string(path)};
  // Truncation empties the file at the open and gives its bytes back to the capacity. A replacing
  // open changes nothing until Close.
  if (mode == WriteMode::kTruncate) TRY(Replace(key, std::string()));
  if (mode == WriteMode::kAppend) files_[key];
  return std::unique_ptr<OutputFile>(new StoredOutputFile(*this, key, mode));
}

bool MemoryFileSystem::IsPlainFile(std::string_view path) { return files_.count(Key(path)) > 0; }

}  // namespace zambbs::testing
