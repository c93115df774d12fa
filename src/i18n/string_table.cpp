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

QString Text(int id) { return Strings().Text(id); }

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
