// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-run benchmark's baseline: the file work of a run and nothing
// else. It reads the catalogues and writes the program's own output bytes,
// taken from a reference run, in the program's three passes, each ended by
// the program's flush of the file system:
//
//   1. every catalogue read, the list of each written; syncfs
//   2. the combined list written; syncfs
//   3. every catalogue read again, the report written; syncfs
//
// and then the settings file, replaced as the program replaces it (a file
// beside it, fsync, rename). Writes go out 256 KiB at a time, each chunk's
// write-back started at once (sync_file_range), as the program's host layer
// does, and the baseline flushes exactly three times plus the settings file.
//
// The reference files are mapped and their pages faulted in before the clock
// starts, and unmapped after it stops, so that the timed part writes from
// memory as a program that makes its bytes would. The last line on stdout
// gives the time and CPU spent outside the timed part, for the caller to
// take off what it measured around the whole process.
//
//   zambbs_baseline_io <catalogue folder> <reference folder> <output folder>
//
// The reference folder holds one run's output: the lists, ALLFILES.<ext>,
// ALLFILES.LST and ZAMBBS.DAT. A list is paired with the catalogue of the
// same name stem, without regard to case.

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 256 * 1024;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "zambbs_baseline_io: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Mapped {
  std::string name;
  const char* data = nullptr;
  size_t size = 0;
};

struct Pair {
  std::string catalogue;  // full path
  Mapped list;
};

std::vector<std::string> Names(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) Die(folder);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

Mapped Map(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(path);
  struct stat info {};
  if (fstat(fd, &info) != 0) Die(path);
  Mapped mapped{name, nullptr, static_cast<size_t>(info.st_size)};
  if (mapped.size > 0) {
    void* at = mmap(nullptr, mapped.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) Die(path);
    mapped.data = static_cast<const char*>(at);
  }
  close(fd);
  return mapped;
}

std::string Stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

void ReadWhole(const std::string& path, char* buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(path);
  while (true) {
    const ssize_t got = read(fd, buffer, kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Die(path);
    if (got == 0) break;
  }
  close(fd);
}

void WriteWhole(int fd, const Mapped& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size) {
    const size_t want = std::min(kChunk, bytes.size - done);
    const ssize_t put = write(fd, bytes.data + done, want);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Die(path);
    sync_file_range(fd, static_cast<off_t>(done), put, SYNC_FILE_RANGE_WRITE);
    done += static_cast<size_t>(put);
  }
}

void WriteFile(const std::string& folder, const Mapped& bytes) {
  const std::string path = folder + "/" + bytes.name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Die(path);
  WriteWhole(fd, bytes, path);
  if (close(fd) != 0) Die(path);
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || syncfs(fd) != 0) Die(folder);
  close(fd);
}

void ReplaceFile(const std::string& folder, const Mapped& bytes) {
  const std::string path = folder + "/" + bytes.name;
  const std::string temp = folder + "/." + bytes.name + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Die(temp);
  WriteWhole(fd, bytes, temp);
  if (fsync(fd) != 0 || close(fd) != 0) Die(temp);
  if (rename(temp.c_str(), path.c_str()) != 0) Die(path);
}

struct Clock {
  double wall = 0;
  double user = 0;
  double system = 0;
};

Clock Now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return Clock{
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
      seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
  const Clock entered = Now();
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <catalogue folder> <reference folder> <output folder>\n",
                 argv[0]);
    return 2;
  }
  const std::string catalogues = argv[1];
  const std::string reference = argv[2];
  const std::string output = argv[3];

  const std::vector<std::string> catalogue_names = Names(catalogues);
  std::vector<Pair> lists;
  std::vector<Mapped> report;
  std::vector<Mapped> combined;
  std::vector<Mapped> settings;
  for (const std::string& name : Names(reference)) {
    if (name == "ZAMBBS.DAT") {
      settings.push_back(Map(reference, name));
    } else if (name == "ALLFILES.LST") {
      report.push_back(Map(reference, name));
    } else if (strncasecmp(name.c_str(), "ALLFILES.", 9) == 0) {
      combined.push_back(Map(reference, name));
    } else {
      const auto catalogue =
          std::find_if(catalogue_names.begin(), catalogue_names.end(), [&](const std::string& c) {
            return strcasecmp(Stem(c).c_str(), Stem(name).c_str()) == 0;
          });
      if (catalogue == catalogue_names.end()) {
        errno = ENOENT;
        Die("no catalogue for " + name);
      }
      lists.push_back(Pair{catalogues + "/" + *catalogue, Map(reference, name)});
    }
  }
  std::vector<char> buffer(kChunk);

  const Clock started = Now();
  for (const Pair& pair : lists) {
    ReadWhole(pair.catalogue, buffer.data());
    WriteFile(output, pair.list);
  }
  SyncFolder(output);
  for (const Mapped& file : combined) WriteFile(output, file);
  SyncFolder(output);
  for (const Pair& pair : lists) ReadWhole(pair.catalogue, buffer.data());
  for (const Mapped& file : report) WriteFile(output, file);
  SyncFolder(output);
  for (const Mapped& file : settings) ReplaceFile(output, file);
  const Clock stopped = Now();

  for (const std::vector<Mapped>* group : {&report, &combined, &settings}) {
    for (const Mapped& file : *group) {
      if (file.data != nullptr) munmap(const_cast<char*>(file.data), file.size);
    }
  }
  for (const Pair& pair : lists) {
    if (pair.list.data != nullptr) munmap(const_cast<char*>(pair.list.data), pair.list.size);
  }
  const Clock left = Now();

  // Outside the timed part: from main to the start, and from the stop on.
  std::printf("untimed %.6f %.6f %.6f\n",
              (started.wall - entered.wall) + (left.wall - stopped.wall),
              (started.user - entered.user) + (left.user - stopped.user),
              (started.system - entered.system) + (left.system - stopped.system));
  return 0;
}
