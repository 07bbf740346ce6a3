/*
 * Runs child programs with CreateProcessA, which takes one command line, so the arguments are
 * first quoted and joined. RunProgram gives the child three pipes, feeds and drains them at the
 * same time, and waits for its end. StartProgram instead leaves the process handle in a map
 * guarded by a mutex, from which WaitProgram takes it by process id.
 */
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/support/run_program.h"

namespace zandrel::testing {
namespace {

// `arg` quoted so that the C runtime of the child reads it back as it is.
std::string Quoted(const std::string& arg) {
  // An empty argument must still be quoted, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere they stay.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

std::string CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + Quoted(a);
  return line;
}

// A pipe whose `child` end is inherited and whose other end is not.
struct Pipe {
  HANDLE read = nullptr, write = nullptr;
};

// CreatePipe makes both ends inheritable, then this process's end is taken out. If the child
// inherited the write end of its own input, that input would never end.
Pipe MakePipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  Pipe p;
  if (!::CreatePipe(&p.read, &p.write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(child_reads ? p.write : p.read, HANDLE_FLAG_INHERIT, 0);
  return p;
}

// ReadFile fails once every write handle of the pipe is closed and its data is read, which ends
// the loop.
void ReadAll(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

// The exit status, or -1 for an end by an exception (an NTSTATUS error code).
int ExitStatus(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  // An access violation, for example, ends a process with 0xC0000005, which is returned as -1.
  if (!::GetExitCodeProcess(process, &code) || code >= 0xC0000000u) return -1;
  return static_cast<int>(code);
}

// Processes started by StartProgram and not yet waited for, by id.
std::mutex started_mutex;
// Each handle is owned by the map until WaitProgram takes it; while it is open, Windows does not
// give the id to another process.
std::map<int, HANDLE> started;

// The environment of this process with `additions` ("NAME=value") set, as a block for
// CreateProcessA.
std::string EnvironmentBlock(const std::vector<std::string>& additions) {
  // Names on Windows ignore case, so an added "PATH=x" must replace an existing "Path=y". The map
  // also gives the entries in order of name.
  std::map<std::string, std::string> entries;  // by upper-cased name
  auto add = [&](const std::string& entry) {
    // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name,
    // "=C:", begins with the sign itself.
    std::string name = entry.substr(0, entry.find('=', 1));
    for (char& c : name) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
    entries[name] = entry;
  };
  // mingw-w64 names the narrow call without its A, and UNICODE maps that name to the wide one.
#ifdef GetEnvironmentStrings
#undef GetEnvironmentStrings
#endif
  if (char* current = ::GetEnvironmentStrings()) {
    for (const char* e = current; *e != '\0'; e += std::strlen(e) + 1) add(e);
    ::FreeEnvironmentStringsA(current);
  }
  for (const std::string& e : additions) add(e);
  std::string block;
  // Each entry ends with a zero and the block with one more: A=1 and B=2 give "A=1\0B=2\0\0".
  for (const auto& [name, entry] : entries) block += entry + '\0';
  return block + '\0';
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& cwd) {
  const Pipe in = MakePipe(true), out = MakePipe(false), err = MakePipe(false);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION process = {};
  std::string line = CommandLine(argv);
  const BOOL started_ok = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                           cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
  ::CloseHandle(in.read);
  ::CloseHandle(out.write);
  ::CloseHandle(err.write);
  // The child's pipe ends are closed here by now. With `out.write` still open in this process,
  // ReadAll would wait forever, even after the child had ended.
  ProgramResult result;
  // A program that cannot be started gives the initial status of -1 and empty outputs.
  if (!started_ok) {
    ::CloseHandle(in.write);
    ::CloseHandle(out.read);
    ::CloseHandle(err.read);
    return result;
  }
  // Input and error output get a thread each while this one reads standard output, so a full pipe
  // on one stream cannot hold up the others. Both threads use locals by reference and must be
  // joined before the return.
  std::thread feed([&] {
    DWORD n = 0;
    for (std::size_t written = 0; written < input.size(); written += n) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 65536));
      // The write fails when the child has closed its input; the rest of `input` is then dropped.
      if (!::WriteFile(in.write, input.data() + written, chunk, &n, nullptr)) break;
    }
    ::CloseHandle(in.write);
  });
  std::thread errors([&] { ReadAll(err.read, result.err); });
  ReadAll(out.read, result.out);
  feed.join();
  errors.join();
  ::CloseHandle(out.read);
  ::CloseHandle(err.read);
  result.status = ExitStatus(process.hProcess);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return result;
}

int StartProgram(const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE null =
      ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
  PROCESS_INFORMATION process = {};
  std::string line = CommandLine(argv);
  std::string block = EnvironmentBlock(environment);
  // The flags are 0, so the block is read as narrow text, as EnvironmentBlock builds it.
  const BOOL ok = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, block.data(),
                                   nullptr, &startup, &process);
  ::CloseHandle(null);
  if (!ok) return -1;
  ::CloseHandle(process.hThread);
  const int pid = static_cast<int>(process.dwProcessId);
  const std::lock_guard<std::mutex> lock(started_mutex);
  started[pid] = process.hProcess;
  return pid;
}

int WaitProgram(int pid) {
  // The handle is taken out under the lock but waited on after it is released, so other starts and
  // waits can go on. A second wait for the same id finds nothing and returns -1.
  HANDLE process = nullptr;
  {
    const std::lock_guard<std::mutex> lock(started_mutex);
    const auto it = started.find(pid);
    if (it == started.end()) return -1;
    process = it->second;
    started.erase(it);
  }
  const int status = ExitStatus(process);
  ::CloseHandle(process);
  return status;
}

}  // namespace zandrel::testing
