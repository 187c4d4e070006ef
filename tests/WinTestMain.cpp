// The main of the Windows test programs: GoogleTest's, except that no thread of the program is
// still starting when the tests begin and when the program returns.
//
// Wine differs from Windows here: under this Wine (32-bit), a process that exits while one of its
// threads is still starting crashes with a segmentation fault after the last test has passed (the
// signal that ends the thread is handled before the thread's segment register is set), where
// Windows ends such a thread cleanly. GoogleTest starts such a thread at the first test: a watcher
// for each thread that holds one of its thread-local values, the main thread included, and a short
// program would return while it still starts. So the main makes the main thread's value (starting
// its watcher) before the tests and waits until every thread of the process has run its start-up;
// and once more before it returns, for the threads the tests started.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>

#include "tests/Patience.h"

namespace {

// Threads that have run their start-up (the system calls the program's TLS callbacks in each new
// thread once it runs, before its own function) and have not yet ended.
std::atomic<long> startedThreads{1};  // the main thread

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) ++startedThreads;
  if (reason == DLL_THREAD_DETACH) --startedThreads;
}

// The threads of this process the system lists, a starting one included.
long ListedThreads() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  long n = 0;
  THREADENTRY32 t{};
  t.dwSize = sizeof t;
  for (BOOL more = Thread32First(snap, &t); more; more = Thread32Next(snap, &t)) {
    if (t.th32OwnerProcessID == GetCurrentProcessId()) ++n;
  }
  CloseHandle(snap);
  return n;
}

// Waits until every listed thread has run its start-up; says so when one never did.
void AwaitStartedThreads(const char* when) {
  const DWORD start = GetTickCount();
  for (;;) {
    const long listed = ListedThreads();
    if (listed >= 0 && listed <= startedThreads) return;
    if (GetTickCount() - start >= static_cast<DWORD>(testpatience::kPatienceMs)) {
      std::fprintf(stderr, "%s: %ld threads listed, only %ld of them started\n", when, listed,
                   startedThreads.load());
      return;
    }
    Sleep(1);
  }
}

}  // namespace

// The C runtime's TLS directory calls the callbacks between these section markers.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK k318ThreadEvents =
    OnThreadEvent;

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  {
    // The main thread's test-part reporter is a thread-local value: making it starts the watcher.
    testing::TestPartResultArray ignored;
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignored);
  }
  AwaitStartedThreads("before the tests");
  const int result = RUN_ALL_TESTS();
  AwaitStartedThreads("at the end");
  return result;
}
