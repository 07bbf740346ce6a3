#include "platform/posix/posix_mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/messages.h"

namespace zandrel {
namespace {

// One live view as the SIGBUS handler sees it, through atomics alone. `generation` is odd while
// the slot is filled or emptied, so that the handler never pairs one view's start with another's
// length.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uint64_t> generation{0};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::size_t> length{0};  // of the mapping, in whole pages
  std::atomic<bool> faulted{false};    // zero pages stand where some of the file's were
};
static_assert(std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);

constexpr std::size_t kSlots = 64;

constinit Slot g_slots[kSlots];
// SIGBUS's disposition before OnBusError took its place; written once, before that.
struct sigaction g_previous = {};
std::uintptr_t g_page_size = 0;  // set before the handler is installed
bool g_guarded = false;          // whether the handler is installed
std::once_flag g_guard_once;

// Puts zero pages over the rest of the live view that holds `address`, from its page on; false
// when no view holds it (or the zero pages could not be had). Async-signal-safe.
bool ZeroRestOfView(std::uintptr_t address) {
  for (Slot& slot : g_slots) {
    const std::uint64_t before = slot.generation.load();
    if (before % 2 != 0) continue;
    const std::uintptr_t begin = slot.begin.load();
    const std::size_t length = slot.length.load();
    if (slot.generation.load() != before || length == 0) continue;
    if (address < begin || address - begin >= length) continue;
    const std::uintptr_t page = address & ~(g_page_size - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), begin + length - page, PROT_READ,
                         MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zeros == MAP_FAILED) return false;
    slot.faulted.store(true);
    return true;
  }
  return false;
}

// Does with the signal what the disposition before OnBusError would have done.
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
    if (g_previous.sa_sigaction != nullptr) g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  const bool sent = info->si_code <= 0;  // by kill() or the like: it does not come again
  if (sent && g_previous.sa_handler == SIG_IGN) return;
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // A fault repeats when the access is retried and now ends the process; a sent signal is sent
  // again, to be taken once this handler returns.
  if (sent) ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  const bool fault = info->si_code > 0;  // raised by an access, at si_addr
  if (!fault || !ZeroRestOfView(reinterpret_cast<std::uintptr_t>(info->si_addr))) {
    PassOn(signal, info, context);
  }
  errno = saved;
}

void InstallGuard() {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  g_page_size = static_cast<std::uintptr_t>(page);
  if (::sigaction(SIGBUS, nullptr, &g_previous) != 0) return;
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  g_guarded = ::sigaction(SIGBUS, &action, nullptr) == 0;
}

// Makes the mapping at `begin` of `length` bytes known to the handler; null when every slot is
// taken.
Slot* Register(std::uintptr_t begin, std::size_t length) {
  for (Slot& slot : g_slots) {
    if (slot.taken.exchange(true)) continue;
    slot.generation.fetch_add(1);
    slot.begin.store(begin);
    slot.length.store(length);
    slot.faulted.store(false);
    slot.generation.fetch_add(1);
    return &slot;
  }
  return nullptr;
}

void Unregister(Slot& slot) {
  slot.generation.fetch_add(1);
  slot.length.store(0);
  slot.begin.store(0);
  slot.generation.fetch_add(1);
  slot.taken.store(false);
}

class PosixMappedFile final : public MappedFile {
 public:
  PosixMappedFile(int fd, std::string path, const char* bytes, std::size_t size, std::size_t mapped,
                  const struct stat& opened, Slot& slot)
      : fd_(fd),
        path_(std::move(path)),
        bytes_(bytes),
        size_(size),
        mapped_(mapped),
        modified_(opened.st_mtim),
        changed_(opened.st_ctim),
        slot_(slot) {}
  PosixMappedFile(const PosixMappedFile&) = delete;
  PosixMappedFile& operator=(const PosixMappedFile&) = delete;
  ~PosixMappedFile() override {
    Unregister(slot_);
    ::munmap(const_cast<char*>(bytes_), mapped_);
    ::close(fd_);
  }

  std::string_view Bytes() const override { return {bytes_, size_}; }

  // Only the whole pages inside the range: a page shared with bytes still to be read stays.
  void Release(std::size_t begin, std::size_t end) override {
    if (begin >= end || begin >= size_) return;
    end = end >= size_ ? mapped_ : end & ~(g_page_size - 1);
    begin = (begin + g_page_size - 1) & ~(g_page_size - 1);
    if (begin >= end) return;
    ::madvise(const_cast<char*>(bytes_) + begin, end - begin, MADV_DONTNEED);
  }

  Status Check() const override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      return Status(FsAction::kRead, FsCode::kSystem, path_, ErrnoReason(errno));
    }
    if (slot_.faulted.load() || static_cast<std::uint64_t>(st.st_size) != size_ ||
        !Same(st.st_mtim, modified_) || !Same(st.st_ctim, changed_)) {
      return Status(FsAction::kRead, FsCode::kSystem, path_,
                    std::string(platform_text::kChangedWhileRead));
    }
    return Status::Ok();
  }
  std::optional<CopySource> KernelSource() const override { return CopySource{fd_}; }

 private:
  int fd_;
  std::string path_;
  const char* bytes_;
  std::size_t size_;
  std::size_t mapped_;  // size_ rounded up to whole pages
  static bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  timespec modified_;  // the modification time at opening, which anyone may put back
  timespec changed_;   // the change time at opening, which only the system sets
  Slot& slot_;
};

}  // namespace

std::unique_ptr<MappedFile> MapOpenFile(int fd, const std::string& path,
                                        const struct stat& opened) {
  const auto size = static_cast<std::uint64_t>(opened.st_size);
  if (size == 0 || size > static_cast<std::uint64_t>(PTRDIFF_MAX)) return nullptr;
  std::call_once(g_guard_once, InstallGuard);
  if (!g_guarded) return nullptr;
  const auto bytes = static_cast<std::size_t>(size);
  const std::size_t mapped = (bytes + g_page_size - 1) & ~(g_page_size - 1);
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  void* view = ::mmap(nullptr, mapped, PROT_READ, MAP_SHARED, own, 0);
  if (view == MAP_FAILED) {
    ::close(own);
    return nullptr;
  }
  Slot* slot = Register(reinterpret_cast<std::uintptr_t>(view), mapped);
  if (slot == nullptr) {
    ::munmap(view, mapped);
    ::close(own);
    return nullptr;
  }
  // The file is read from start to end: read ahead far, and let the pages behind age out soon.
  ::madvise(view, mapped, MADV_SEQUENTIAL);
  return std::make_unique<PosixMappedFile>(own, path, static_cast<const char*>(view), bytes, mapped,
                                           opened, *slot);
}

}  // namespace zandrel
