#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/reg_file.h"

namespace twinbane {

// The current user's registry branch (HKEY_CURRENT_USER), kept in memory and in a
// REGEDIT4 text file. Key paths are given below HKEY_CURRENT_USER with backslashes
// ("Software\ZU\Twinbane\Settings\Options"). Key and value names compare
// case-insensitively and keep the spelling they were created with; keys and values
// keep the order in which they were created.
//
// Main thread only.
class TRegistryStore {
 public:
  static constexpr const char* kRootName = "HKEY_CURRENT_USER";

  // An empty store that lives in memory only (Flush does nothing).
  TRegistryStore();
  // A store kept in file. Reads the file when it exists. A damaged or foreign file
  // never stops the program: what can be read is kept, the damaged file is renamed
  // aside (DamagedCopy) and a clean file is written in its place at once.
  explicit TRegistryStore(const QString& file);
  ~TRegistryStore();
  TRegistryStore(const TRegistryStore&) = delete;
  TRegistryStore& operator=(const TRegistryStore&) = delete;

  QString FilePath() const { return file_; }

  bool KeyExists(const QString& key) const;
  // Creates the key and every missing key above it.
  void CreateKey(const QString& key);
  // Deletes the key with everything below it; false when it did not exist.
  bool DeleteKey(const QString& key);
  QStringList SubkeyNames(const QString& key) const;
  QStringList ValueNames(const QString& key) const;

  bool ValueExists(const QString& key, const QString& name) const;
  std::optional<TRegValue> Value(const QString& key, const QString& name) const;
  // Sets a value, creating its key when missing. A value of another type under
  // the same name is replaced.
  void SetValue(const QString& key, const QString& name, const TRegValue& value);
  void SetDword(const QString& key, const QString& name, int32_t value);
  void SetString(const QString& key, const QString& name, const QString& value);
  void SetBinary(const QString& key, const QString& name, const QByteArray& value);
  bool DeleteValue(const QString& key, const QString& name);

  // The key and every key below it as registry file sections, with full paths
  // (beginning with "HKEY_CURRENT_USER\"), parents before children.
  std::vector<TRegFileKey> ExportSections(const QString& key) const;
  // Applies sections read from a registry file. Only sections of
  // HKEY_CURRENT_USER at or below the key `only_below` (below HKEY_CURRENT_USER;
  // empty: everything) are taken; [-key] sections and "name"=- lines delete.
  // Returns the number of sections taken.
  int ApplySections(const std::vector<TRegFileKey>& sections, const QString& only_below);

  // Writes the file when anything changed since the last write. False when the
  // file could not be written (the data stay in memory and the next Flush tries
  // again).
  bool Flush();
  bool Dirty() const { return dirty_; }

  // After loading a damaged file: where the damaged file was kept, else empty.
  QString DamagedCopy() const { return damaged_copy_; }
  // True exactly once after a damaged file was set aside, so that the user is told
  // once.
  bool TakeDamageNotice();

 private:
  struct Key;
  Key* Find(const QString& key) const;
  Key* Make(const QString& key);
  void Load();
  void Export(const Key& key, const QString& path, std::vector<TRegFileKey>* out) const;

  QString file_;
  std::unique_ptr<Key> root_;
  bool dirty_ = false;
  QString damaged_copy_;
  bool damage_notice_pending_ = false;
};

// The program's store: ConfigDir()/registry.reg, loaded on first use.
TRegistryStore& Registry();
// Flushes and forgets the program's store; the next Registry() loads it again from
// the configuration folder of that time (tests use it with a private home).
void ReloadRegistry();

}  // namespace twinbane
