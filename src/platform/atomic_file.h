#pragma once

#include <QByteArray>
#include <QString>

namespace twinbane {

// Writes a file in pieces so that a reader (or a crash, or a full disk) sees
// either the old content or the complete new one, never a mix: the pieces go to a
// temporary file in the same folder, which Commit flushes to disk and renames over
// the target. Until Commit succeeds the old file stays as it was; a writer that is
// discarded or destroyed without Commit removes its temporary file. The old file's
// permission bits are kept when it existed; a symbolic link stays and its target
// gets the new content. Every name goes to the system as its own bytes, so a name
// that is not UTF-8 never reaches a look-alike (a link named with "?" in its place).
class TAtomicFileWriter {
 public:
  TAtomicFileWriter() = default;
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Creates the temporary file beside path. With make_folders, missing folders
  // are made first. False when the temporary file cannot be made.
  bool Open(const QString& path, bool make_folders = false);
  // False once any write has failed; later writes fail too.
  bool Write(const QByteArray& bytes);
  // Flushes, closes and renames over the target. False (and the old file intact)
  // when any step, or any earlier write, failed.
  bool Commit();
  // Drops the temporary file; the target is not touched.
  void Discard();

 private:
  int fd_ = -1;
  // The target's folder; the temporary file and the target are named inside it.
  int folder_fd_ = -1;
  bool failed_ = false;
  unsigned mode_ = 0644;
  QByteArray target_name_;
  QByteArray temp_name_;
};

// Replaces the file at path with bytes in one go through a TAtomicFileWriter.
// Missing folders are made. Returns false (and leaves the old file as it was) when
// any step fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace twinbane
