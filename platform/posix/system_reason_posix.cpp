/*
 * Gives the C library's message for ENOENT as the not-found reason.
 */
#include <cerrno>
#include <cstring>

#include "platform/status.h"

namespace zandrel {

std::string NotFoundReason() { return std::strerror(ENOENT); }

}  // namespace zandrel
