#include <windows.h>

#include "cli/stop_signals.h"

namespace zandrel {
namespace {

constexpr int kInterrupted = 130;  // as SIGINT ends a POSIX run
constexpr int kHungUp = 129;       // as SIGHUP does

std::atomic<bool>* g_stop = nullptr;
std::atomic<int> g_first{0};  // the exit status the first event asks for, 0 for none
std::atomic<bool> g_interrupted{false};

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: {
      // The second one ends the process as usual.
      if (g_interrupted.exchange(true)) return FALSE;
      int none = 0;
      g_first.compare_exchange_strong(none, kInterrupted);
      g_stop->store(true);
      return TRUE;
    }
    case CTRL_CLOSE_EVENT: {
      int none = 0;
      g_first.compare_exchange_strong(none, kHungUp);
      g_stop->store(true);
      // Windows ends the process when this returns: the batch has until its time limit to stop
      // and say what it created.
      ::Sleep(INFINITE);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

StopSignals::StopSignals(std::atomic<bool>& stop) {
  g_stop = &stop;
  g_first.store(0);
  g_interrupted.store(false);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

StopSignals::~StopSignals() {
  ::SetConsoleCtrlHandler(OnControl, FALSE);
  g_stop = nullptr;
}

int StopSignals::ExitStatus() const { return g_first.load(); }

}  // namespace zandrel
