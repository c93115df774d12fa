/*
 * Holds the settings in plain arrays and lists, so they can be loaded and saved without any
 * window. Calls that would act on a window or plugin only add a line to events, which therefore
 * shows what was called and in what order. Check list entries are added through the same
 * AddPathItem routine as the drive list uses, by way of a small adapter.
 */
#include "settings/plain_settings.h"

#include "platform/file_ops.h"
#include "text/path_items.h"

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

namespace {

// The plain list seen through the path-list interface, so that adding follows the
// same rules as in the window.
class TCheckItemsModel : public TPathItemListModel {
 public:
  // Holds a reference to the caller's vector and changes it in place, so the model must not
  // outlive the vector; AddCheckItem makes one for a single call.
  explicit TCheckItemsModel(std::vector<TCheckItem>& items) : items_(items) {}
  int Count() const override { return static_cast<int>(items_.size()); }
  QString ItemText(int index) const override { return items_[index].text; }
  void SetItemText(int index, const QString& text) override { items_[index].text = text; }
  void SetChecked(int index, bool checked) override { items_[index].checked = checked; }
  int Append(const QString& text, bool checked) override {
    items_.push_back({text, checked});
    return Count() - 1;
  }
  void SelectOnly(int) override {}

 private:
  std::vector<TCheckItem>& items_;
};

}  // namespace

// With check_existing set, an equal entry already present is checked instead of being added twice.
void TPlainSettings::AddCheckItem(TCheckList list, const QString& text, bool checked) {
  TCheckItemsModel model(List(list));
  AddPathItem(model, text, /*compare_short_names=*/false, /*check_existing=*/true, checked);
}

void TPlainSettings::ClearDrives() {
  List(TCheckList::Drives).clear();
  events.append(QStringLiteral("ClearDrives"));
}

// A drive_known function set by the owner decides alone; the folder test is used only when none is
// set.
bool TPlainSettings::DriveKnown(const QString& drive) {
  if (drive_known) return drive_known(drive);
  return IsFolder(drive);
}

// Tries the exact name, then "English", then the first language. With "Deutsch" and "English"
// offered, an unknown name gives "English"; with only "Deutsch" it gives "Deutsch". With no
// languages the stored name stays as it was. The event records the name asked for, not the one
// chosen.
void TPlainSettings::LoadLanguages(const QString& current_language_name) {
  events.append(QStringLiteral("LoadLanguages ") + current_language_name);
  int index = languages.indexOf(current_language_name);
  if (index < 0) index = languages.indexOf(QStringLiteral("English"));
  if (index < 0 && !languages.isEmpty()) index = 0;
  if (index >= 0) Str(TSetting::CurrentLanguageName) = languages[index];
}

// Only noted in events, as are the calls below; no plugin data is read or written.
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
