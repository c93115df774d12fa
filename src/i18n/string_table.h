#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace twinbane {

constexpr int kMaxLanguages = 10;
constexpr int kFirstSlot = -4;  // Tip
constexpr int kLastSlot = 600;
constexpr int kSlotCount = kLastSlot - kFirstSlot + 1;  // 605
constexpr int kLastUsedText = 541;

constexpr int kSlotTip = -4;
constexpr int kSlotVersion = -3;
constexpr int kSlotAuthor = -2;
constexpr int kSlotHelpSubDir = -1;
constexpr int kSlotName = 0;

// The text every empty slot holds until a language fills it.
inline const QString kNotFound = QStringLiteral("_not found_");

// The in-memory string table: up to ten languages of 605 slots each.
// Languages are numbered 1..LanguageCount as in the Language menu.
class TStringTable {
 public:
  TStringTable() { Reset(); }

  // Back to the state before loading: slots -3..600 "_not found_", the tip slot
  // and the names empty, no language.
  void Reset();

  int LanguageCount = 0;
  int CurrentLanguage = 1;

  QString& LanguageName(int language) { return names_[language - 1]; }
  const QString& LanguageName(int language) const { return names_[language - 1]; }
  QString& Slot(int language, int id) { return slots_[language - 1][id - kFirstSlot]; }
  const QString& Slot(int language, int id) const {
    return slots_[language - 1][id - kFirstSlot];
  }

  // Swaps two languages: names and every slot.
  void SwapLanguages(int a, int b);

  // Slot id of the current language.
  QString Text(int id) const { return Slot(CurrentLanguage, id); }

 private:
  std::array<QString, kMaxLanguages> names_;
  std::array<std::array<QString, kSlotCount>, kMaxLanguages> slots_;
};

// The program's one table. Tests may fill it or Reset() it as they need.
TStringTable& Strings();

// The text with number id in the current language.
QString Text(int id);

// Fills the "%s" placeholders of a template with the arguments in order. A
// placeholder without an argument becomes empty; "%%" is a literal percent sign.
QString FormatText(const QString& format, const QStringList& args);

}  // namespace twinbane
