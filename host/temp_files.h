#pragma once
// Temporary files in progress (a list or the settings file being written
// beside the file it replaces), known to the signal handlers so that an
// interrupted run leaves none of them behind.

#include <signal.h>

#include <filesystem>

namespace zambbs::host {

// Remembers path until ForgetTempFile; returns the slot to forget it by, or
// -1 when every slot is taken (the program has at most two at a time).
int NoteTempFile(const std::filesystem::path& path);
void ForgetTempFile(int slot);

// Holds back SIGINT, SIGTERM and SIGHUP while a temp file is made and noted,
// or renamed or removed and forgotten, so that a handler never finds a temp
// file that exists but is not noted, nor removes a name that has just become
// the finished file.
class TempFileSignalGuard {
 public:
  TempFileSignalGuard();
  ~TempFileSignalGuard();
  TempFileSignalGuard(const TempFileSignalGuard&) = delete;
  TempFileSignalGuard& operator=(const TempFileSignalGuard&) = delete;

 private:
  sigset_t previous_;
};

// Removes every temporary file still noted. Async-signal-safe: only unlink
// on paths stored in advance, so a signal handler may call it.
void RemoveTempFilesNow();

}  // namespace zambbs::host
