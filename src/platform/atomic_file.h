#pragma once

#include <QByteArray>
#include <QString>

namespace twinbane {

// Replaces the file at path with bytes so that a reader (or a crash) sees either
// the old content or the new one, never a mix: a temporary file in the same folder
// is written and flushed to disk, then renamed over the target. Missing folders are
// made. Keeps the old file's permission bits when it existed; a symbolic link
// stays and its target gets the new content. Returns false (and
// leaves the old file as it was) when any step fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace twinbane
