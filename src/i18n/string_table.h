#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace twinbane {

constexpr int kMaxLanguages = 10;
constexpr int kFirstSlot = -4;  // Tip
constexpr int kLastSlot = 600;
constexpr int kSlotCount = kLastSlot - kFirstSlot + 1;  // 605
constexpr int kLastUsedText = 584;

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

// The texts of the current language at one moment. Taking one is cheap (the texts
// are shared and copied only when the table changes them), and it never changes
// afterwards, so a thread other than the main thread (the scanning thread) can read it
// while the user switches languages.
class TTextSnapshot {
 public:
  TTextSnapshot() = default;  // every text empty
  static TTextSnapshot Take(const TStringTable& table);
  QString Text(int id) const;

 private:
  std::shared_ptr<const std::array<QString, kSlotCount>> slots_;
};

// While one lives, Text() on the thread that made it reads the snapshot instead of the
// program's table (the scanning thread installs the texts taken at scan start).
// Nested ones restore the previous snapshot.
class TScopedTextSnapshot {
 public:
  explicit TScopedTextSnapshot(const TTextSnapshot& texts);
  ~TScopedTextSnapshot();
  TScopedTextSnapshot(const TScopedTextSnapshot&) = delete;
  TScopedTextSnapshot& operator=(const TScopedTextSnapshot&) = delete;

 private:
  const TTextSnapshot* previous_;
};

// The text with number id in the current language (or in the snapshot this thread
// has installed).
QString Text(int id);

// Fills the "%s" placeholders of a template with the arguments in order. A
// placeholder without an argument becomes empty; "%%" is a literal percent sign.
QString FormatText(const QString& format, const QStringList& args);

}  // namespace twinbane
