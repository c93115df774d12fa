/*
 * Builds a settings page of four group boxes and turns the state of its controls into a
 * TRemovalOptions. The controls themselves hold the settings: no second copy is kept, so Options()
 * reads them afresh at each call. The constructor creates the boxes with their starting values,
 * stacks them, and only then connects the two pairs in which one option enables another. One value
 * comes from outside the page, from a check box looked up by name in the surrounding window.
 */
#include "app/ui/page_removal.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"

namespace twinbane {

namespace {

// The parent given here owns the box. The caption is decoded as UTF-8, the object name as Latin-1,
// so names must stay within that range.
TZuCheckBox* NewCheckBox(const char* name, const char* caption, bool checked, QWidget* parent) {
  auto* box = new TZuCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

// A dependent option sits below and to the right of the option it depends on.
QLayout* Indented(QWidget* widget) {
  // The indent is the width of the check indicator plus the space before its caption. With 13 and
  // 6 pixels the widget moves 19 pixels right, so its own indicator starts where the caption above
  // it starts. The row has no parent yet; the addLayout call that receives it takes ownership.
  auto* row = new QHBoxLayout;
  row->addSpacing(widget->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                  widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
  row->addWidget(widget);
  return row;
}

}  // namespace

TPageRemoval::TPageRemoval(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsRemoval"));

  rdgRemoval = new QGroupBox(QStringLiteral("When removing files..."), this);
  rdgRemoval->setObjectName(QStringLiteral("rdgRemoval"));
  // A button group is exclusive by default, so checking one radio button unchecks the other.
  removal_group_ = new QButtonGroup(rdgRemoval);
  auto* removal_layout = new QVBoxLayout(rdgRemoval);
  const char* removal_items[] = {"Move files to recycle bin", "Permanently delete files"};
  for (int i = 0; i < 2; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(removal_items[i]), rdgRemoval);
    item->setObjectName(QStringLiteral("rdgRemovalItem%1").arg(i));
    // The explicit id makes the button's id equal to its item index. Without it the group would
    // hand out negative ids and RemovalIndex() would no longer return 0 or 1.
    removal_group_->addButton(item, i);
    removal_layout->addWidget(item);
  }
  // Has to follow the loop, because the buttons are found by id. It also ensures that an item is
  // checked from the start, so RemovalIndex() does not begin at -1.
  SetRemovalIndex(0);

  grbRemoval = new QGroupBox(QStringLiteral("Confirmations"), this);
  grbRemoval->setObjectName(QStringLiteral("grbRemoval"));
  chbConfirmRemovalRO = NewCheckBox("chbConfirmRemovalRO",
                                    "Confirm before removing read-only files", true, grbRemoval);
  chbConfirmRemoval =
      NewCheckBox("chbConfirmRemoval", "Confirm before removing files", true, grbRemoval);
  chbConfirmFoldersRemoval =
      NewCheckBox("chbConfirmFoldersRemoval", "confirm before removing folders", true, grbRemoval);
  chbConfirmContainingFiles =
      NewCheckBox("chbConfirmContainingFiles", "only if folder contains files", true, grbRemoval);
  auto* confirm_layout = new QVBoxLayout(grbRemoval);
  confirm_layout->addWidget(chbConfirmRemovalRO);
  confirm_layout->addWidget(chbConfirmRemoval);
  confirm_layout->addWidget(chbConfirmFoldersRemoval);
  confirm_layout->addLayout(Indented(chbConfirmContainingFiles));

  grbFolderRemoval = new QGroupBox(QStringLiteral("Folders"), this);
  grbFolderRemoval->setObjectName(QStringLiteral("grbFolderRemoval"));
  chbDeleteFolders = NewCheckBox("chbDeleteFolders", "delete folders", true, grbFolderRemoval);
  chbDeleteFoldersWHSFiles =
      NewCheckBox("chbDeleteFoldersWHSFiles", "delete folders with hidden system files", false,
                  grbFolderRemoval);
  chbDeleteFolders->setToolTip(
      QStringLiteral("Remove a folder when the last file in it has been deleted"));
  chbDeleteFoldersWHSFiles->setToolTip(
      QStringLiteral("Also remove a folder when only hidden system files are left in it"));
  auto* folder_layout = new QVBoxLayout(grbFolderRemoval);
  folder_layout->addWidget(chbDeleteFolders);
  folder_layout->addLayout(Indented(chbDeleteFoldersWHSFiles));

  grbDeleteSelected = new QGroupBox(QStringLiteral("Delete checked files"), this);
  grbDeleteSelected->setObjectName(QStringLiteral("grbDeleteSelected"));
  chbRemoveMissingFilesBeforeDeleteSelected =
      NewCheckBox("chbRemoveMissingFilesBeforeDeleteSelected",
                  "remove missing files before autodeletion", true, grbDeleteSelected);
  auto* selected_layout = new QVBoxLayout(grbDeleteSelected);
  selected_layout->addWidget(chbRemoveMissingFilesBeforeDeleteSelected);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rdgRemoval);
  layout->addWidget(grbRemoval);
  layout->addWidget(grbFolderRemoval);
  layout->addWidget(grbDeleteSelected);
  layout->addStretch(1);

  // Each option enables the one under it; as own check boxes they also follow when
  // the program sets them (settings loaded, defaults restored).
  connect(chbConfirmFoldersRemoval, &TZuCheckBox::Click, this,
          [this] { chbConfirmContainingFiles->setEnabled(chbConfirmFoldersRemoval->isChecked()); });
  // Both controlling boxes start checked and their dependents start enabled, so no first update is
  // needed here. Disabling a box leaves its check mark as it was.
  connect(chbDeleteFolders, &TZuCheckBox::Click, this,
          [this] { chbDeleteFoldersWHSFiles->setEnabled(chbDeleteFolders->isChecked()); });
}

int TPageRemoval::RemovalIndex() const { return removal_group_->checkedId(); }

void TPageRemoval::SetRemovalIndex(int index) {
  // An index without a button, such as 2 or -1, gives null here and leaves the present choice
  // standing.
  if (QAbstractButton* item = removal_group_->button(index)) item->setChecked(true);
}

// Copies the check marks as they are, without regard to whether a box is enabled. With
// delete_folders off, delete_folders_whs_files can therefore still be true, and the same holds for
// the folder confirmation pair.
TRemovalOptions TPageRemoval::Options() const {
  TRemovalOptions options;
  options.removal_mode = RemovalIndex();
  options.confirm_removal_ro = chbConfirmRemovalRO->isChecked();
  options.confirm_removal = chbConfirmRemoval->isChecked();
  options.confirm_folders_removal = chbConfirmFoldersRemoval->isChecked();
  options.confirm_containing_files = chbConfirmContainingFiles->isChecked();
  options.delete_folders = chbDeleteFolders->isChecked();
  options.delete_folders_whs_files = chbDeleteFoldersWHSFiles->isChecked();
  options.remove_missing_files_before_delete_selected =
      chbRemoveMissingFilesBeforeDeleteSelected->isChecked();
  // window() is the top-level widget around the page, or the page itself when it has no parent. If
  // the box isn't found there, delete_after_copy keeps the value a new TRemovalOptions has.
  if (auto* copy = FindControl<QCheckBox>(window(), "chbDeleteAfterCopy"))
    options.delete_after_copy = copy->isChecked();
  return options;
}


}  // namespace twinbane
