#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>

#include "text/message_box.h"
#include "text/path_items.h"

namespace twinbane {

class TDupList;

// The small progress window shown while the autoselect dialog is prepared: it
// disables the main window, shows a percentage and has a break button.
class TProgressWindow {
 public:
  virtual ~TProgressWindow() = default;
  virtual void Show() {}
  // Rounded and limited to 0..100 by the window; runs the message pump.
  virtual void SetPercent(double percent) { (void)percent; }
  virtual bool Cancelled() const { return false; }
  virtual void Hide() {}
};

// The autoselect dialog without its window: the two path mask lists of the name
// page, the bounds of the size and date pages, and the three rules. Autoselect only
// adds check marks.
class TAutoselect {
 public:
  enum class TPage { kByName, kBySize, kByDate };
  enum class TPrepareResult { kReady = 1, kCancelled = 2 };

  // Folders that must hold a copy, and folders whose copies get checked. The
  // second list always holds exactly the checked items of the first.
  TPathItemList paths_to_exist;
  TPathItemList paths_to_select;

  bool greater_checked = false;
  int64_t greater_than = 0;
  bool less_checked = false;
  int64_t less_than = 0;

  bool after_checked = false;
  QDate date_after;
  QTime time_after;
  bool before_checked = false;
  QDate date_before;
  QTime time_before;

  // Groups with more files than this fill the name page from a window of rows
  // around the current row.
  static constexpr int kMaxPreparedRows = 500;

  // Fills both mask lists from the current group (the folder of each file plus
  // "*.*", each once) and sets the size and date bounds to the current file's.
  // For a group of more than 500 files only 500 rows around the current one are
  // used, and text 526 says so. Cancelling the progress window empties the lists.
  TPrepareResult Prepare(const TDupList& list, TProgressWindow& progress, TMessageBoxHost& boxes);

  // Brings paths_to_select in line with the checked items of paths_to_exist.
  void BringInLine();
  // The name page's buttons: add a mask (checked), edit one, remove one.
  void AddMask(const QString& mask);
  void EditMask(int index, const QString& mask);
  void RemoveMask(int index);
  // The page's condition for OK; shows text 282 or 508 and returns false when
  // nothing is set.
  bool CanConfirm(TPage page, TMessageBoxHost& boxes) const;

  // The rules; each returns the number of files it checked.
  int64_t SelectByName(TDupList& list) const;
  int64_t SelectBySize(TDupList& list) const;
  int64_t SelectByDate(TDupList& list) const;

  // The "autoselect" command after the dialog was confirmed on a page: runs the
  // page's rule inside a list operation and reports the count (text 509 or 284).
  int64_t Run(TDupList& list, TPage page, TMessageBoxHost& boxes) const;
};

}  // namespace twinbane
