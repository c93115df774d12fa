/*
 * Keeps scanned files compactly: names and folder paths go as bytes into one append-only store,
 * and fixed-size records refer to them by offset and folder index. A folder is registered first,
 * and the index it gets goes into Add with each record and name. Reading joins the two into a path
 * again. The folder lookup holds views into the same store, so it must not outlive those bytes.
 */
#include "engine/found_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace twinbane {

uint64_t TByteStore::Add(std::string_view bytes) {
  // The second test gives even an empty first string a piece, since the offset below needs
  // pieces_.size() - 1 to be valid.
  if (bytes.size() > room_ - used_ || pieces_.empty()) {
    if (pieces_.size() >= std::numeric_limits<uint32_t>::max()) {
      throw std::length_error("byte store full");
    }
    // A path longer than a piece gets a piece of its own size.
    room_ = std::max(kPieceSize, bytes.size());
    pieces_.push_back(std::unique_ptr<char[]>(new char[room_]));
    used_ = 0;
  }
  // Ten bytes into the third piece gives (2 << 32) | 10.
  const uint64_t at = (static_cast<uint64_t>(pieces_.size() - 1) << 32) | used_;
  if (!bytes.empty()) std::memcpy(pieces_.back().get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return at;
}

void TByteStore::Clear() {
  // Swapping with a temporary releases the capacity too, which clear() would keep.
  std::vector<std::unique_ptr<char[]>>().swap(pieces_);
  used_ = room_ = 0;
}

void TFoundFiles::clear() {
  std::vector<std::unique_ptr<TFoundFile[]>>().swap(blocks_);
  count_ = 0;
  names_.Clear();
  std::vector<TFolder>().swap(folders_);
  ForgetFolderLookup();
}

uint32_t TFoundFiles::AddFolder(std::string_view folder, bool reuse) {
  if (reuse) {
    if (!lookup_active_) {
      // The first folder looked up: the table so far is indexed once.
      for (size_t i = 0; i < folders_.size(); ++i) {
        // The key must view the stored bytes, not the caller's text, which may be gone by the next
        // lookup. If a path was added twice, the first index wins.
        folder_index_.emplace(names_.At(folders_[i].at, folders_[i].size),
                              static_cast<uint32_t>(i));
      }
      lookup_active_ = true;
    }
    const auto found = folder_index_.find(folder);
    if (found != folder_index_.end()) return found->second;
  }
  if (folders_.size() >= std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("too many folders");
  }
  const uint64_t at = names_.Add(folder);
  const auto index = static_cast<uint32_t>(folders_.size());
  folders_.push_back({at, static_cast<uint32_t>(folder.size())});
  if (lookup_active_) folder_index_.emplace(names_.At(at, folder.size()), index);
  return index;
}

void TFoundFiles::ForgetFolderLookup() {
  std::unordered_map<std::string_view, uint32_t>().swap(folder_index_);
  lookup_active_ = false;
}

void TFoundFiles::Add(TFoundFile record, uint32_t folder, std::string_view name) {
  // name_size has 16 bits: 65535 bytes still fit, and one more throws before anything is stored.
  if (name.size() > std::numeric_limits<uint16_t>::max()) throw std::length_error("name too long");
  record.folder = folder;
  record.name_at = names_.Add(name);
  record.name_size = static_cast<uint16_t>(name.size());
  // With one block and 4096 records, 4096 >> 12 is 1, so a second block is due.
  if ((count_ >> kBlockShift) == blocks_.size()) {
    blocks_.push_back(std::make_unique<TFoundFile[]>(kBlockSize));
  }
  (*this)[count_] = record;
  ++count_;
}

void TFoundFiles::PathInto(size_t i, std::string& path) const {
  const TFoundFile& f = (*this)[i];
  const std::string_view folder = FolderOf(f);
  const std::string_view name = NameOf(f);
  path.reserve(folder.size() + name.size());
  path.assign(folder);
  path.append(name);
}

std::string TFoundFiles::Path(size_t i) const {
  std::string path;
  PathInto(i, path);
  return path;
}

TDupFile TFoundFiles::ToDupFile(size_t i) const {
  const TFoundFile& f = (*this)[i];
  TDupFile d;
  PathInto(i, d.Path);
  d.Name = NameOf(f);
  d.Size = f.Size;
  d.Match = f.Match;
  d.Time = f.Time;
  d.Attr = f.Attr;
  d.Seq = f.Seq;
  return d;
}

std::vector<TDupFile> TFoundFiles::ToDupFiles() const {
  std::vector<TDupFile> files;
  files.reserve(count_);
  for (size_t i = 0; i < count_; ++i) files.push_back(ToDupFile(i));
  return files;
}

void TFoundFiles::Assign(const std::vector<TDupFile>& files) {
  clear();
  for (const TDupFile& d : files) {
    const size_t slash = d.Path.rfind('/');
    // "/a/b.txt" is cut at 3, into "/a/" and "b.txt".
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    TFoundFile f;
    f.Size = d.Size;
    f.Match = d.Match;
    f.Time = d.Time;
    f.Attr = static_cast<uint8_t>(d.Attr);
    f.Seq = d.Seq;
    const std::string_view path = d.Path;
    Add(f, AddFolder(path.substr(0, cut)), path.substr(cut));
  }
  ForgetFolderLookup();
}

}  // namespace twinbane
