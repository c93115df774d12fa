#pragma once

#include <QString>
#include <vector>

#include "engine/dup_file.h"

namespace twinbane {

// Saves the groups of a scan result as a list file that the program opens: rows as
// the list makes them from a scan, in the layout the file's extension asks for.
// False with a message in error when it cannot be written.
bool SaveResultAsListFile(const std::vector<TDupFile>& result, bool content_compared,
                          const QString& file_name, QString* error);

}  // namespace twinbane
