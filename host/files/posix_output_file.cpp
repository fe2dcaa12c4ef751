// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/files/errno_faults.h"
#include "host/files/posix_files.h"
#include "host/files/system_calls.h"
#include "host/signals/eintr.h"
#include "host/signals/signal_handlers.h"
#include "host/signals/temp_files.h"

namespace zambbs::host {

PosixOutputFile::PosixOutputFile(UniqueFd fd, std::string dos_path,
                                 std::optional<FileIdentity> identity,
                                 std::optional<ReplaceTarget> replace)
    : fd_(std::move(fd)),
      dos_path_(std::move(dos_path)),
      identity_(identity),
      replace_(std::move(replace)),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

PosixOutputFile::~PosixOutputFile() {
  if (closed_) return;
  static_cast<void>(fd_.Close());
  DropTemp();
}

void PosixOutputFile::DropTemp() {
  if (!replace_) return;
  SignalsHeld held;
  Sys().Unlinkat(replace_->folder_fd(), replace_->temp.c_str());
  ForgetTempFile(replace_->temp_slot);
  replace_.reset();
}

Fault PosixOutputFile::Fail(int error_number) {
  if (!fault_) fault_ = FaultFromErrno(error_number, dos_path_);
  return *fault_;
}

Status PosixOutputFile::WriteOut(const char* data, size_t size) {
  const size_t whole = size;
  while (size > 0) {
    ssize_t written = RetryOnEintr([&] { return Sys().Write(fd_.get(), data, size); });
    if (written < 0) return Fail(errno);
    // A regular file that takes no byte at all has no room left.
    if (written == 0) return Fail(ENOSPC);
    data += written;
    size -= static_cast<size_t>(written);
  }
  StartWriteBack(whole);
  return Status::Ok();
}

// Every pass over the categories ends by flushing the file system. Handing
// each piece to the disk as soon as it is written lets that work run while
// the next records are composed, so the flush at the end of the pass finds
// less left to do. Less than a buffer's worth is left to that flush: for a
// small file the early start only costs. Where it cannot be started, the
// flush at the end does the work. Where the file ends is asked only then,
// so a small file costs no call for it.
void PosixOutputFile::StartWriteBack(size_t written) {
  not_handed_ += written;
  if (not_handed_ < kBufferSize) return;
  const off_t end = Sys().Lseek(fd_.get(), 0, SEEK_CUR);
  if (end < 0 || static_cast<uint64_t>(end) < not_handed_) return;
  Sys().SyncFileRange(fd_.get(), end - static_cast<off_t>(not_handed_),
                      static_cast<off_t>(not_handed_));
  not_handed_ = 0;
}

Status PosixOutputFile::Flush() {
  if (used_ == 0) return Status::Ok();
  size_t pending = used_;
  used_ = 0;
  return WriteOut(buffer_.get(), pending);
}

Status PosixOutputFile::Write(std::string_view bytes) {
  if (fault_) return *fault_;
  if (closed_) return Fault{FaultKind::kPathFileAccessError, dos_path_};
  if (bytes.empty()) return Status::Ok();
  if (bytes.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return Status::Ok();
  }
  TRY(Flush());
  if (bytes.size() >= kBufferSize) return WriteOut(bytes.data(), bytes.size());
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
  return Status::Ok();
}

Status PosixOutputFile::CopyFrom(InputFile& src) {
  if (fault_) return *fault_;
  if (closed_) return Fault{FaultKind::kPathFileAccessError, dos_path_};
  HostInput* host_src = src.host_input();
  if (host_src == nullptr) return CopyThroughBuffer(src, src.Size());
  // A list that is this very file (a link to it, or to the temp file being
  // written) would be copied into itself.
  struct stat info {};
  if (!written_ && Sys().Fstat(fd_.get(), &info) == 0) {
    written_ = FileIdentity{info.st_dev, info.st_ino};
  }
  if (!host_src->identity && Sys().Fstat(host_src->fd(), &info) == 0) {
    host_src->identity = FileIdentity{info.st_dev, info.st_ino};
  }
  if (host_src->identity && (host_src->identity == identity_ || host_src->identity == written_)) {
    return Fault{FaultKind::kPathFileAccessError, host_src->dos_path};
  }
  TRY(Flush());
  ASSIGN_OR_RETURN(bool copied, CopyInKernel(*host_src, src.Size()));
  if (copied) return Status::Ok();
  // What the kernel did not copy, up to the length the file had when it was
  // opened: a file that grows while it is copied (written by someone else,
  // or this very file under another name) cannot make the copy run away.
  const uint64_t position = host_src->position;
  return CopyThroughBuffer(src, src.Size() > position ? src.Size() - position : 0);
}

Result<bool> PosixOutputFile::CopyInKernel(HostInput& src, uint64_t size) {
  off_t in_offset = static_cast<off_t>(src.position);
  // The copy stops at the source's known end rather than asking the kernel
  // once more: at a file size limit that last empty request is refused with
  // EFBIG, which would turn a target that just fits into a "Disk full".
  const off_t end = static_cast<off_t>(size);
  while (in_offset < end) {
    const size_t wanted = static_cast<size_t>(std::min<off_t>(end - in_offset, off_t{1} << 30));
    ssize_t copied =
        RetryOnEintr([&] { return Sys().CopyFileRange(src.fd(), &in_offset, fd_.get(), wanted); });
    if (copied > 0) {
      StartWriteBack(static_cast<size_t>(copied));
      continue;
    }
    int error_number = errno;
    src.position = static_cast<uint64_t>(in_offset);
    // The source ended early: it shrank since it was opened.
    if (copied == 0) return true;
    // These say that the kernel cannot copy between these two files (other
    // file systems, an append-only target, no support); what was copied so
    // far stays, and the rest goes through the buffer.
    if (error_number == EXDEV || error_number == EINVAL || error_number == ENOSYS ||
        error_number == EOPNOTSUPP || error_number == EBADF) {
      return false;
    }
    return Fail(error_number);
  }
  src.position = static_cast<uint64_t>(in_offset);
  return true;
}

Status PosixOutputFile::CopyThroughBuffer(InputFile& src, uint64_t limit) {
  while (limit > 0) {
    if (used_ == kBufferSize) TRY(Flush());
    const size_t room = static_cast<size_t>(std::min<uint64_t>(kBufferSize - used_, limit));
    Result<size_t> got = src.Read(buffer_.get() + used_, room);
    if (!got.ok()) return got.status();
    if (got.value() == 0) break;
    used_ += got.value();
    limit -= got.value();
  }
  return Status::Ok();
}

Status PosixOutputFile::Close() {
  if (closed_) return fault_ ? Status(*fault_) : Status::Ok();
  // A fault of the last flush is kept in fault_ and reported below.
  static_cast<void>(Flush());
  if (replace_ && replace_->synced && !fault_ && Sys().Fsync(fd_.get()) != 0) Fail(errno);
  if (const int error_number = fd_.Close(); error_number != 0 && !fault_) Fail(error_number);
  closed_ = true;
  if (replace_ && !fault_) {
    // No signal needs holding off: a handler that comes between the rename
    // and ForgetTempFile removes a temp name that is no longer there.
    if (Sys().Renameat(replace_->folder_fd(), replace_->temp.c_str(), replace_->target.c_str()) ==
        0) {
      ForgetTempFile(replace_->temp_slot);
      if (replace_->listings) {
        replace_->listings->Added(replace_->folder_path, replace_->target);
      }
      replace_.reset();
    } else {
      Fail(errno);
    }
  }
  DropTemp();
  return fault_ ? Status(*fault_) : Status::Ok();
}

}  // namespace zambbs::host
