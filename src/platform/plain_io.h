#pragma once

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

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

// Gives the calling thread a table of open files of its own (a copy of the process's),
// for a worker thread that only opens and closes files of its own. Every open and
// close takes the lock of the table; shared by threads on several processors, that
// lock's memory moves between them on every call, which cost the content scan of /usr
// about 3 % of its time. Files the worker opens are invisible to the other threads
// and the other way round, and files other threads close meanwhile stay open until the
// worker ends: a thread that may open files others use later (a database, a log) must
// never call this. False (nothing changed) when the system refuses.
inline bool UsePrivateFileTable() { return ::unshare(CLONE_FILES) == 0; }

// Whether the bytes [offset, offset + len) of an open file are all in the page cache
// (cachestat, Linux 6.5): 1 yes, 0 no, -1 the system cannot tell. Asks nothing of the
// disk and starts no read-ahead.
inline int PlainRangeCached(int fd, uint64_t offset, uint64_t len) {
#ifdef SYS_cachestat
  constexpr long kCachestat = SYS_cachestat;
#else
  constexpr long kCachestat = 451;  // the same number on every architecture
#endif
  struct {
    uint64_t off, len;
  } range{offset, len};
  struct {
    uint64_t nr_cache, nr_dirty, nr_writeback, nr_evicted, nr_recently_evicted;
  } stat{};
  if (::syscall(kCachestat, fd, &range, &stat, 0u) != 0) return -1;
  const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t pages = (offset + len + page - 1) / page - offset / page;
  return stat.nr_cache >= pages ? 1 : 0;
}

// True when PlainRangeCached can answer on this system.
inline bool RangeCachedKnown() {
  // On a system with the call, an invalid descriptor is refused as such.
  const bool known = PlainRangeCached(-1, 0, 1) != -1 || errno == EBADF;
  return known;
}

}  // namespace twinbane
