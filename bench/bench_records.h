#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/dup_file.h"

namespace twinbane {

// Appends one group as a scan hands it over: two to five files of one size and
// extension, with the names, folders and dates a real tree has (names drawn from
// name_count choices, folders from folder_count), at most max_files files. Returns
// the number of files added.
inline int AppendRandomGroup(std::vector<TDupFile>& records, std::mt19937& random, int64_t group,
                             int name_count, int folder_count, int max_files) {
  static const char* const kExtensions[] = {".jpg", ".png", ".txt", ".pdf", ".mp3",
                                            ".doc", ".cpp", ".h",   "",     ".zip"};
  records.push_back(TDupFile::GroupBegin(group));
  const int members = 2 + static_cast<int>(random() % 4);
  const int64_t size = 1000 + static_cast<int64_t>(random() % 50000000);
  const char* extension = kExtensions[random() % 10];
  int made = 0;
  for (; made < members && made < max_files; ++made) {
    TDupFile f;
    f.Name = "file" + std::to_string(random() % name_count) + extension;
    f.Path = "/home/user/data/folder" + std::to_string(random() % folder_count) + "/sub" +
             std::to_string(random() % 10) + "/" + f.Name;
    f.Size = size;
    f.Time = static_cast<int32_t>(((40 + random() % 5) << 25) | ((1 + random() % 12) << 21) |
                                  ((1 + random() % 28) << 16) | (random() % 0xBFFF));
    f.Match = 100;
    f.Attr = static_cast<int32_t>(random() % 2);
    records.push_back(std::move(f));
  }
  records.push_back(TDupFile::GroupEnd());
  return made;
}

}  // namespace twinbane
