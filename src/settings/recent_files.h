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

// What the File menu shows for its nine recent items (tags 1 to 9) and the
// separator before them.
struct TRecentMenu {
  bool separator_visible = false;
  struct Item {
    bool visible = false;
    bool enabled = false;
    QString caption;  // "&<tag> <path>", the path's "&" doubled for the menu
  };
  std::array<Item, TRecentFiles::kMaxCount + 1> items;  // [0] unused
};
// With check_files ("check MRU list on menu show"), an item whose file does not
// exist is shown disabled.
TRecentMenu RecentMenuState(const TRecentFiles& recent, bool check_files);

// Adds or refreshes the file's entry in $XDG_DATA_HOME/recently-used.xbel,
// keeping every other application's entries. Failures are silent; a file that
// cannot be understood is left untouched. Returns true when the file was written.
bool AddToRecentDocuments(const QString& file_name);

}  // namespace twinbane
