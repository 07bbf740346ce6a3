#include "platform/posix/kernel_copy.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace zandrel {

KernelCopied CopyInKernel(int in, std::uint64_t offset, int out, std::size_t size) {
  KernelCopied copied;
  auto at = static_cast<off_t>(offset);
  while (copied.bytes < size) {
    const ssize_t n = ::copy_file_range(in, &at, out, nullptr, size - copied.bytes, 0);
    if (n > 0) {
      copied.bytes += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // These say the system cannot copy between the two files (another file system, no such
    // call, a kind of file it does not copy, a descriptor not open so): nothing was copied.
    copied.refused = n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                               errno == EINVAL || errno == EBADF);
    break;  // an end before `size`, or a failure the caller's own write will meet again
  }
  return copied;
}

}  // namespace zandrel
