#pragma once

#include <QString>
#include <cstdint>

namespace twinbane {

// Acting on a file by its path string trusts that every folder on the way is still
// the folder it was: replace one of them by a link and the same path names a file
// elsewhere. These functions reach a file's folder once, hold it open, check the
// file through that folder and act through it, so that nothing on the way can be
// swapped between the check and the act. Every function returns 0 or an errno
// value; none throws.

// An open folder (O_PATH is not enough: the folder is read and written through it).
class TFolderHandle {
 public:
  TFolderHandle() = default;
  ~TFolderHandle();
  TFolderHandle(TFolderHandle&& other) noexcept;
  TFolderHandle& operator=(TFolderHandle&& other) noexcept;
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The folder's path as it was opened, with its trailing "/".
  const QString& Path() const { return path_; }
  void Close();

 private:
  friend int OpenFolderNoFollow(const QString& folder, TFolderHandle* out);
  friend int OpenFolderFollowing(const QString& folder, TFolderHandle* out);
  int fd_ = -1;
  QString path_;
};

// Opens an absolute folder path from "/" without following a link in any of its
// parts (ELOOP when one is a link, ENOTDIR when one is not a folder, EINVAL for a
// path that is not absolute or holds "." or ".." parts).
int OpenFolderNoFollow(const QString& folder, TFolderHandle* out);
// The same folder with links followed: for a folder the list recorded as reached
// through a link, whose identity the caller then checks.
int OpenFolderFollowing(const QString& folder, TFolderHandle* out);

// What the file system says of one entry (links not followed) or of a folder.
struct TEntryStatus {
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  uint64_t nlink = 0;
  uint32_t mode = 0;
  uint32_t uid = 0;

  bool IsRegular() const;
  bool IsFolder() const;
  bool SameFile(const TEntryStatus& o) const { return dev == o.dev && ino == o.ino; }
};

int StatEntry(const TFolderHandle& folder, const QString& name, TEntryStatus* out);
int StatFolder(const TFolderHandle& folder, TEntryStatus* out);

// Removes a file entry (never a folder).
int UnlinkEntry(const TFolderHandle& folder, const QString& name);

// Renames an entry; with replace false an existing target makes it fail with EEXIST,
// with replace true an existing target is replaced in one step (never removed
// first). EXDEV between file systems.
int RenameEntry(const TFolderHandle& from, const QString& from_name, const TFolderHandle& to,
                const QString& to_name, bool replace);
// Exchanges two entries in one step (EINVAL or ENOSYS where the file system cannot).
int ExchangeEntries(const TFolderHandle& a, const QString& a_name, const TFolderHandle& b,
                    const QString& b_name);
// A symbolic link name in folder pointing to target.
int MakeSymbolicLink(const QString& target, const TFolderHandle& folder, const QString& name);

// Opens a regular file of the folder for reading without following a link; the
// open file must be the expected one (EXDEV-like ESTALE when another file took the
// name between the check and the open). The caller closes the descriptor.
int OpenEntryForReading(const TFolderHandle& folder, const QString& name,
                        const TEntryStatus& expected, int* fd);

// Copies a regular file (opened as above) to a new entry of folder to, which must
// not exist, keeping the modification time and the permission bits; a partly
// written copy is removed.
int CopyEntry(const TFolderHandle& from, const QString& from_name, const TEntryStatus& expected,
              const TFolderHandle& to, const QString& to_name);

// Compares two open files byte for byte from their start: 0 when equal, 1 when they
// differ, -errno when one could not be read. should_stop, polled between blocks, may
// end a long comparison (then -ECANCELED).
int CompareFiles(int fd_a, int fd_b, bool (*should_stop)(void*) = nullptr, void* context = nullptr);

// A name for a temporary entry in folder that is not taken (".<name>.twinbane-NNNN").
QString FreeTemporaryName(const TFolderHandle& folder, const QString& name);

// The text of an errno value in the current locale.
QString ErrorText(int error);

}  // namespace twinbane
