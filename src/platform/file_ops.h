#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace twinbane {

// File operations on real paths ("/" separators; names mapped to bytes by
// platform/file_names.h, a path holding NUL names no file and every operation
// refuses it). Every function reports
// failure through its result and never throws.

// The attribute bits of a path (kAttrReadOnly when the owner write bit is clear,
// kAttrHidden when the name begins with ".", kAttrDirectory for a folder); -1 when
// the path does not exist. A symbolic link is looked at itself, not followed.
int32_t FileAttributes(const QString& path);

// True when something (a file, a folder, a link, even a broken one) has this path.
bool PathExists(const QString& path);
bool IsFolder(const QString& path);  // follows links
bool IsSymbolicLink(const QString& path);
// The same for a path already in its bytes (the engine's records): true when its last
// part is itself a link, not a folder on the way to it.
bool IsSymbolicLink(const std::string& path);
// True when both paths lead to the same file once every link is followed (the
// same device and inode): a link to the other, the same entry reached through a
// linked folder, or two hard links. False when either cannot be reached.
bool SameFile(const QString& a, const QString& b);
bool IsReadOnly(const QString& path);

// chmod u+w; true when the path is writable by its owner afterwards.
bool MakeWritable(const QString& path);
// chmod u-w (used by tests and by callers that restore the attribute).
bool MakeReadOnly(const QString& path);

// Size in bytes (-1 when it cannot be read) and number of hard links (0 when the
// path cannot be read). Links are not followed.
int64_t FileSizeOf(const QString& path);
int64_t HardLinkCount(const QString& path);

// Deletes a file or a symbolic link for good.
bool DeleteFilePermanently(const QString& path);

// True for "/" and for every folder on which a file system is mounted.
bool IsMountPoint(const QString& path);

// Removes an empty folder. Refuses "/" and mount points.
bool RemoveEmptyFolder(const QString& path);

// One entry of a folder as the removal confirmation lists it.
struct TFolderEntry {
  QString name;
  int32_t attributes = 0;
};
// The entries of a folder without "." and ".."; empty when it cannot be read.
std::vector<TFolderEntry> FolderEntries(const QString& folder);
// True when the folder can be read and holds nothing.
bool IsFolderEmpty(const QString& folder);

// Copies a regular file to a path that must not exist yet, keeping the
// modification time and the permission bits. A partly written target is removed.
bool CopyFileKeepingTimes(const QString& source, const QString& target);

// Renames or moves a file to a path that must not exist yet. Across file systems
// the file is copied (keeping times and permissions) and the source deleted.
bool MoveFileTo(const QString& source, const QString& target);

// The first of <folder>/<base>0000<.ext>, <base>0001<.ext>, ... that does not exist.
// The extension is the part from the last "." of the name (none when the name has
// no dot or begins with its only dot).
QString FreeName(const QString& target);

// True for a regular file (links followed).
bool IsRegularFile(const QString& path);

// The final target of a symbolic link as a canonical path; empty when the path is
// not a link or the link is broken.
QString ResolveShortcut(const QString& path);
// Makes a symbolic link at link_path pointing to target.
bool CreateShortcut(const QString& target, const QString& link_path);

// The file system type of the mount that holds a path ("ext4", "nfs4", ...), from
// /proc/self/mountinfo; empty when unknown.
QString FileSystemTypeOf(const QString& path);
// True for network file systems (nfs, cifs, sshfs, ...).
bool IsRemoteFileSystemType(const QString& type);
bool IsOnRemoteFileSystem(const QString& path);

// The mount point that holds a path, from the given mountinfo text (the
// longest mount point that is the path or a folder above it).
struct TMountEntry {
  QString mount_point;
  QString type;
};
std::vector<TMountEntry> ParseMountEntries(const QByteArray& text);
const TMountEntry* MountEntryOf(const std::vector<TMountEntry>& mounts, const QString& path);

// Folder part of a path with its trailing "/" ("/a/b/c.txt" -> "/a/b/"), and the
// name part ("c.txt").
QString FolderOf(const QString& path);
QString NameOf(const QString& path);

}  // namespace twinbane
