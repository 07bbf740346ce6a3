/*
 * Gives the text of ENOENT for both cases, since POSIX reports them alike.
 */
#include <cerrno>
#include <cstring>

#include "tests/support/system_reason.h"

namespace zandrel::testing {

std::string NoSuchFileReason() { return std::strerror(ENOENT); }

std::string NoSuchFolderReason() { return std::strerror(ENOENT); }

}  // namespace zandrel::testing
