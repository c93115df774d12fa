#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/scan_control.h"
#include "platform/fs_walk.h"

namespace twinbane {

// Lists folders ahead of the collection walk on a second thread. It walks the same
// roots depth first, taking the same decisions about which folders to enter (given as
// callbacks), and hands the listings over in that order; the walk takes each listing
// when it reaches the folder. Listing and reading the status of every entry is most of
// a walk's time, so the walk itself mostly just builds records.
class TWalkPrefetch {
 public:
  struct TRules {
    // 2 when the folder and everything below it is excluded.
    std::function<int(const std::string& folder)> excluded_state;
    // Whether a listed subfolder is entered (attributes, options), besides the file
    // system and visited checks done here.
    std::function<bool(const TListedEntry& entry, bool recurse)> enters;
  };
  struct TRoot {
    std::string folder;  // with trailing "/"
    bool recurse;
  };

  TWalkPrefetch(std::vector<TRoot> roots, TRules rules, TScanControl& control);
  ~TWalkPrefetch();

  // The listing of folder: true with the entries when the walk ahead produced it, false
  // when the walk has to list the folder itself (then no further listings come).
  // failed is set when the folder could not be listed.
  bool Take(const std::string& folder, std::vector<TListedEntry>& entries, bool& failed);
  // Gives a taken listing back once the walk is done with it: this thread lists into
  // it again, so that its memory is given back by the thread that took it, not by
  // the walk (freeing memory of another thread's heap makes the two wait for each
  // other).
  void GiveBack(std::vector<TListedEntry>&& entries);

 private:
  // A listing whose files' status may still be missing: whichever thread comes first
  // reads it (claimed), the walk when it takes the listing or this thread when the walk
  // lags behind. Guarded by mutex_.
  struct TListing {
    std::string folder;
    std::vector<TListedEntry> entries;
    bool ok = false;
    int fd = -1;           // open folder while status is pending
    bool claimed = false;  // someone reads the pending status
    bool done = true;      // the entries are complete
    ~TListing();
  };
  using TListingPtr = std::shared_ptr<TListing>;
  void Run();
  void Walk(const std::string& folder, bool recurse, dev_t device);
  bool Push(TListingPtr listing);
  // Claims the oldest listing in the queue whose status is pending (lock held).
  TListingPtr ClaimPending(size_t from);
  TListingPtr ClaimNewestPending();  // the same from the back (lock held)
  void Complete(const TListingPtr& listing);  // reads the status; takes the lock itself

  std::vector<TRoot> roots_;
  TRules rules_;
  TScanControl& control_;
  std::unordered_set<TFolderId, TFolderIdHash> visited_;
  std::mutex mutex_;
  // Each thread sleeps on its own condition, so that waking one never wakes the
  // other for nothing.
  std::condition_variable walk_cv_;   // the walk waits for a listing or its status
  std::condition_variable ahead_cv_;  // this thread waits for room in the queue
  bool ahead_waiting_ = false;        // ... and is woken once half the queue is free
  std::deque<TListingPtr> queue_;
  std::vector<std::vector<TListedEntry>> spare_;  // given back, to be listed into again
  bool done_ = false;       // the walk ahead has finished
  bool abandoned_ = false;  // the walk went its own way, or is over
  std::thread thread_;
};

}  // namespace twinbane
