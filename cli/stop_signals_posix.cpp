#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "cli/stop_signals.h"

namespace zandrel {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool>* g_stop = nullptr;
std::atomic<int> g_first{0};  // the first signal that came, 0 for none
struct sigaction g_before[3];
int g_null = -1;    // /dev/null, put in place of standard input when a signal comes
pthread_t g_asker;  // the thread that asks the questions: the one that made StopSignals
int g_wake = 0;     // the signal that interrupts the asker's read, 0 when none is set
struct sigaction g_wake_before;

// Does nothing: its coming alone makes a waiting read return with EINTR.
void OnWake(int) {}

void OnSignal(int signal) {
  int none = 0;
  g_first.compare_exchange_strong(none, signal);
  g_stop->store(true);
  // A question about to read its answer would wait for ever: it reads the end of input instead
  // (a read already waiting returns with EINTR and sees the stop). dup2 is async-signal-safe.
  if (g_null >= 0) ::dup2(g_null, STDIN_FILENO);
  // Taken by another thread, the signal leaves the asker's read waiting: interrupt it as well.
  // pthread_self and pthread_kill are async-signal-safe.
  if (g_wake != 0 && !::pthread_equal(::pthread_self(), g_asker)) ::pthread_kill(g_asker, g_wake);
}

}  // namespace

StopSignals::StopSignals(std::atomic<bool>& stop) {
  g_stop = &stop;
  g_first.store(0);
  g_null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting at a question returns, to see the stop. SA_RESETHAND: the
  // second signal of a kind ends the process as usual.
  action.sa_flags = SA_RESETHAND;
  g_asker = ::pthread_self();
  struct sigaction wake = {};
  wake.sa_handler = OnWake;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = 0;  // no SA_RESTART: the read returns
  const int wake_signal = SIGRTMIN;
  g_wake = ::sigaction(wake_signal, &wake, &g_wake_before) == 0 ? wake_signal : 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_before[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_before[i], nullptr);
  if (g_wake != 0) ::sigaction(g_wake, &g_wake_before, nullptr);
  g_wake = 0;
  if (g_null >= 0) ::close(g_null);
  g_null = -1;
  g_stop = nullptr;
}

int StopSignals::ExitStatus() const {
  const int signal = g_first.load();
  return signal == 0 ? 0 : 128 + signal;
}

}  // namespace zandrel
