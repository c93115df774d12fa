#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include "app/ui/language_mapping.h"
#include "app/ui/languages_dialog.h"
#include "app/ui/main_window.h"

#include "app/ui/accessible_names.h"
#include "i18n/kept_texts.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {
namespace {

// The hint of a language item ("LangHint", name, author and version) as the status bar
// reads it.
const char kLanguageHintProperty[] = "languageHint";
// Set on the Language menu once its hints go to the status bar.
const char kHintsShownProperty[] = "languageHintsShown";

}  // namespace

QString TfrmTwinbaneMain::CurrentLanguageName() const {
  const TStringTable& table = Strings();
  if (table.LanguageCount == 0) return asked_language_name_;
  return table.LanguageName(table.CurrentLanguage);
}

TfrmLanguages& TfrmTwinbaneMain::LanguagesDialog() {
  if (!frm_languages_) {
    frm_languages_ =
        new TfrmLanguages(language_choice_, Strings(), HelpRoot(), LanguageFolders(), this);
  }
  return *frm_languages_;
}

void TfrmTwinbaneMain::LoadLanguages(const QString& current_language_name) {
  asked_language_name_ = current_language_name;
  // Made before the texts are applied, so it takes them like every other window.
  LanguagesDialog();
  TStringTable& table = Strings();
  twinbane::LoadLanguages(table, LanguageFolders());
  BuildLanguageMenu();
  table.CurrentLanguage = SelectStartupLanguage(table, current_language_name);
  // Without any language the windows keep their built-in texts.
  if (table.LanguageCount > 0) ApplyLanguage(table.CurrentLanguage);
}

void TfrmTwinbaneMain::RefreshLanguageLists() {
  TfrmLanguages& dialog = LanguagesDialog();
  dialog.FillLists();
  dialog.CommitChoice();
}

void TfrmTwinbaneMain::BuildLanguageMenu() {
  // The menu may be the QMenu itself or the item that opens it.
  QMenu* menu = nullptr;
  if (auto* named = findChild<QObject*>(QStringLiteral("mniLanguage"))) {
    menu = qobject_cast<QMenu*>(named);
    if (auto* item = qobject_cast<QAction*>(named); item && !menu) menu = item->menu();
  }
  if (language_items_) {
    const QList<QAction*> old_items = language_items_->actions();
    for (QAction* item : old_items) {
      if (menu) menu->removeAction(item);
      delete item;
    }
    delete language_items_;
  }
  language_items_ = new QActionGroup(this);
  language_items_->setExclusive(true);

  const TStringTable& table = Strings();
  QAction* first_fixed = menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
  for (int i = 1; i <= table.LanguageCount; ++i) {
    auto* item = new QAction(table.Slot(i, kSlotName), menu ? static_cast<QObject*>(menu) : this);
    item->setCheckable(true);
    item->setData(i);
    const QString hint = LanguageMenuHint(table, i);
    item->setProperty(kLanguageHintProperty, hint);
    item->setToolTip(LanguageHintStatusText(hint).value_or(QString()));
    language_items_->addAction(item);
    connect(item, &QAction::triggered, this, [this, i] { LanguageItemClicked(i); });
    if (menu) menu->insertAction(first_fixed, item);
  }
  if (!menu || menu->property(kHintsShownProperty).toBool()) return;
  // The status bar shows a language item's hint while it is pointed at; an item without
  // a hint empties that panel.
  menu->setProperty(kHintsShownProperty, true);
  connect(menu, &QMenu::hovered, this, [this](QAction* item) {
    const std::optional<QString> shown =
        LanguageHintStatusText(item->property(kLanguageHintProperty).toString());
    if (shown) list_.SetStatusText(0, *shown);
  });
  connect(menu, &QMenu::aboutToHide, this, [this] { list_.SetStatusText(0, QString()); });
}

void TfrmTwinbaneMain::ApplyLanguage(int index) {
  TStringTable& table = Strings();
  if (index < 1 || index > table.LanguageCount) return;
  table.CurrentLanguage = index;
  if (language_items_) {
    for (QAction* item : language_items_->actions()) {
      if (item->data().toInt() == index) item->setChecked(true);
    }
  }

  // Replacing the entries of the priority list must not lose the chosen priority.
  auto* priority = FindControl<QComboBox>(this, "cbxPriority");
  const int chosen_priority = priority ? priority->currentIndex() : -1;

  QList<QWidget*> windows = QApplication::topLevelWidgets();
  if (!windows.contains(this)) windows.prepend(this);
  ApplyLanguageTexts(windows, [&table](int id) { return table.Text(id); });

  if (priority && chosen_priority >= 0 && chosen_priority < priority->count()) {
    priority->setCurrentIndex(chosen_priority);
  }
  KeepAttributeWords(table);
  list_.ApplyCaptions();
  // Layouts place the pages' controls anew by themselves when captions change length.
  if (auto* grid = FindControl<QAbstractItemView>(this, "stgDupFiles")) grid->viewport()->update();

  if (auto* navigator = FindControl<QListWidget>(this, kNavigatorName)) {
    JoinNavigatorHints(navigator);
    // The page header shows the selected item's caption and hint.
    if (navigator->currentRow() >= 0) ShowPage(navigator->currentRow());
  }

  AssignMenuAccessKeys(FindControl<QMenu>(this, "pumDupFiles"));
  AssignMenuAccessKeys(FindControl<QMenu>(this, "pumToggle"));
  // menuWidget(), not menuBar(): the latter would make a menu bar where there is none.
  AssignMenuBarAccessKeys(qobject_cast<QMenuBar*>(menuWidget()));

  // Controls named after a caption take the caption's new text.
  for (QWidget* window : windows) RefreshAccessibleNames(window);

  // The kinds of the drives are language texts.
  RebuildDriveList();
}

void TfrmTwinbaneMain::LanguageItemClicked(int index) {
  TStringTable& table = Strings();
  const int previous = table.CurrentLanguage;
  ApplyLanguage(index);
  language_choice_.LanguageClicked(previous, table.CurrentLanguage);
  // The summary of the list reads in the new language.
  if (!list_.StatusText(1).isEmpty() && !Busy()) list_.UpdateStatus();
  if (!Busy()) list_.SetStatusText(0, QString());

  TfrmLanguages& dialog = LanguagesDialog();
  dialog.setWindowTitle(table.Text(tid::kLanguagesCaption) + QStringLiteral(": ") +
                        table.Text(kSlotName));
  dialog.FillLists();
  dialog.exec();
}

}  // namespace twinbane
