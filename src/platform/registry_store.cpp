/*
 * Keeps a case-insensitive tree of keys and values in memory and mirrors it to a text file.
 * Lookups walk the tree from the root, while setters create the missing keys on the way and mark
 * the store dirty. Loading feeds the parsed sections through the same setters and deleters, and
 * flushing turns the tree back into sections and writes them atomically. An empty file name means
 * memory only, a state that loading also chooses when the existing file must not be overwritten.
 */
#include "platform/registry_store.h"

#include <QDateTime>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_ops.h"

namespace twinbane {

// One node of the tree, owning its children. Vectors rather than maps keep creation order, so
// lookups are linear and return the first match. Children sit behind unique_ptr, so a Key pointer
// stays valid while its parent's vector grows, but not after that key or one above it is deleted.
struct TRegistryStore::Key {
  QString name;
  std::vector<std::pair<QString, TRegValue>> values;
  std::vector<std::unique_ptr<Key>> children;

  static bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
  }
  Key* Child(const QString& child_name) const {
    for (const auto& c : children) {
      if (Same(c->name, child_name)) return c.get();
    }
    return nullptr;
  }
  int ValueIndex(const QString& value_name) const {
    for (size_t i = 0; i < values.size(); ++i) {
      if (Same(values[i].first, value_name)) return static_cast<int>(i);
    }
    return -1;
  }
};

TRegistryStore::TRegistryStore() : root_(std::make_unique<Key>()) {}

TRegistryStore::TRegistryStore(const QString& file) : file_(file), root_(std::make_unique<Key>()) {
  Load();
}

TRegistryStore::~TRegistryStore() = default;

// A path without parts yields the root, so a null result means that some part is missing.
TRegistryStore::Key* TRegistryStore::Find(const QString& key) const {
  Key* k = root_.get();
  for (const QString& part : SplitKeyPath(key)) {
    k = k->Child(part);
    if (!k) return nullptr;
  }
  return k;
}

// Never returns null. An existing key keeps its stored spelling, and only a key that is really
// created marks the store dirty.
TRegistryStore::Key* TRegistryStore::Make(const QString& key) {
  Key* k = root_.get();
  for (const QString& part : SplitKeyPath(key)) {
    Key* child = k->Child(part);
    if (!child) {
      k->children.push_back(std::make_unique<Key>());
      child = k->children.back().get();
      child->name = part;
      dirty_ = true;
    }
    k = child;
  }
  return k;
}

bool TRegistryStore::KeyExists(const QString& key) const { return Find(key) != nullptr; }

void TRegistryStore::CreateKey(const QString& key) { Make(key); }

bool TRegistryStore::DeleteKey(const QString& key) {
  QStringList parts = SplitKeyPath(key);
  // The root has no parent to be erased from, so it cannot be deleted.
  if (parts.isEmpty()) return false;
  const QString last = parts.takeLast();
  Key* parent = Find(parts.join(QLatin1Char('\\')));
  if (!parent) return false;
  for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
    if (Key::Same((*it)->name, last)) {
      parent->children.erase(it);
      dirty_ = true;
      return true;
    }
  }
  return false;
}

QStringList TRegistryStore::SubkeyNames(const QString& key) const {
  QStringList out;
  if (const Key* k = Find(key)) {
    for (const auto& c : k->children) out.append(c->name);
  }
  return out;
}

QStringList TRegistryStore::ValueNames(const QString& key) const {
  QStringList out;
  if (const Key* k = Find(key)) {
    for (const auto& v : k->values) out.append(v.first);
  }
  return out;
}

bool TRegistryStore::ValueExists(const QString& key, const QString& name) const {
  const Key* k = Find(key);
  return k && k->ValueIndex(name) >= 0;
}

std::optional<TRegValue> TRegistryStore::Value(const QString& key, const QString& name) const {
  const Key* k = Find(key);
  if (!k) return std::nullopt;
  const int i = k->ValueIndex(name);
  if (i < 0) return std::nullopt;
  return k->values[i].second;
}

void TRegistryStore::SetValue(const QString& key, const QString& name, const TRegValue& value) {
  Key* k = Make(key);
  const int i = k->ValueIndex(name);
  if (i >= 0) {
    // Writing an equal value leaves the store clean, so the next Flush need not rewrite the file.
    if (k->values[i].second == value) return;
    k->values[i].second = value;
  } else {
    k->values.emplace_back(name, value);
  }
  dirty_ = true;
}

void TRegistryStore::SetDword(const QString& key, const QString& name, int32_t value) {
  SetValue(key, name, TRegValue::Dword(value));
}

void TRegistryStore::SetString(const QString& key, const QString& name, const QString& value) {
  SetValue(key, name, TRegValue::Text(value));
}

void TRegistryStore::SetBinary(const QString& key, const QString& name, const QByteArray& value) {
  SetValue(key, name, TRegValue::Binary(value));
}

bool TRegistryStore::DeleteValue(const QString& key, const QString& name) {
  Key* k = Find(key);
  if (!k) return false;
  const int i = k->ValueIndex(name);
  if (i < 0) return false;
  k->values.erase(k->values.begin() + i);
  dirty_ = true;
  return true;
}

