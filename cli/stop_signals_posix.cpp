#include <signal.h>

#include "cli/stop_signals.h"

namespace zandrel {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool>* g_stop = nullptr;
std::atomic<int> g_first{0};  // the first signal that came, 0 for none
struct sigaction g_before[3];

void OnSignal(int signal) {
  int none = 0;
  g_first.compare_exchange_strong(none, signal);
  g_stop->store(true);
}

}  // namespace

StopSignals::StopSignals(std::atomic<bool>& stop) {
  g_stop = &stop;
  g_first.store(0);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting at a question returns, to see the stop. SA_RESETHAND: the
  // second signal of a kind ends the process as usual.
  action.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_before[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_before[i], nullptr);
  g_stop = nullptr;
}

int StopSignals::ExitStatus() const {
  const int signal = g_first.load();
  return signal == 0 ? 0 : 128 + signal;
}

}  // namespace zandrel
