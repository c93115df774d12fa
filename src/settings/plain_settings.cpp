#include "settings/plain_settings.h"

#include <QFileInfo>

namespace twinbane {

TPlainSettings::TPlainSettings() {
  // Form defaults that differ from zero before any settings are applied.
  Bool(TSetting::SaveOnExit) = true;
}

QStringList TPlainSettings::Checked(TCheckList list) {
  QStringList out;
  for (const TCheckItem& item : List(list)) {
    if (item.checked) out.append(item.text);
  }
  return out;
}

void TPlainSettings::AddCheckItem(TCheckList list, const QString& text, bool checked) {
  QString item = text;
  if (item.size() > 1 && item.endsWith(QLatin1Char('/'))) item.chop(1);
  for (TCheckItem& existing : List(list)) {
    if (existing.text == item) {
      existing.checked = true;
      return;
    }
  }
  List(list).push_back({item, checked});
}

void TPlainSettings::ClearDrives() {
  List(TCheckList::Drives).clear();
  events.append(QStringLiteral("ClearDrives"));
}

bool TPlainSettings::DriveKnown(const QString& drive) {
  if (drive_known) return drive_known(drive);
  return QFileInfo(drive).isDir();
}

QStringList TPlainSettings::LoadLanguageFiles() {
  events.append(QStringLiteral("LoadLanguageFiles"));
  return languages;
}

void TPlainSettings::ApplyLanguage(int index) {
  Str(TSetting::CurrentLanguageName) = languages.value(index);
}

void TPlainSettings::SavePluginSettings(const QString& key_path) {
  events.append(QStringLiteral("SavePluginSettings ") + key_path);
}

void TPlainSettings::LoadPluginSettings(const QString& key_path) {
  events.append(QStringLiteral("LoadPluginSettings ") + key_path);
}

void TPlainSettings::LoadPluginDefaultSettings() {
  events.append(QStringLiteral("LoadPluginDefaultSettings"));
}

void TPlainSettings::RefreshDependentControls() {
  events.append(QStringLiteral("RefreshDependentControls"));
}

void TPlainSettings::ResetCheckListSelections() {
  events.append(QStringLiteral("ResetCheckListSelections"));
}

}  // namespace twinbane
