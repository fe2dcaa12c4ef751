// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/errno_faults.h"

#include <cerrno>
#include <string>

namespace zambbs::host {

namespace {

FaultKind KindFor(int error_number) {
  switch (error_number) {
    case ENOENT:
      return FaultKind::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return FaultKind::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FaultKind::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return FaultKind::kPermissionDenied;
    case EISDIR:
    case EEXIST:
      return FaultKind::kPathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return FaultKind::kBadFileName;
    default:
      // EIO and everything without a closer DOS counterpart: the medium
      // or the device failed the request.
      return FaultKind::kDeviceIoError;
  }
}

}  // namespace

Fault FaultFromErrno(int error_number, std::string_view dos_path) {
  return Fault{KindFor(error_number), std::string(dos_path)};
}

}  // namespace zambbs::host
