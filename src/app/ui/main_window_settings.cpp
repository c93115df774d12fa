// The main window as the settings store's target: every setting maps to its
// control (found by object name, so each page builds its controls as it likes) or
// to a working copy the window holds. The store decides the order of reading and
// writing; here each value only finds its place.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <cmath>
#include <numeric>

#include "app/ui/color_box.h"
#include "app/ui/main_window.h"

#include "app/ui/exclude_dialog.h"
#include "app/ui/file_dialogs.h"
#include "app/ui/page_other_settings.h"
#include "app/ui/page_scan_drives.h"
#include "app/ui/page_search_settings.h"
#include "app/ui/path_list_widget.h"
#include "app/ui/plugin_dialogs.h"
#include "app/ui/same_type_dialog.h"
#include "app/ui/viewer_window.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/list_file.h"
#include "plugins/plugins.h"
#include "settings/drive_list.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "text/log_lines.h"
#include "text/number_texts.h"
#include "text/path_items.h"

namespace twinbane {

namespace {

using S = TSetting;

// How a control holds its setting.
enum class TBind {
  kCheck,       // a check box or radio button: checked or not
  kTriState,    // a three-state check box: 0 unchecked, 1 checked, 2 grey
  kSlider,      // the slider's position
  kRadioIndex,  // a group box of radio buttons: the index of the checked one
  kComboIndex,  // a drop-down list: the index of the selected entry
  kText,        // an edit's text as it stands
  kCount,       // an edit holding a count with thousands separators
  kDecimal,     // an edit holding a decimal number in the user's locale
};

// Ties a setting to the object name of its control and to the way the control holds the value. The
// bind kind also decides which getters and setters accept the setting.
struct TControlBinding {
  TSetting id;
  const char* name;
  TBind bind;
};

// Settings missing here are served by the switches in the getters and setters. Asking for a value
// through a getter that does not fit its bind kind throws, while a setter that does not fit leaves
// the control alone. The names must match the object names given by the pages, or reading the
// setting throws.
const TControlBinding kControlBindings[] = {
    {S::ShowFdd, "chbShowFdd", TBind::kCheck},
    {S::ShowRemovable, "chbShowRemovable", TBind::kCheck},
    {S::ShowCDRom, "chbShowCDRom", TBind::kCheck},
    {S::ShowRemote, "chbShowRemote", TBind::kCheck},
    {S::ShowVirtual, "chbShowVirtual", TBind::kCheck},
    {S::ShowRam, "chbShowRam", TBind::kCheck},
    {S::NoRemoteAndNetworkDrivesUpdate, "chbNoRNDrivesUpdate", TBind::kCheck},
    {S::AllFiles, "rdbAllIncludedFiles", TBind::kCheck},
    {S::FilesNamed, "rdbIncludedFilesNamed", TBind::kCheck},
    {S::AllFolders, "rdbAllIncludedFolders", TBind::kCheck},
    {S::AlsoFoldersNamed, "rdbIncludedAlsoFoldersNamed", TBind::kCheck},
    {S::OnlyFoldersNamed, "rdbIncludedOnlyFoldersNamed", TBind::kCheck},
    {S::FoldersUnchecked, "chbIncludedFoldersUnchecked", TBind::kCheck},
    {S::ExcludeFiles, "chbExcludeFiles", TBind::kCheck},
    {S::SameTime, "chbSameTime", TBind::kCheck},
    {S::SameName, "chbSameName", TBind::kCheck},
    {S::IgnoreExt, "chbIgnoreExt", TBind::kCheck},
    {S::SimilarName, "chbSimilarName", TBind::kCheck},
    {S::SimilarNameValue, "sldSimilarName", TBind::kSlider},
    {S::SimilarNameIgnoreExt, "chbSimilarNameIgnoreExt", TBind::kCheck},
    {S::IgnoreExactNames, "chbIgnoreExactNames", TBind::kCheck},
    {S::SameSize, "chbSameSize", TBind::kCheck},
    {S::SameType, "chbSameType", TBind::kCheck},
    {S::SameContent, "chbSameContent", TBind::kCheck},
    {S::QuickCompare, "chbQuickCompare", TBind::kCheck},
    {S::UseScanPlugins, "chbUseScanPlugins", TBind::kCheck},
    {S::UseViewerPlugins, "chbUseViewerPlugins", TBind::kCheck},
    {S::Compare, "rdgCompare", TBind::kRadioIndex},
    {S::Match, "edtMatch", TBind::kDecimal},
    {S::MoreChecked, "chbMore", TBind::kCheck},
    {S::MoreBytes, "edtMore", TBind::kText},
    {S::LessChecked, "chbLess", TBind::kCheck},
    {S::LessBytes, "edtLess", TBind::kText},
    {S::DifferChecked, "chbDiffer", TBind::kCheck},
    {S::DifferBytes, "edtDiffer", TBind::kText},
    {S::SkipZeroLens, "chbSkipZeroLens", TBind::kCheck},
    {S::Truncate32000, "chbTruncate32000", TBind::kCheck},
    {S::ResolveShortcutsScan, "chbResolveShortcutsWhenScan", TBind::kCheck},
    {S::AttrReadOnly, "chbAttrReadOnly", TBind::kTriState},
    {S::AttrHidden, "chbAttrHidden", TBind::kTriState},
    {S::AttrSystem, "chbAttrSystem", TBind::kTriState},
    {S::AttrArchive, "chbAttrArchive", TBind::kTriState},
    {S::FolderReadOnly, "chbFolderReadOnly", TBind::kTriState},
    {S::FolderHidden, "chbFolderHidden", TBind::kTriState},
    {S::FolderSystem, "chbFolderSystem", TBind::kTriState},
    {S::FolderArchive, "chbFolderArchive", TBind::kTriState},
    {S::StatisticsStart, "chbStatisticsStart", TBind::kCheck},
    {S::StatisticsFinish, "chbStatisticsFinish", TBind::kCheck},
    {S::ListFinish, "chbListFinish", TBind::kCheck},
    {S::Priority, "cbxPriority", TBind::kComboIndex},
    {S::Viewer, "chbEnableViewer", TBind::kCheck},
    {S::Autosave, "chbAutosave", TBind::kCheck},
    {S::AutoCheckForUpdates, "chbAutoCheckUpdates", TBind::kCheck},
    {S::UseHashCache, "chbUseHashCache", TBind::kCheck},
    {S::CheckMRU, "chbCheckMRU", TBind::kCheck},
    {S::ResolveShortcuts, "chbResolveShortcuts", TBind::kCheck},
    {S::PlainTextExts, "edtPlainTextExts", TBind::kText},
    {S::DeleteAfterCopy, "chbDeleteAfterCopy", TBind::kCheck},
    {S::Tip, "chbTip", TBind::kCheck},
    {S::SimplifySizes, "chbSimplifySizes", TBind::kCheck},
    {S::ListCheckFiles, "chbListCheckFiles", TBind::kCheck},
    {S::ShowIcons, "chbShowIcons", TBind::kCheck},
    {S::AssociateLists, "chbDupFileList", TBind::kCheck},
    {S::AssociateSettings, "chbTWSettings", TBind::kCheck},
    {S::RestoreAssociations, "chbRestoreAssociations", TBind::kCheck},
    {S::ViewerMaxSizeChecked, "chbViewerMaxSize", TBind::kCheck},
    {S::ViewerMaxSizeBytes, "edtViewerMaxSize", TBind::kText},
    {S::SaveOnExit, "chbSaveSettings", TBind::kCheck},
    {S::Removal, "rdgRemoval", TBind::kRadioIndex},
    {S::DeleteFolders, "chbDeleteFolders", TBind::kCheck},
    {S::DeleteFoldersWHSFiles, "chbDeleteFoldersWHSFiles", TBind::kCheck},
    {S::RemoveMissingFilesBeforeDeleteSelected, "chbRemoveMissingFilesBeforeDeleteSelected",
     TBind::kCheck},
    {S::ConfirmRemoval, "chbConfirmRemoval", TBind::kCheck},
    {S::ConfirmRemovalRO, "chbConfirmRemovalRO", TBind::kCheck},
    {S::ConfirmFoldersRemoval, "chbConfirmFoldersRemoval", TBind::kCheck},
    {S::ConfirmContainingFiles, "chbConfirmContainingFiles", TBind::kCheck},
    {S::AppendBytes, "edtAppend", TBind::kCount},
};

// Returns the first entry for the setting, so a second entry for the same one would have no
// effect. Null means that no control holds it, which each caller has to handle before using the
// result.
const TControlBinding* BindingOf(TSetting id) {
  for (const TControlBinding& b : kControlBindings) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

// The index of a list colour in the window's seven, -1 for any other setting.
int ColorIndex(TSetting id) {
  // These numbers are positions in list_colors_. ShowColors lists its settings in the same order
  // and HtmlColors picks positions 2 to 5 directly, so a change of order has to be made in all
  // three places.
  switch (id) {
    case S::ColorSelection:
      return 0;
    case S::ColorSorted:
      return 1;
    case S::ColorBackground:
      return 2;
    case S::ColorCaption:
      return 3;
    case S::ColorText:
      return 4;
    case S::ColorTextLess100:
      return 5;
    case S::ColorNotFound:
      return 6;
    default:
      return -1;
  }
}

const char* CheckListName(TCheckList list) {
  switch (list) {
    case TCheckList::Drives:
      return "clbDrives";
    case TCheckList::IncludedFiles:
      return "clbIncludedFiles";
    case TCheckList::IncludedFolders:
      return "clbIncludedFolders";
    case TCheckList::ExcludedFiles:
      return "clbExcludedFiles";
    case TCheckList::ExcludedFolders:
      return "clbExcludedFolders";
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  // Without a default case a compiler can warn when a new list is added but not named here.
  return "";
}

// The choices of a radio group are numbered by its button group when it has one,
// else in the order of the buttons.
int RadioIndex(QGroupBox& group) {
  // A button group answers with the id of its checked button, which need not be the button's
  // position. With none checked it gives -1, the same as the search below, so callers test a
  // single value.
  if (auto* buttons = group.findChild<QButtonGroup*>()) return buttons->checkedId();
  const QList<QRadioButton*> radios = group.findChildren<QRadioButton*>();
  for (int i = 0; i < radios.size(); ++i) {
    if (radios[i]->isChecked()) return i;
  }
  return -1;
}

// Checks the wanted button and leaves it to the exclusive group to uncheck the former one. An
// index that belongs to no button changes nothing, so a bad stored value keeps the present choice.
void SetRadioIndex(QGroupBox& group, int index) {
  if (auto* buttons = group.findChild<QButtonGroup*>()) {
    if (QAbstractButton* button = buttons->button(index)) button->setChecked(true);
    return;
  }
  const QList<QRadioButton*> radios = group.findChildren<QRadioButton*>();
  if (index >= 0 && index < radios.size()) radios[index]->setChecked(true);
}

// Marked as not returning so that callers can use the control right after their null check. The
// message carries the object name, which tells a maintainer which page lacks its control.
[[noreturn]] void ThrowMissing(const char* name) {
  throw TSettingsError(std::string("the control ") + name + " is missing");
}

// The check boxes outside the search settings page whose dependent controls follow
// them; each is switched and switched back, so its handler runs twice and leaves the
// dependents as its state says. (The search settings page brings its own in line.)
const char* const kDependencyCheckBoxes[] = {"chbViewerMaxSize", "chbUseViewerPlugins",
                                             "chbEnableViewer",  "chbGreaterThan",
                                             "chbLessThan",      "chbAfter",
                                             "chbBefore"};

// A check list box seen as a path list, so that adding follows the path-list rules.
class TListWidgetItems : public TPathItemListModel {
 public:
  // Holds a reference only: the widget must outlive this object. AddCheckItem makes one on the
  // stack for a single addition.
  explicit TListWidgetItems(QListWidget& list) : list_(list) {}
  int Count() const override { return list_.count(); }
  // The index must lie within Count(), as QListWidget gives a null item for any other row. The
  // same holds for the two setters below.
  QString ItemText(int index) const override { return list_.item(index)->text(); }
  void SetItemText(int index, const QString& text) override { list_.item(index)->setText(text); }
  void SetChecked(int index, bool checked) override {
    list_.item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  int Append(const QString& text, bool checked) override {
    // Constructing the item with the list as its parent appends it and makes the list its owner,
    // so nothing here deletes it and its index is the last one.
    auto* item = new QListWidgetItem(text, &list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a state explicitly is also what makes the check box appear: an item without a check
    // state is drawn without a box.
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return list_.count() - 1;
  }
  void SelectOnly(int index) override { list_.setCurrentRow(index); }

 private:
  QListWidget& list_;
};

QStringList SettingsFileFilters() {
  return {Text(tid::kSettingsFileType) + QStringLiteral(" (*.tws)"),
          Text(tid::kAllFilesType) + QStringLiteral(" (*)")};
}

}  // namespace

// ---- plain values --------------------------------------------------------------------

bool TfrmTwinbaneMain::GetBool(TSetting id) {
  // Window and viewer states are answered first, then the check marks found through the table. A
  // setting without a check mark throws instead of returning false, so that saving cannot store a
  // value nobody chose.
  switch (id) {
    case S::FormMaximized:
      return isMaximized();
    // The viewer's own state once it exists; the working copies before.
    case S::ViewerDocked:
      return frm_viewer_ != nullptr ? frm_viewer_->Docked() : viewer_docked_;
    case S::PlainTextWordWrap:
      return frm_viewer_ != nullptr ? frm_viewer_->WordWrap() : plain_text_word_wrap_;
    case S::PlainTextAutoCharTable:
      return frm_viewer_ != nullptr ? frm_viewer_->AutoCharTable() : plain_text_auto_char_table_;
    case S::DebugLog:
      return DebugLogEnabled();
    default:
      break;
  }
  const TControlBinding* b = BindingOf(id);
  // The bind kind is tested as well as the entry: a three-state box is also a button, but its grey
  // state would be lost in a bool, so those settings go through GetInt.
  if (b == nullptr || b->bind != TBind::kCheck) {
    throw TSettingsError("no check mark holds this setting");
  }
  auto* button = FindControl<QAbstractButton>(this, b->name);
  if (button == nullptr) ThrowMissing(b->name);
  return button->isChecked();
}

void TfrmTwinbaneMain::SetBool(TSetting id, bool value) {
  switch (id) {
    case S::FormMaximized:
      // Switches the maximised bit alone, so other window states such as full screen are kept.
      setWindowState(value ? windowState() | Qt::WindowMaximized
                           : windowState() & ~Qt::WindowMaximized);
      return;
    case S::ViewerDocked:
      // The working copy is written even when the viewer exists. It is what GetBool answers with
      // while there is no viewer; the viewer's own value takes precedence once there is one.
      viewer_docked_ = value;
      if (frm_viewer_ != nullptr) frm_viewer_->SetDocked(value);
      return;
    case S::PlainTextWordWrap:
      plain_text_word_wrap_ = value;
      if (frm_viewer_ != nullptr) frm_viewer_->SetWordWrap(value);
      return;
    case S::PlainTextAutoCharTable:
      plain_text_auto_char_table_ = value;
      if (frm_viewer_ != nullptr) frm_viewer_->SetAutoCharTable(value);
      return;
    case S::DebugLog:
      SetDebugLogEnabled(value);
      return;
    default:
      break;
  }
  // A control that is not there takes nothing; reading it back reports it.
  const TControlBinding* b = BindingOf(id);
  if (b == nullptr || b->bind != TBind::kCheck) return;
  if (auto* button = FindControl<QAbstractButton>(this, b->name)) {
    // setChecked fires the own check box's Click on a change, so dependents follow.
    button->setChecked(value);
  }
}

int32_t TfrmTwinbaneMain::GetInt(TSetting id) {
  // Colours are asked for first, because they live in list_colors_ and have no entry in the
  // binding table; without this they would end in the exception below.
  const int color = ColorIndex(id);
  if (color >= 0) return list_colors_[color];
  switch (id) {
    case S::TipNumber:
      return tip_number_;
    case S::SelectedRow:
      // Read live from the list, as is the top row below. SetInt does not move the list but stores
      // the values apart, so a row just set is not what this returns.
      return list_.CurrentRow();
    case S::TopRow:
      return list_.Host().TopRow();
    case S::PageIndex:
      return PageIndex();
    case S::SplitterPos:
    case S::NavigatorWidth: {
      // The splitter sits at the navigator panel's right edge: its position is the
      // panel's width. Until the window is laid out the width last set stands.
      auto* splitter = FindControl<QSplitter>(this, "splSplitter");
      if (splitter != nullptr && splitter->isVisible() && !splitter->sizes().isEmpty()) {
        return splitter->sizes().constFirst();
      }
      return navigator_width_;
    }
    case S::CharTableIndex:
      return frm_viewer_ != nullptr ? frm_viewer_->CharTableIndex() : char_table_index_;
    default:
      break;
  }
  const TControlBinding* b = BindingOf(id);
  if (b == nullptr) throw TSettingsError("no control holds this number");
  switch (b->bind) {
    case TBind::kTriState: {
      auto* box = FindControl<QCheckBox>(this, b->name);
      if (box == nullptr) ThrowMissing(b->name);
      // The numbers are those SetInt maps back, and they differ from Qt's own: Qt counts grey as 1
      // and checked as 2, so casting the check state would swap the two.
      switch (box->checkState()) {
        case Qt::Unchecked:
          return 0;
        case Qt::Checked:
          return 1;
        case Qt::PartiallyChecked:
          return 2;
      }
      return 2;
    }
    case TBind::kSlider: {
      auto* slider = FindControl<QAbstractSlider>(this, b->name);
      if (slider == nullptr) ThrowMissing(b->name);
      return slider->value();
    }
    case TBind::kRadioIndex: {
      auto* group = FindControl<QGroupBox>(this, b->name);
      if (group == nullptr) ThrowMissing(b->name);
      const int index = RadioIndex(*group);
      // Thrown so that -1 is never stored as a choice. SetRadioIndex would ignore such a value
      // when reading it back.
      if (index < 0) throw TSettingsError(std::string("no choice of ") + b->name + " is checked");
      return index;
    }
    case TBind::kComboIndex: {
      auto* combo = FindControl<QComboBox>(this, b->name);
      if (combo == nullptr) ThrowMissing(b->name);
      // A drop-down list that is empty or has nothing selected gives -1, which is no entry to
      // store.
      if (combo->currentIndex() < 0) {
        throw TSettingsError(std::string("no entry of ") + b->name + " is selected");
      }
      return combo->currentIndex();
    }
    case TBind::kCount: {
      auto* edit = FindControl<QLineEdit>(this, b->name);
      if (edit == nullptr) ThrowMissing(b->name);
      // The edit puts back its last good number when it loses the focus; a text
      // typed since then counts as that program default.
      const int64_t value = ParseSize(edit->text(), 100);
      // The text is read as a 64-bit number and limited to what the setting can hold:
      // 3,000,000,000 becomes 2,147,483,647 instead of wrapping round to a negative number.
      return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    }
    default:
      // Reached for check marks, plain texts and decimals, which have their own getters.
      throw TSettingsError(std::string("the control ") + b->name + " holds no number");
  }
}

// Takes stored values that may not fit the present controls. Page and drop-down indexes out of
// range are dropped, and a missing control is passed over, so one bad value does not stop the rest
// from loading.
void TfrmTwinbaneMain::SetInt(TSetting id, int32_t value) {
  const int color = ColorIndex(id);
  if (color >= 0) {
    // Only the stored value changes here. The colour boxes and the list show it after the next
    // ShowColors, which saves a refresh for each of the seven colours.
    list_colors_[color] = value;
    return;
  }
  switch (id) {
    case S::TipNumber:
      tip_number_ = value;
      return;
    case S::SelectedRow:
      // Remembered without touching the list, since a row number means something only once the
      // list holds its rows.
      saved_selected_row_ = value;
      return;
    case S::TopRow:
      saved_top_row_ = value;
      return;
    case S::PageIndex:
      if (value >= 0 && value < kPageCount) ShowPage(value);
      return;
    case S::SplitterPos:
    case S::NavigatorWidth:
      // Kept even if the splitter is missing or not yet laid out; GetInt answers with it until the
      // splitter is visible.
      navigator_width_ = value;
      if (auto* splitter = FindControl<QSplitter>(this, "splSplitter")) {
        QList<int> sizes = splitter->sizes();
        if (sizes.size() >= 2) {
          const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
          // The second pane takes what is left: with panes of 200 and 600, a value of 250 gives
          // 250 and 550. The minimum of 1 matters when the value exceeds the total, because a size
          // of 0 would collapse the pane.
          const int rest = std::max(1, total - value);
          sizes[0] = value;
          sizes[1] = rest;
          splitter->setSizes(sizes);
        }
      }
      return;
    case S::CharTableIndex:
      char_table_index_ = value;
      if (frm_viewer_ != nullptr) frm_viewer_->SetCharTableIndex(value);
      return;
    default:
      break;
  }
  const TControlBinding* b = BindingOf(id);
  if (b == nullptr) return;
  switch (b->bind) {
    case TBind::kTriState:
      if (auto* box = FindControl<QCheckBox>(this, b->name)) {
        // Every value other than 0 and 1 gives the grey state, so an unexpected stored number such
        // as 7 ends as grey.
        box->setCheckState(value == 0   ? Qt::Unchecked
                           : value == 1 ? Qt::Checked
                                        : Qt::PartiallyChecked);
      }
      return;
    case TBind::kSlider:
      // QAbstractSlider limits the value to its own range, so no check is needed here.
      if (auto* slider = FindControl<QAbstractSlider>(this, b->name)) slider->setValue(value);
      return;
    case TBind::kRadioIndex:
      if (auto* group = FindControl<QGroupBox>(this, b->name)) SetRadioIndex(*group, value);
      return;
    case TBind::kComboIndex:
      if (auto* combo = FindControl<QComboBox>(this, b->name)) {
        // The lower bound matters too: Qt takes -1 as "select nothing", and GetInt would then
        // throw at the next save.
        if (value >= 0 && value < combo->count()) combo->setCurrentIndex(value);
      }
      return;
    case TBind::kCount:
      // Written with thousands separators, the form in which GetInt reads the count back through
      // ParseSize.
      if (auto* edit = FindControl<QLineEdit>(this, b->name)) edit->setText(FormatSize(value));
      return;
    default:
      return;
  }
}

QString TfrmTwinbaneMain::GetText(TSetting id) {
  // Texts that belong to no edit come from the window's working copies, the language choice or the
  // same-type dialog; the rest are read from their edits.
  switch (id) {
    case S::CurrentLanguageName:
      return CurrentLanguageName();
    case S::HelpLanguageName:
      return language_choice_.HelpLanguageName;
    case S::TipLanguageName:
      return language_choice_.TipLanguageName;
    case S::CopyToFolderDir:
      return copy_to_folder_dir_;
    case S::MoveToFolderDir:
      return move_to_folder_dir_;
    case S::CurrentTipText:
      return current_tip_text_;
    case S::SameTypeList:
      return page_search_settings_->SameTypeDialog()->GetSameTypeText();
    default:
      break;
  }
  const TControlBinding* b = BindingOf(id);
  // A decimal edit is accepted as well: its text is returned exactly as typed, without the check
  // for a valid number that GetFloat makes.
  if (b == nullptr || (b->bind != TBind::kText && b->bind != TBind::kDecimal)) {
    throw TSettingsError("no edit holds this text");
  }
  auto* edit = FindControl<QLineEdit>(this, b->name);
  if (edit == nullptr) ThrowMissing(b->name);
  return edit->text();
}

void TfrmTwinbaneMain::SetText(TSetting id, const QString& value) {
  switch (id) {
    case S::CurrentLanguageName:
      // Chosen by the language files at start-up (LoadLanguages), never set here.
      return;
    case S::HelpLanguageName:
      language_choice_.HelpLanguageName = value;
      return;
    case S::TipLanguageName:
      language_choice_.TipLanguageName = value;
      return;
    case S::CopyToFolderDir:
      copy_to_folder_dir_ = value;
      return;
    case S::MoveToFolderDir:
      move_to_folder_dir_ = value;
      return;
    case S::CurrentTipText:
      current_tip_text_ = value;
      return;
    case S::SameTypeList:
      page_search_settings_->SameTypeDialog()->SetSameTypeText(value);
      return;
    default:
      break;
  }
  const TControlBinding* b = BindingOf(id);
  // Mirrors the test in GetText but returns quietly: a setting without an edit is no error when
  // loading, only when its value is asked for.
  if (b == nullptr || (b->bind != TBind::kText && b->bind != TBind::kDecimal)) return;
  if (auto* edit = FindControl<QLineEdit>(this, b->name)) edit->setText(value);
}

double TfrmTwinbaneMain::GetFloat(TSetting id) {
  const TControlBinding* b = BindingOf(id);
  if (b == nullptr || b->bind != TBind::kDecimal) throw TSettingsError("no edit holds a decimal");
  auto* edit = FindControl<QLineEdit>(this, b->name);
  if (edit == nullptr) ThrowMissing(b->name);
  bool ok = false;
  // Read by the user's locale, so "97,5" is 97.5 where the comma is the decimal mark. Blanks
  // around the number are allowed, but an empty text is no number and throws below.
  const double value = QLocale().toDouble(edit->text().trimmed(), &ok);
  if (!ok) throw TSettingsError(std::string("the text of ") + b->name + " is no number");
  return value;
}

void TfrmTwinbaneMain::SetFloat(TSetting id, double value) {
  const TControlBinding* b = BindingOf(id);
  if (b == nullptr || b->bind != TBind::kDecimal) return;
  // The text written here must be one that the locale reading in GetFloat accepts, otherwise the
  // next save would throw.
  if (auto* edit = FindControl<QLineEdit>(this, b->name)) edit->setText(ShortestDecimalText(value));
}

void TfrmTwinbaneMain::SetBytes(TSetting id, int64_t value) {
  // Byte sizes are bound as plain texts. The number is written with separators, and GetText later
  // returns that formatted text, not a number.
  const TControlBinding* b = BindingOf(id);
  if (b == nullptr || b->bind != TBind::kText) return;
  if (auto* edit = FindControl<QLineEdit>(this, b->name)) edit->setText(FormatSize(value));
}

// ---- check lists and line lists ------------------------------------------------------

std::vector<TCheckItem> TfrmTwinbaneMain::GetCheckList(TCheckList list) {
  // Drives come from the page's own entries, not from the widget, so the stored text is the
  // entry's and not what the list box displays.
  if (list == TCheckList::Drives) {
    std::vector<TCheckItem> items;
    for (const TDriveEntry& entry : page_scan_drives_->Drives().Entries()) {
      items.push_back({entry.text, entry.checked});
    }
    return items;
  }
  auto* widget = FindControl<QListWidget>(this, CheckListName(list));
  if (widget == nullptr) ThrowMissing(CheckListName(list));
  // A path list shows some entries differently from how they are stored.
  if (auto* paths = qobject_cast<TPathListWidget*>(widget)) return paths->CheckItems();
  std::vector<TCheckItem> items;
  items.reserve(widget->count());
  for (int i = 0; i < widget->count(); ++i) {
    const QListWidgetItem* item = widget->item(i);
    // Only a full check counts; a partly checked item would be stored as unchecked.
    items.push_back({item->text(), item->checkState() == Qt::Checked});
  }
  return items;
}

void TfrmTwinbaneMain::ClearCheckList(TCheckList list) {
  if (list == TCheckList::Drives) {
    // Left to the page, because GetCheckList reads the page's entries: clearing the widget alone
    // would leave those behind.
    page_scan_drives_->ClearDrives();
    return;
  }
  if (auto* widget = FindControl<QListWidget>(this, CheckListName(list))) widget->clear();
}

// Adds one stored entry. Drives go to their page, and the other lists go through AddPathItem, so
// that entries read from the settings obey the same rules as those added by hand.
void TfrmTwinbaneMain::AddCheckItem(TCheckList list, const QString& text, bool checked) {
  if (list == TCheckList::Drives) {
    page_scan_drives_->AddStoredDrive(text, checked);
    return;
  }
  auto* widget = FindControl<QListWidget>(this, CheckListName(list));
  // Quiet, unlike GetCheckList, which throws for the same missing list: loading goes on, saving
  // must not lose entries unnoticed.
  if (widget == nullptr) return;
  if (auto* paths = qobject_cast<TPathListWidget*>(widget)) {
    // A path list is itself the model that AddPathItem works on; a plain list widget needs the
    // adapter below.
    AddPathItem(*paths, text, /*compare_short_names=*/false, /*check_existing=*/true, checked);
    return;
  }
  TListWidgetItems items(*widget);
  AddPathItem(items, text, /*compare_short_names=*/false, /*check_existing=*/true, checked);
}

// The mask history lives in the exclusion dialog, which adds to it as masks are chosen;
// the search history lives in the list's search state, which the find dialog adds to.
QStringList TfrmTwinbaneMain::GetLines(TLineList list) {
  if (list == TLineList::ExcludeHistory) {
    // Without a dialog the call falls through to the window's own copy, which holds the lines as
    // they were last loaded.
    if (TfrmExclude* dialog = ExcludeDialogOf(this)) return dialog->History();
  }
  if (list == TLineList::FindHistory) return list_.Search().history;
  return line_lists_[static_cast<size_t>(list)];
}

void TfrmTwinbaneMain::ClearLines(TLineList list) {
  // Both the window's copy and the live history are emptied. Were the copy left, the next
  // AppendLine would bring the old lines back.
  line_lists_[static_cast<size_t>(list)].clear();
  if (list == TLineList::ExcludeHistory) {
    if (TfrmExclude* dialog = ExcludeDialogOf(this)) dialog->SetHistory({});
  }
  if (list == TLineList::FindHistory) list_.Search().history.clear();
}

void TfrmTwinbaneMain::AppendLine(TLineList list, const QString& line) {
  // The window's copy is extended and then replaces the whole live history. Call ClearLines before
  // the first line of a load: with "a" in the copy and "a", "b" in the dialog, appending "c"
  // leaves the dialog with "a", "c".
  QStringList& lines = line_lists_[static_cast<size_t>(list)];
  lines.append(line);
  if (list == TLineList::ExcludeHistory) {
    if (TfrmExclude* dialog = ExcludeDialogOf(this)) dialog->SetHistory(lines);
  }
  if (list == TLineList::FindHistory) list_.Search().history = lines;
}

// ---- window bounds -------------------------------------------------------------------

TBounds TfrmTwinbaneMain::GetBounds(TWindowKind window) {
  // Each window reports the bounds it should reopen with, which are not always those on screen at
  // the moment.
  switch (window) {
    case TWindowKind::Main: {
      // The bounds of the normal state, also while the window is maximised.
      const QRect r = isMaximized() ? normalGeometry() : geometry();
      return {r.x(), r.y(), r.width(), r.height()};
    }
    case TWindowKind::Viewer:
      // The floating bounds, also while the viewer is docked.
      if (frm_viewer_ != nullptr) {
        const QRect r = frm_viewer_->FloatingBounds();
        return {r.x(), r.y(), r.width(), r.height()};
      }
      return viewer_bounds_;
    case TWindowKind::HtmlPreview:
      // The window's own copy, which the preview command uses to place the preview and updates
      // after it closes.
      return html_preview_bounds_;
  }
  return {};
}

void TfrmTwinbaneMain::SetBounds(TWindowKind window, const TBounds& b) {
  switch (window) {
    case TWindowKind::Main: {
      // Bounds given while maximised are those of the normal state: the window
      // leaves the maximised state for the moment of placing.
      const Qt::WindowStates state = windowState();
      // The old state is kept in a local variable, since the maximised bit has to be put back
      // after the geometry is set. A window that was not maximised is simply placed.
      if (state & Qt::WindowMaximized) setWindowState(state & ~Qt::WindowMaximized);
      setGeometry(b.left, b.top, b.width, b.height);
      if (state & Qt::WindowMaximized) setWindowState(state);
      return;
    }
    case TWindowKind::Viewer:
      // Stored for the time before the viewer exists, and passed on at once if it does. Docking is
      // not changed: these are the bounds for the floating state.
      viewer_bounds_ = b;
      if (frm_viewer_ != nullptr) {
        frm_viewer_->SetFloatingBounds({b.left, b.top, b.width, b.height});
      }
      return;
    case TWindowKind::HtmlPreview:
      html_preview_bounds_ = b;
      return;
  }
}

// Takes the preview bounds as they are at the call, so it must run before SetBounds replaces them
// with stored ones. DefaultBounds then returns this copy.
void TfrmTwinbaneMain::RememberHtmlPreviewDefaultBounds() {
  html_preview_default_bounds_ = html_preview_bounds_;
}

void TfrmTwinbaneMain::RememberViewerDefaultBounds() {
  const TBounds main = GetBounds(TWindowKind::Main);
  // Places the viewer near the main window's upper right corner. With the main window at left 100
  // and 1000 wide, the viewer starts at 870 and ends at 1070, 30 short of the right edge at 1100.
  viewer_default_bounds_ = TBounds{main.left + main.width - 230, main.top + 30, 200, 250};
}

TBounds TfrmTwinbaneMain::DefaultBounds(TWindowKind window) {
  switch (window) {
    case TWindowKind::Viewer:
      // Until a default has been remembered, it is worked out from where the main window stands
      // now, by the same rule; afterwards it stays fixed even if the window moves.
      if (!viewer_default_bounds_) {
        const TBounds main = GetBounds(TWindowKind::Main);
        return {main.left + main.width - 230, main.top + 30, 200, 250};
      }
      return *viewer_default_bounds_;
    case TWindowKind::HtmlPreview:
      // Without a remembered default the present bounds are returned, so resetting to the default
      // then leaves the preview where it was.
      return html_preview_default_bounds_.value_or(html_preview_bounds_);
    case TWindowKind::Main:
      return GetBounds(TWindowKind::Main);
  }
  return {};
}

int TfrmTwinbaneMain::MinimumWidth(TWindowKind window) {
  // Before the window is first laid out its minimum is still only its layout's hint.
  return window == TWindowKind::Main ? std::max(minimumWidth(), minimumSizeHint().width()) : 0;
}

// Takes the larger of the set minimum and the layout's hint: 0 and 480 give 480. The other windows
// report 0.
int TfrmTwinbaneMain::MinimumHeight(TWindowKind window) {
  return window == TWindowKind::Main ? std::max(minimumHeight(), minimumSizeHint().height()) : 0;
}

// Gives the right edge of the usable area, not its width: a second screen that starts at 1920 and
// is 1920 wide gives 3840. This suits comparison with window positions, which count from the same
// origin. Without a screen the result is 0.
int TfrmTwinbaneMain::ScreenWidth() {
  const QScreen* s = screen();
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  if (s == nullptr) return 0;
  const QRect r = s->availableGeometry();
  return r.x() + r.width();
}

int TfrmTwinbaneMain::ScreenHeight() {
  const QScreen* s = screen();
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  if (s == nullptr) return 0;
  const QRect r = s->availableGeometry();
  // The lower edge, by the same rule as ScreenWidth: a usable area that starts at 30 below a top
  // panel and is 1050 high gives 1080.
  return r.y() + r.height();
}

// ---- colours -------------------------------------------------------------------------

int32_t TfrmTwinbaneMain::DefaultTextColor() {
  // The grid's font colour is the window text colour of the system: stored as that
  // system colour, it follows the palette (a dark theme) when it is drawn.
  return StoredSystemColor(8);
}

// Passes the stored colours on to the boxes of the settings page and to the list model. It has to
// be called after SetInt has changed colours, which by itself changes nothing on screen.
void TfrmTwinbaneMain::ShowColors() {
  // Must have the order of ColorIndex and one entry for each element of list_colors_, as the loop
  // below uses a single index for both.
  const S ids[] = {S::ColorSelection, S::ColorSorted,      S::ColorBackground, S::ColorCaption,
                   S::ColorText,      S::ColorTextLess100, S::ColorNotFound};
  for (size_t i = 0; i < list_colors_.size(); ++i) {
    if (TColorBox* box = page_other_settings_->ColorBox(ids[i])) box->SetValue(list_colors_[i]);
  }
  // The model takes plain colours; the system ones are looked up in the palette now.
  const QPalette pal = palette();
  TListColors colors;
  colors.selection = ResolveStoredColorRgb(list_colors_[0], pal);
  colors.sorted = ResolveStoredColorRgb(list_colors_[1], pal);
  colors.background = ResolveStoredColorRgb(list_colors_[2], pal);
  colors.caption = ResolveStoredColorRgb(list_colors_[3], pal);
  colors.text = ResolveStoredColorRgb(list_colors_[4], pal);
  colors.text_below_100 = ResolveStoredColorRgb(list_colors_[5], pal);
  colors.not_found = ResolveStoredColorRgb(list_colors_[6], pal);
  // The model now holds fixed colours, so a later change of the palette reaches the list only
  // through another call.
  list_model_->SetColors(colors);
}

// ---- drives, plug-ins, dependent controls ----------------------------------------------

void TfrmTwinbaneMain::ClearDrives() { page_scan_drives_->ClearDrives(); }

bool TfrmTwinbaneMain::DriveKnown(const QString& drive) {
  return page_scan_drives_->DriveKnown(drive);
}

void TfrmTwinbaneMain::RebuildDriveList() { page_scan_drives_->RebuildDriveList(); }

// The plug-ins keep their own values below the key of the settings being saved or
// read. The viewer's list of enabled plug-ins follows every load of the settings, so
// the viewer never works from checks that the stored list no longer holds.

void TfrmTwinbaneMain::SavePluginSettings(const QString& key_path) {
  plugins_->SaveSettingsAll(key_path);
}

void TfrmTwinbaneMain::LoadPluginSettings(const QString& key_path) {
  plugins_->LoadSettingsAll(key_path);
  frm_viewer_plugins_->FillList();
}

void TfrmTwinbaneMain::LoadPluginDefaultSettings() {
  plugins_->LoadDefaultSettingsAll();
  frm_viewer_plugins_->FillList();
}

// Needed after loading: a stored value equal to the present one changes no check box, so its
// handler does not run and the dependent controls may not match.
void TfrmTwinbaneMain::RefreshDependentControls() {
  page_search_settings_->RefreshDependentControls();
  for (const char* name : kDependencyCheckBoxes) {
    if (auto* box = FindControl<QAbstractButton>(this, name)) {
      // Setting the same state again would emit no signal, hence two real changes. A checked box
      // goes off and on again and ends as it began, with its handler having seen the final state
      // last.
      box->setChecked(!box->isChecked());
      box->setChecked(!box->isChecked());
    }
  }
}

// Puts each list back to its top with nothing selected, as after a fresh start. An empty list has
// no first row to go to and is only cleared.
void TfrmTwinbaneMain::ResetCheckListSelections() {
  for (TCheckList list :
       {TCheckList::Drives, TCheckList::IncludedFiles, TCheckList::IncludedFolders,
        TCheckList::ExcludedFiles, TCheckList::ExcludedFolders}) {
    auto* widget = FindControl<QListWidget>(this, CheckListName(list));
    if (widget == nullptr) continue;
    widget->clearSelection();
    if (widget->count() > 0) {
      // Makes the first row current, so that moving by keyboard starts there. This also selects
      // the row, which is why the selection is cleared once more below.
      widget->setCurrentRow(0);
      widget->scrollToTop();
    }
    widget->clearSelection();
  }
}

// ---- settings files ------------------------------------------------------------------

void TfrmTwinbaneMain::BindSettingsCommands() {
  if (auto* item = FindControl<QAction>(this, "mniSaveSettings")) {
    connect(item, &QAction::triggered, this, &TfrmTwinbaneMain::SaveSettingsFile);
  }
  if (auto* item = FindControl<QAction>(this, "mniLoadSettings")) {
    connect(item, &QAction::triggered, this, &TfrmTwinbaneMain::LoadSettingsFile);
  }
  // The other settings page's settings buttons find this window by themselves.
}

// The window passes itself as the target: the store collects the values through the getters above
// and writes them to the file. Failures come back as a result and are shown in message boxes.
void TfrmTwinbaneMain::SaveSettingsFile() {
  const auto chosen = ChooseFile(this, true, Text(tid::kSaveSettingsTitle), SettingsFileFilters(),
                                 QStringLiteral("tws"));
  if (!chosen) return;
  const QString file = WithSettingsExtension(chosen->file);
  ShowFailures(Boxes(), SaveAllSettings(store_, *this, file, false));
}

void TfrmTwinbaneMain::LoadSettingsFile() {
  const auto chosen = ChooseFile(this, false, Text(tid::kLoadSettingsTitle),
                                 SettingsFileFilters(), QStringLiteral("tws"));
  // A cancelled dialog gives no value and nothing happens. The chosen file is not read here but
  // handed to OpenPassedParameter, so changes to how it is opened belong there.
  if (chosen) OpenPassedParameter(chosen->file);
}

}  // namespace twinbane
