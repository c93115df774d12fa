#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/dup_file.h"

namespace twinbane {

// Bytes kept side by side in pieces that never move once written, so that a view
// into them stays valid while more is added and growing never copies what is there.
// An offset names the piece in its upper 32 bits and the place in it in the lower.
class TByteStore {
 public:
  static constexpr size_t kPieceSize = 256 * 1024;

  uint64_t Add(std::string_view bytes);
  std::string_view At(uint64_t at, size_t size) const {
    return {pieces_[static_cast<size_t>(at >> 32)].get() + (at & 0xFFFFFFFFu), size};
  }
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> pieces_;
  size_t used_ = 0;  // in the last piece
  size_t room_ = 0;  // size of the last piece
};

// One found file while a scan runs. Its name lies in the store of names and its
// folder's path once in the folder table of TFoundFiles; the other fields are those
// of TDupFile (see there).
struct TFoundFile {
  int64_t Size = 0;
  double Match = 0;
  uint64_t name_at = 0;  // the name in the store of names
  uint32_t folder = 0;   // index into the folder table
  uint32_t Seq = 0;
  int32_t Time = 0;
  uint16_t name_size = 0;
  uint8_t Attr = 0;  // the attribute bits all fit in one byte
};
static_assert(sizeof(TFoundFile) == 40, "a found file's record stays at 40 bytes");

// The files a scan found, in compact records: every folder's path is kept once, every
// name once, each record takes 40 bytes. The records are kept in blocks, so growing
// the array never holds an old and a new copy of it at the same time.
class TFoundFiles {
 public:
  static constexpr size_t kBlockShift = 12;
  static constexpr size_t kBlockSize = size_t{1} << kBlockShift;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Gives every byte back: records, names and folders.
  void clear();

  TFoundFile& operator[](size_t i) { return blocks_[i >> kBlockShift][i & (kBlockSize - 1)]; }
  const TFoundFile& operator[](size_t i) const {
    return blocks_[i >> kBlockShift][i & (kBlockSize - 1)];
  }

  // The folder of a path, with its trailing "/" ("" for a bare name). With reuse, a
  // folder added before keeps its index; without, the caller knows the folder is new
  // (a walk enters every folder once), and a repeat would only cost its bytes.
  uint32_t AddFolder(std::string_view folder, bool reuse = true);
  // Appends a record with the given name; the record's name fields are set here.
  void Add(TFoundFile record, uint32_t folder, std::string_view name);

  std::string_view Name(size_t i) const { return NameOf((*this)[i]); }
  std::string_view NameOf(const TFoundFile& f) const { return names_.At(f.name_at, f.name_size); }
  std::string_view Folder(size_t i) const { return FolderOf((*this)[i]); }
  std::string_view FolderOf(const TFoundFile& f) const {
    const TFolder& d = folders_[f.folder];
    return names_.At(d.at, d.size);
  }
  // The full path: the folder followed by the name.
  std::string Path(size_t i) const;
  void PathInto(size_t i, std::string& path) const;

  // The record as a TDupFile (the form of the result records and the list).
  TDupFile ToDupFile(size_t i) const;
  // All records as TDupFile, and the other way round (the folder is the path up to
  // its last "/"): for tests and tools.
  std::vector<TDupFile> ToDupFiles() const;
  void Assign(const std::vector<TDupFile>& files);

  size_t FolderCount() const { return folders_.size(); }
  // The lookup that lets AddFolder find a folder added before is only needed while
  // files are collected; it is built again when asked for.
  void ForgetFolderLookup();

 private:
  struct TFolder {
    uint64_t at;
    uint32_t size;
  };
  std::vector<std::unique_ptr<TFoundFile[]>> blocks_;
  size_t count_ = 0;
  TByteStore names_;  // names and folder paths
  std::vector<TFolder> folders_;
  std::unordered_map<std::string_view, uint32_t> folder_index_;
  bool lookup_active_ = false;
};

}  // namespace twinbane
