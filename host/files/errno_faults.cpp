// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/errno_faults.h"

#include <cerrno>
#include <string>

namespace zambbs::host {

namespace {

const char* MessageFor(int error_number) {
  switch (error_number) {
    case ENOENT:
      return fault_text::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return fault_text::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return fault_text::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return fault_text::kPermissionDenied;
    case EISDIR:
    case EEXIST:
      return fault_text::kPathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return fault_text::kBadFileName;
    default:
      // EIO and everything without a closer DOS counterpart: the medium
      // or the device failed the request.
      return fault_text::kDeviceIoError;
  }
}

}  // namespace

Fault FaultFromErrno(int error_number, std::string_view dos_path) {
  return Fault{MessageFor(error_number), std::string(dos_path)};
}

}  // namespace zambbs::host
