#pragma once

#include <QByteArray>
#include <QFile>
#include <QMimeType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>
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

// Copies what is left of an open file to another from where both stand, size bytes
// expected (copy_file_range where the file systems can, reads and writes where they
// cannot; more or fewer bytes are copied as they come). False with errno set on a
// failure.
bool CopyFileContents(int in, int out, int64_t size);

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

// Qt's own file classes (QFile given a name, QFileInfo, QDir, QSaveFile) turn the
// name into bytes on their own, and a name that is not UTF-8 comes out as another
// name. What they did for the program is done here on the name's own bytes.

// Opens a file for Qt to read or write through. ReadOnly reads; WriteOnly makes the
// file when it is missing and empties it, or with Append writes at its end. The
// QFile closes the file itself; it has no file name. A folder is refused.
bool OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode);
// The content of a file, at most max_bytes of it (all of it when negative); nullopt
// when it cannot be opened, is a folder, or a read fails. Reads to the end, so the
// files of /proc (which say they are empty) come whole.
std::optional<QByteArray> ReadFileBytes(const QString& path, qint64 max_bytes = -1);
// Adds bytes at the end of a file, made when missing.
bool AppendToFile(const QString& path, const QByteArray& bytes);

// True when the path leads somewhere once links are followed (a broken link: false).
bool ExistsFollowingLinks(const QString& path);
// Where a symbolic link points, taken from the link's own folder when the link holds
// a relative path; empty when the path is not a link.
QString LinkTarget(const QString& path);
// The path with every link, "." and ".." resolved (realpath); empty when some part
// of it does not exist.
QString CanonicalPath(const QString& path);
// The working folder, and a path taken from it unless it already begins with "/";
// "." and ".." are then taken away as text, as a shell's cd does.
QString WorkingFolder();
QString AbsolutePath(const QString& path);
// Makes a folder and every missing folder above it; true when it is a folder after.
bool MakeFolders(const QString& path);
// The names in a folder without "." and "..", in the order the file system gives;
// empty when it cannot be read.
QStringList FolderNames(const QString& folder);

// The type a desktop gives a file, from its name and its first bytes read from the
// file itself; a folder, a device, a pipe or a socket by what it is (never opened).
QMimeType MimeTypeOfFile(const QString& path);

// A local file's URL, its name's own bytes percent-encoded ("file:///data/caf%E9.txt"
// for the Latin-1 name), written as QUrl writes the URL of a UTF-8 name; and the path
// such a URL names (empty for a URL that is not of a local file, or holds a NUL).
QString FileUri(const QString& path);
QUrl FileUrl(const QString& path);
QString PathOfFileUrl(const QUrl& url);

// Folder part of a path with its trailing "/" ("/a/b/c.txt" -> "/a/b/"), and the
// name part ("c.txt").
QString FolderOf(const QString& path);
QString NameOf(const QString& path);

}  // namespace twinbane
