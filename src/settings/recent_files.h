#pragma once

#include <QString>
#include <array>

namespace twinbane {

// The recent list files of the File menu. Entries are numbered 1 to 10; 1 is the
// most recent, slot 10 only takes the entry pushed out during an insertion.
struct TRecentFiles {
  static constexpr int kMaxCount = 9;
  std::array<QString, 11> entries;  // [0] unused
  int count = 0;

  QString& operator[](int n) { return entries[n]; }
  const QString& operator[](int n) const { return entries[n]; }
};

// Puts a file that the user loaded or saved at the top of the list (at most nine
// entries; an equal path further down is removed; paths compare exactly, as the
// file system does) and adds it to the desktop's recently used documents.
void PushRecentFile(TRecentFiles& recent, const QString& file_name);

// Adds or refreshes the file's entry in $XDG_DATA_HOME/recently-used.xbel,
// keeping every other application's entries. Failures are silent; a file that
// cannot be understood is left untouched. Returns true when the file was written.
bool AddToRecentDocuments(const QString& file_name);

}  // namespace twinbane
