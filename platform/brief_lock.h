#pragma once

namespace zandrel {

// Locks `mutex` (a std::mutex or the like), held a moment at a time by each holder: a thread that
// finds it taken tries again a while before it sleeps, since a sleep and a wake-up in the system
// take longer than the other thread keeps it.
template <typename Mutex>
void LockBriefly(Mutex& mutex) {
  constexpr int kTries = 100;
  for (int tries = 0; tries < kTries; ++tries) {
    if (mutex.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  mutex.lock();
}

}  // namespace zandrel
