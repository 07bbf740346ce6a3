#include "platform/termination_pipe.h"

namespace zandrel {

// A Windows program is asked to end through its windows' messages, not through a signal.
int TerminationPipe() { return -1; }

void DrainTerminationPipe(int) {}

}  // namespace zandrel
