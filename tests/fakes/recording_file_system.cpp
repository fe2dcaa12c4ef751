// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/recording_file_system.h"

#include <utility>

namespace zambbs::testing {

namespace {

class RecordingOutputFile final : public OutputFile {
 public:
  RecordingOutputFile(std::unique_ptr<OutputFile> inner, std::string& log)
      : inner_(std::move(inner)), log_(log) {}
  Status Write(std::string_view bytes) override {
    // Logged before the inner write, so bytes that the inner file refuses are in the log as well.
    log_.append(bytes);
    return inner_->Write(bytes);
  }
  Status CopyFrom(InputFile& src) override { return inner_->CopyFrom(src); }
  Status Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<OutputFile> inner_;
  // Refers to an entry of the written map, which stays in place as other paths are added; the
  // recording file system must outlive this file.
  std::string& log_;
};

}  // namespace

Result<std::unique_ptr<InputFile>> RecordingFileSystem::OpenRead(std::string_view path) {
  // Noted before any check, so failed opens are listed too.
  reads.emplace_back(path);
  // Compared exactly as spelled, with no folding of case or slashes.
  if (vanished.count(std::string(path)) != 0) {
    return Fault{FaultKind::kFileNotFound, std::string(path)};
  }
  return inner_.OpenRead(path);
}

Result<std::unique_ptr<InputFile>> RecordingFileSystem::OpenRecords(std::string_view path) {
  reads.emplace_back(path);
  return inner_.OpenRecords(path);
}

Result<std::unique_ptr<OutputFile>> RecordingFileSystem::OpenWrite(std::string_view path,
                                                                   WriteMode mode) {
  writes.emplace_back(path);
  // A failed open returns here, leaving the log of an earlier open of this path intact.
  ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> file, inner_.OpenWrite(path, mode));
  std::string& log = written[std::string(path)];
  // Emptied for appending opens too.
  log.clear();
  return std::unique_ptr<OutputFile>(std::make_unique<RecordingOutputFile>(std::move(file), log));
}

bool RecordingFileSystem::IsPlainFile(std::string_view path) { return inner_.IsPlainFile(path); }

Status RecordingFileSystem::FlushAll() { return inner_.FlushAll(); }

}  // namespace zambbs::testing
