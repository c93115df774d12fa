/*
 * Passes signals to ordinary code through a pipe. The handler stores the signal number and writes
 * a byte; Wait polls the read end and tells signal bytes from those written by Wake. The pipe and
 * the number are file-level because a signal handler receives no object pointer, which is why only
 * one instance may exist at a time.
 */
#include "cli/cli_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace twinbane {

namespace {

constexpr char kSignalByte = 1;
constexpr char kWakeByte = 0;

int g_pipe[2] = {-1, -1};
std::atomic<int> g_signal{0};
struct sigaction g_old_int, g_old_term;

extern "C" void OnInterrupt(int signal_number) {
  // write may change errno, which the interrupted code could be about to read.
  const int saved_errno = errno;
  g_signal.store(signal_number, std::memory_order_relaxed);
  const char byte = kSignalByte;
  // Async-signal-safe; a full pipe already holds a pending wake-up.
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

TInterruptPipe::TInterruptPipe() {
  // Non-blocking mode keeps the handler from hanging on a full pipe and lets the read loop in Wait
  // end once the pipe is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The handler runs once; a second Ctrl+C while the scan winds down ends the
  // program at once.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  ok_ = ::sigaction(SIGINT, &action, &g_old_int) == 0 &&
        ::sigaction(SIGTERM, &action, &g_old_term) == 0;
}

TInterruptPipe::~TInterruptPipe() {
  if (ok_) {
    ::sigaction(SIGINT, &g_old_int, nullptr);
    ::sigaction(SIGTERM, &g_old_term, nullptr);
  }
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool TInterruptPipe::Wait(int timeout_ms) {
  if (interrupted_) return true;
  if (g_pipe[0] < 0) return false;
  pollfd p{g_pipe[0], POLLIN, 0};
  const int ready = ::poll(&p, 1, timeout_ms);
  // A signal can break off poll with -1, so Wait may return false early; the byte stays in the
  // pipe for the next call, and callers must loop.
  if (ready > 0 && (p.revents & POLLIN)) {
    char buffer[16];
    ssize_t n;
    while ((n = ::read(g_pipe[0], buffer, sizeof(buffer))) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        // Never reset, so later calls return true at once.
        if (buffer[i] == kSignalByte) interrupted_ = true;
      }
    }
  }
  return interrupted_;
}

void TInterruptPipe::Wake() {
  if (g_pipe[1] < 0) return;
  const char byte = kWakeByte;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
}

int TInterruptPipe::Signal() const { return g_signal.load(std::memory_order_relaxed); }

}  // namespace twinbane
