#pragma once

#include <array>
#include <functional>
#include <vector>

#include "settings/recent_files.h"
#include "settings/settings_target.h"

namespace twinbane {

// The settings as plain data, without windows: what the command-line scanner
// loads the stored settings into, and a target for checking the store. Each
// setting is a plain field; nothing fires when one changes.
class TPlainSettings : public TSettingsTarget {
 public:
  static constexpr int kCount = static_cast<int>(TSetting::kCount);

  TPlainSettings();

  std::array<bool, kCount> bools{};
  std::array<int32_t, kCount> ints{};
  std::array<QString, kCount> texts;  // also byte edits, as their text
  std::array<double, kCount> floats{};
  std::array<std::vector<TCheckItem>, 5> check_lists;
  std::array<QStringList, 4> line_lists;
  std::array<TBounds, 3> bounds;
  std::array<TBounds, 3> default_bounds;
  int screen_width = 1920;
  int screen_height = 1080;
  int32_t default_text_color = 0;
  TRecentFiles recent;
  // Languages offered to the load; LoadLanguages puts the chosen name into
  // CurrentLanguageName.
  QStringList languages;
  // Whether a stored drive is present; default: the mount point is a folder.
  std::function<bool(const QString&)> drive_known;
  // What the load did, in order: splash steps and the hooks it called.
  std::vector<int> splash;
  QStringList events;

  bool& Bool(TSetting id) { return bools[static_cast<int>(id)]; }
  int32_t& Int(TSetting id) { return ints[static_cast<int>(id)]; }
  QString& Str(TSetting id) { return texts[static_cast<int>(id)]; }
  double& Float(TSetting id) { return floats[static_cast<int>(id)]; }
  std::vector<TCheckItem>& List(TCheckList list) { return check_lists[static_cast<int>(list)]; }
  QStringList& Lines(TLineList list) { return line_lists[static_cast<int>(list)]; }
  static TSetting Alias(TSetting id) {
    return id == TSetting::SplitterPos ? TSetting::NavigatorWidth : id;
  }
  // The checked entries of a check list, in order.
  QStringList Checked(TCheckList list);

  bool GetBool(TSetting id) override { return Bool(id); }
  void SetBool(TSetting id, bool value) override { Bool(id) = value; }
  // The splitter sits at the navigator panel's right edge, so its position is the
  // panel's width.
  int32_t GetInt(TSetting id) override { return Int(Alias(id)); }
  void SetInt(TSetting id, int32_t value) override { Int(Alias(id)) = value; }
  QString GetText(TSetting id) override { return Str(id); }
  void SetText(TSetting id, const QString& value) override { Str(id) = value; }
  double GetFloat(TSetting id) override { return Float(id); }
  void SetFloat(TSetting id, double value) override { Float(id) = value; }
  void SetBytes(TSetting id, int64_t value) override { Str(id) = QString::number(value); }

  std::vector<TCheckItem> GetCheckList(TCheckList list) override { return List(list); }
  void ClearCheckList(TCheckList list) override { List(list).clear(); }
  void AddCheckItem(TCheckList list, const QString& text, bool checked) override;

  QStringList GetLines(TLineList list) override { return Lines(list); }
  void ClearLines(TLineList list) override { Lines(list).clear(); }
  void AppendLine(TLineList list, const QString& line) override { Lines(list).append(line); }

  TBounds GetBounds(TWindowKind window) override { return bounds[static_cast<int>(window)]; }
  void SetBounds(TWindowKind window, const TBounds& b) override {
    bounds[static_cast<int>(window)] = b;
  }
  TBounds DefaultBounds(TWindowKind window) override {
    return default_bounds[static_cast<int>(window)];
  }
  int MinimumWidth(TWindowKind) override { return 0; }
  int MinimumHeight(TWindowKind) override { return 0; }
  int ScreenWidth() override { return screen_width; }
  int ScreenHeight() override { return screen_height; }

  int32_t DefaultTextColor() override { return default_text_color; }
  void ShowColors() override { events.append(QStringLiteral("ShowColors")); }
  void ClearDrives() override;
  bool DriveKnown(const QString& drive) override;
  void RebuildDriveList() override { events.append(QStringLiteral("RebuildDriveList")); }
  void LoadLanguages(const QString& current_language_name) override;
  void RefreshLanguageLists() override { events.append(QStringLiteral("RefreshLanguageLists")); }
  void SavePluginSettings(const QString& key_path) override;
  void LoadPluginSettings(const QString& key_path) override;
  void LoadPluginDefaultSettings() override;
  TRecentFiles& RecentFiles() override { return recent; }
  void SplashProgress(int percent) override { splash.push_back(percent); }
  void RefreshDependentControls() override;
  void ResetCheckListSelections() override;
};

}  // namespace twinbane
