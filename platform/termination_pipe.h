#pragma once

namespace zandrel {

// The read end of a non-blocking pipe that gets a byte each time the system asks the program to
// end (SIGTERM), whose handler does nothing else; installed at the first call. -1 where the
// system has no such request or the pipe cannot be made.
int TerminationPipe();

// Reads every byte the pipe holds, without waiting.
void DrainTerminationPipe(int fd);

}  // namespace zandrel