// Walks depth first and emits a key before its children. A key without values still gets a
// section, otherwise empty keys would vanish on the next load.
void TRegistryStore::Export(const Key& key, const QString& path,
                            std::vector<TRegFileKey>* out) const {
  TRegFileKey section;
  section.path = path;
  for (const auto& v : key.values) {
    TRegFileValue fv;
    fv.name = v.first;
    fv.value = v.second;
    section.values.push_back(fv);
  }
  out->push_back(section);
  for (const auto& c : key.children) {
    Export(*c, path + QLatin1Char('\\') + c->name, out);
  }
}

std::vector<TRegFileKey> TRegistryStore::ExportSections(const QString& key) const {
  std::vector<TRegFileKey> out;
  const Key* k = Find(key);
  if (!k) return out;
  // The stored spelling of every part, as the registry editor shows it.
  QString path = QString::fromLatin1(kRootName);
  // Find has already succeeded for the same parts, so Child cannot return null in this walk.
  const Key* walk = root_.get();
  for (const QString& part : SplitKeyPath(key)) {
    walk = walk->Child(part);
    path += QLatin1Char('\\') + walk->name;
  }
  Export(*k, path, &out);
  return out;
}

// Sections take effect in order, so a later one overrides or deletes what an earlier one set. The
// count includes deletions, even those that found nothing to delete.
int TRegistryStore::ApplySections(const std::vector<TRegFileKey>& sections,
                                  const QString& only_below) {
  const QString root = QString::fromLatin1(kRootName);
  const QString base = only_below.isEmpty() ? root : root + QLatin1Char('\\') + only_below;
  int taken = 0;
  for (const TRegFileKey& section : sections) {
    if (!KeyPathIsAtOrBelow(section.path, base)) continue;
    QStringList parts = SplitKeyPath(section.path);
    // Drops the root name, since the store's own paths start below it:
    // "HKEY_CURRENT_USER\Software\ZU" becomes "Software\ZU".
    parts.removeFirst();
    const QString key = parts.join(QLatin1Char('\\'));
    ++taken;
    if (section.remove) {
      // A deletion section naming the root itself is counted but changes nothing.
      if (!key.isEmpty()) DeleteKey(key);
      continue;
    }
    CreateKey(key);
    for (const TRegFileValue& v : section.values) {
      if (v.remove) {
        DeleteValue(key, v.name);
      } else {
        SetValue(key, v.name, v.value);
      }
    }
  }
  return taken;
}

void TRegistryStore::Load() {
  // A missing file is not damage: the store starts empty and keeps the file name, so the first
  // Flush with changes creates it.
  if (!ExistsFollowingLinks(file_)) return;
  const std::optional<QByteArray> read = ReadFileBytes(file_);
  if (!read) {
    // Unreadable (permissions, I/O error): keep it untouched, work from an empty
    // store, and never write over it in this run.
    damaged_copy_ = file_;
    damage_notice_pending_ = true;
    file_.clear();
    return;
  }
  const QByteArray& bytes = *read;
  const TRegFileContent content = ParseRegFile(bytes);
  ApplySections(content.keys, QString());
  // Applying the sections marked the store dirty, although it now only mirrors what was read.
  dirty_ = false;
  // Keys of other roots cannot live here; the file is kept aside so they are not
  // lost when the clean file replaces it.
  bool foreign = false;
  for (const TRegFileKey& k : content.keys) {
    if (!KeyPathIsAtOrBelow(k.path, QString::fromLatin1(kRootName))) foreign = true;
  }
  // A missing header counts as damage only when there is some content; an empty or blank file is
  // accepted as an empty store.
  const bool damaged = (!content.has_header && !bytes.trimmed().isEmpty()) ||
                       !content.damaged_lines.isEmpty() || foreign;
  if (!damaged) return;
  const QString aside = file_ + QStringLiteral(".damaged-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = aside;
  // Finds a free name when copies were set aside within the same second: the second gets "-2", the
  // third "-3".
  for (int n = 2; PathExists(target); ++n) {
    target = aside + QStringLiteral("-%1").arg(n);
  }
  if (MoveFileTo(file_, target)) {
    damaged_copy_ = target;
    // Without this Flush would return early and leave no file under the original name. If the
    // write fails, the store stays dirty and a later Flush tries again.
    dirty_ = true;
    Flush();
  } else {
    // Cannot set it aside: leave the file as it is and do not overwrite it.
    damaged_copy_ = file_;
    file_.clear();
  }
  damage_notice_pending_ = true;
}

bool TRegistryStore::Flush() {
  // Having nothing to write, or no file to write to, counts as success.
  if (!dirty_ || file_.isEmpty()) return true;
  if (!WriteFileAtomically(file_, FormatRegFile(ExportSections(QString())))) return false;
  dirty_ = false;
  return true;
}

bool TRegistryStore::TakeDamageNotice() {
  const bool pending = damage_notice_pending_;
  damage_notice_pending_ = false;
  return pending;
}

namespace {
std::unique_ptr<TRegistryStore> g_registry;
}

TRegistryStore& Registry() {
  if (!g_registry) {
    g_registry = std::make_unique<TRegistryStore>(ConfigDir() + QStringLiteral("/registry.reg"));
  }
  return *g_registry;
}

// The destructor does not write, so changes must be flushed before the reset. References obtained
// from Registry() earlier dangle afterwards.
void ReloadRegistry() {
  if (g_registry) g_registry->Flush();
  g_registry.reset();
}

}  // namespace twinbane
