/*
 * Holds the texts of the loaded languages and hands them out through Text(), which prefers a
 * snapshot installed on the calling thread to the shared table. Another thread is served by taking
 * a snapshot, then keeping a TScopedTextSnapshot alive while it reads.
 */
#include "i18n/string_table.h"

#include <utility>

namespace twinbane {

void TStringTable::Reset() {
  LanguageCount = 0;
  CurrentLanguage = 1;
  for (int l = 0; l < kMaxLanguages; ++l) {
    names_[l].clear();
    for (int id = kFirstSlot; id <= kLastSlot; ++id) {
      slots_[l][id - kFirstSlot] = id == kSlotTip ? QString() : kNotFound;
    }
  }
}

void TStringTable::SwapLanguages(int a, int b) {
  std::swap(names_[a - 1], names_[b - 1]);
  std::swap(slots_[a - 1], slots_[b - 1]);
}

TStringTable& Strings() {
  static TStringTable table;
  return table;
}

namespace {

// One pointer per thread, so installing a snapshot leaves the texts other threads read unchanged.
thread_local const TTextSnapshot* installed_texts = nullptr;

}  // namespace

TTextSnapshot TTextSnapshot::Take(const TStringTable& table) {
  auto slots = std::make_shared<std::array<QString, kSlotCount>>();
  for (int id = kFirstSlot; id <= kLastSlot; ++id) (*slots)[id - kFirstSlot] = table.Text(id);
  TTextSnapshot snapshot;
  snapshot.slots_ = std::move(slots);
  return snapshot;
}

QString TTextSnapshot::Text(int id) const {
  // Unlike the table's Slot(), this checks the range, and a default-made snapshot gives empty
  // texts.
  if (!slots_ || id < kFirstSlot || id > kLastSlot) return QString();
  return (*slots_)[id - kFirstSlot];
}

// Keeps only the address, so the snapshot must outlive this object.
TScopedTextSnapshot::TScopedTextSnapshot(const TTextSnapshot& texts) : previous_(installed_texts) {
  installed_texts = &texts;
}

TScopedTextSnapshot::~TScopedTextSnapshot() { installed_texts = previous_; }

QString Text(int id) {
  if (installed_texts != nullptr) return installed_texts->Text(id);
  return Strings().Text(id);
}

QString FormatText(const QString& format, const QStringList& args) {
  QString out;
  out.reserve(format.size() + 32);
  int next = 0;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('%') && i + 1 < format.size()) {
      const QChar n = format[i + 1];
      if (n == QLatin1Char('s')) {
        if (next < args.size()) out += args[next];
        // Counts on even past the last argument: "%s of %s%%" with the single argument "5" gives
        // "5 of %".
        ++next;
        ++i;
        continue;
      }
      if (n == QLatin1Char('%')) {
        out += QLatin1Char('%');
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace twinbane
