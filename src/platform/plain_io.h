#pragma once

#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>

namespace twinbane {

// open, pread and close as plain system calls, for the scan's hot paths. The C
// library's functions of these names are cancellation points: in a process with
// threads, each call also switches the calling thread's cancellation type on and off
// around the system call, which costs a scan of a large tree (several hundred
// thousand of these calls) a few percent of its time. Twinbane never cancels a thread.
// They return what the functions return and set errno the same way.
inline int PlainOpenAt(int dir, const char* path, int flags) {
  return static_cast<int>(::syscall(SYS_openat, dir, path, flags, 0));
}
inline ssize_t PlainPread(int fd, void* buffer, size_t size, off_t offset) {
  return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, size, offset));
}
inline int PlainClose(int fd) { return static_cast<int>(::syscall(SYS_close, fd)); }
// Closes the descriptors first..last in one call (close_range); false when the system
// has no such call (then nothing is closed).
inline bool PlainCloseRange(unsigned first, unsigned last) {
  return ::syscall(SYS_close_range, first, last, 0u) == 0;
}

// Closes the given descriptors (reordered on the way): each stretch of consecutive
// numbers with one call (close_range) where the system has it. Only the numbers given
// are ever closed, so the caller may share its table of open files with others; with
// a table of its own, the numbers it was given are mostly consecutive.
inline void PlainCloseAll(int* fds, size_t count) {
  // Few enough for an insertion sort.
  for (size_t i = 1; i < count; ++i) {
    const int fd = fds[i];
    size_t j = i;
    for (; j > 0 && fds[j - 1] > fd; --j) fds[j] = fds[j - 1];
    fds[j] = fd;
  }
  for (size_t a = 0; a < count;) {
    size_t b = a;
    while (b + 1 < count && fds[b + 1] == fds[b] + 1) ++b;
    if (b == a || !PlainCloseRange(static_cast<unsigned>(fds[a]), static_cast<unsigned>(fds[b]))) {
      for (size_t k = a; k <= b; ++k) PlainClose(fds[k]);
    }
    a = b + 1;
  }
}

// Descriptors a thread is done with, closed together (PlainCloseAll) once there are
// kHeld of them, when asked, and at the end of its scope.
class TFilesToClose {
 public:
  static constexpr size_t kHeld = 64;
  TFilesToClose() = default;
  TFilesToClose(const TFilesToClose&) = delete;
  TFilesToClose& operator=(const TFilesToClose&) = delete;
  ~TFilesToClose() { CloseAll(); }
  void Add(int fd) {
    fds_[count_++] = fd;
    if (count_ == kHeld) CloseAll();
  }
  void CloseAll() {
    PlainCloseAll(fds_, count_);
    count_ = 0;
  }

 private:
  int fds_[kHeld];
  size_t count_ = 0;
};

// Gives the calling thread a table of open files of its own (a copy of the process's),
// for a worker thread that only opens and closes files of its own. Every open and
// close takes the lock of the table; shared by threads on several processors, that
// lock's memory moves between them on every call, which cost the content scan of /usr
// about 3 % of its time. Files the worker opens are invisible to the other threads
// and the other way round, and files other threads close meanwhile stay open until the
// worker ends: a thread that may open files others use later (a database, a log) must
// never call this. False (nothing changed) when the system refuses.
inline bool UsePrivateFileTable() { return ::unshare(CLONE_FILES) == 0; }

// Gives the calling thread credentials of its own, equal to the ones it shares with the
// process's other threads. Every file opened takes a reference to the opener's
// credentials and every file closed gives it back: threads opening files side by side
// on several processors would otherwise pass that count's memory back and forth on
// every open and close, and with it the user and group ids every permission check
// reads (about 2 % of a content scan's time). The flag set is the one the thread has
// (it only matters when a privileged thread changes its user id); setting it makes the
// system copy the credentials for this thread. False when the system refuses (nothing
// changed then).
inline bool UsePrivateCredentials() {
  const int keep = ::prctl(PR_GET_KEEPCAPS, 0, 0, 0, 0);
  return keep >= 0 && ::prctl(PR_SET_KEEPCAPS, keep, 0, 0, 0) == 0;
}

// pread that never waits for the disk (preadv2 with RWF_NOWAIT): what is not in the
// page cache yet fails with EAGAIN, after the system has started reading it ahead. A
// file system that cannot read this way fails it too (EOPNOTSUPP).
inline ssize_t PlainPreadNoWait(int fd, void* buffer, size_t size, off_t offset) {
  struct iovec part {
    buffer, size
  };
  // The offset goes as its low and its high half of a long each; on a 64-bit system
  // the low one holds all of it and the high one is left out.
  const auto at = static_cast<unsigned long long>(offset);
  const unsigned long low = static_cast<unsigned long>(at);
  const unsigned long high =
      static_cast<unsigned long>((at >> (4 * sizeof(long))) >> (4 * sizeof(long)));
  return static_cast<ssize_t>(::syscall(SYS_preadv2, fd, &part, 1, low, high, RWF_NOWAIT));
}

}  // namespace twinbane
