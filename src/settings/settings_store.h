#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "settings/settings_target.h"
#include "text/message_box.h"

namespace twinbane {

class TRegistryStore;

namespace settings_keys {
// Below HKEY_CURRENT_USER.
inline const QString kRoot = QStringLiteral("Software\\ZU\\Twinbane\\Settings");
inline const QString kTemp = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Temp");
inline const QString kUserSettings =
    QStringLiteral("Software\\ZU\\Twinbane\\Settings\\UserSettings");
// The twelve subkeys under every base key, in their fixed order.
inline const QStringList kSubkeys = {
    QStringLiteral("ScanDrives"), QStringLiteral("FilesAndFolders"),
    QStringLiteral("Exclusions"), QStringLiteral("Options"),
    QStringLiteral("Colors"),     QStringLiteral("AdvancedOptions"),
    QStringLiteral("Plugins"),    QStringLiteral("Removal"),
    QStringLiteral("Statistics"), QStringLiteral("List"),
    QStringLiteral("Others"),     QStringLiteral("MRU")};
}  // namespace settings_keys

constexpr int kMaxHistoryItems = 20;

// The base key for a save or load: the live settings (empty name), "Temp" (a
// settings file), or a user-defaults set. Empty when a user set has no name (the
// operation does nothing then).
QString SettingsBaseKey(const QString& name, bool is_user_set);

// Writes every setting into the base key chosen by name and is_user_set; for a
// file name, exports the key to that file and deletes it. Returns the failures:
// the file not written (text 274), the settings not saved completely (text 431).
TResult SaveAllSettings(TRegistryStore& store, TSettingsTarget& target, const QString& name,
                        bool is_user_set);
// Reads every setting from the base key (for a file name, imported first) into the
// target, then rebuilds the drive list and refreshes the dependent controls. Unless
// is_user_set, the program defaults are applied first. Returns the failures: the
// file not read (text 273), a value not read (text 430; what was read before stays).
TResult LoadAllSettings(TRegistryStore& store, TSettingsTarget& target, const QString& name,
                        bool is_user_set);
// Every setting to its program default; the store is not touched.
void ApplyProgramDefaults(TSettingsTarget& target);
void ApplyDefaultColors(TSettingsTarget& target);
// "SaveOnExit" alone, in the live "AdvancedOptions".
void SaveExitFlag(TRegistryStore& store, TSettingsTarget& target);
void LoadExitFlag(TRegistryStore& store, TSettingsTarget& target);

// The three buttons of the "other settings" page. Each asks first (Yes/No); on Yes:
// saves all settings as the user defaults set "1" (text 514 after), restores them
// from that set (text 515), or puts back the program defaults without touching the
// store (drive list rebuilt, text 515). Questions, failures and reports go to
// boxes. They return whether the user said yes.
bool SaveUserDefaultsCommand(TRegistryStore& store, TSettingsTarget& target,
                             TMessageBoxHost& boxes);
bool RestoreUserDefaultsCommand(TRegistryStore& store, TSettingsTarget& target,
                                TMessageBoxHost& boxes);
bool RestoreProgramDefaultsCommand(TSettingsTarget& target, TMessageBoxHost& boxes);

// Places a window and pulls it back onto a screen of the given size.
TBounds FitFormToScreen(const TBounds& wanted, int screen_width, int screen_height, int min_width,
                        int min_height);

// The program's default masks and folders of the path lists.
QStringList DefaultIncludedFileMasks();
QStringList DefaultExcludedFileNames();
QStringList SystemExcludedFolders();
QString DefaultSameTypeList();
QString DefaultPlainTextExts();

// Floats are stored as exactly eight bytes, an IEEE 754 double, little-endian.
QByteArray EncodeStoredFloat(double value);
std::optional<double> DecodeStoredFloat(const QByteArray& bytes);
// The shortest decimal text that reads back as the same number, with the decimal
// separator of the default locale.
QString ShortestDecimalText(double value);
// A byte edit's text as stored: every character but 0-9 removed; an empty text
// gives unreadable_value; numbers above the stored range are held at 2147483647.
int32_t ByteEditValue(const QString& text, int32_t unreadable_value);

// Reading one key: missing values give the default; a value of another type than
// asked for throws TSettingsError.
class TKeyReader {
 public:
  TKeyReader(const TRegistryStore& store, const QString& key) : store_(store), key_(key) {}
  bool Exists(const QString& name) const;
  int32_t ReadInteger(const QString& name, int32_t default_value) const;
  bool ReadBool(const QString& name, bool default_value) const;
  QString ReadString(const QString& name, const QString& default_value) const;
  std::optional<double> ReadFloat(const QString& name) const;

 private:
  const TRegistryStore& store_;
  QString key_;
};

}  // namespace twinbane
