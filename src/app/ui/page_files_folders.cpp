/*
 * Builds the page that chooses which files and folders a scan covers, and shows only the controls
 * that the chosen radio buttons need. The constructor also creates the shared toggle menu and two
 * entry dialogs as children of the page, then fills one group box for masks and one for folders.
 * UpdateControlStates derives the visibility of each list, its buttons and the extra folder check
 * box from the radio buttons alone, so nothing has to be stored between calls. It needs all
 * controls and both TPathListButtons objects in place.
 */
#include "app/ui/page_files_folders.h"
#include "app/ui/accessible_names.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/edit_list_dialog.h"
#include "app/ui/exclude_dialog.h"
#include "app/ui/own_controls.h"
#include "app/ui/path_list_widget.h"
#include "i18n/text_ids.h"

namespace twinbane {

TPageFilesFolders::TPageFilesFolders(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsFilesFolders"));
  // The window's shared check pop-up menu and entry dialogs live here, made once at
  // start-up, so that a language reaches them before they are first used.
  new TToggleMenu(this);
  // No pointer to the menu or the dialogs is kept in this class: as children of the page they are
  // found through the object tree and deleted with it.
  new TfrmEditList(this);
  new TfrmExclude(this);

  grbIncludedFiles =
      Named(new QGroupBox(QStringLiteral("Files to include"), this), "grbIncludedFiles");
  rdbAllIncludedFiles =
      Named(new QRadioButton(QStringLiteral("All files"), grbIncludedFiles), "rdbAllIncludedFiles");
  rdbIncludedFilesNamed =
      Named(new QRadioButton(QStringLiteral("Files named..."), grbIncludedFiles),
            "rdbIncludedFilesNamed");
  clbIncludedFiles = new TPathListWidget(QStringLiteral("clbIncludedFiles"),
                                         TPathListWidget::TKind::kMasks, grbIncludedFiles);
  btnAddIncludedFile =
      Named(new QPushButton(QStringLiteral("Add..."), grbIncludedFiles), "btnAddIncludedFile");
  btnEditIncludedFile =
      Named(new QPushButton(QStringLiteral("Edit..."), grbIncludedFiles), "btnEditIncludedFile");
  btnRemoveIncludedFile =
      Named(new QPushButton(QStringLiteral("Remove"), grbIncludedFiles), "btnRemoveIncludedFile");
  // Radio buttons with the same parent exclude each other, so checking one here is enough. Without
  // a checked button, UpdateControlStates would take the files as named and show the list.
  rdbAllIncludedFiles->setChecked(true);
  files_buttons_ = new TPathListButtons(clbIncludedFiles, btnAddIncludedFile, btnEditIncludedFile,
                                        btnRemoveIncludedFile,
                                        {tid::kAddIncludedFile, tid::kAddIncludedFileLabel,
                                         tid::kEditIncludedFile, tid::kEditIncludedFileLabel});
  auto* files_layout = new QVBoxLayout(grbIncludedFiles);
  files_layout->addWidget(rdbAllIncludedFiles);
  files_layout->addWidget(rdbIncludedFilesNamed);
  files_layout->addLayout(files_buttons_->MakeLayout(), 1);

  grbIncludedFolders =
      Named(new QGroupBox(QStringLiteral("Folders to include"), this), "grbIncludedFolders");
  rdbAllIncludedFolders = Named(new QRadioButton(QStringLiteral("All folders"), grbIncludedFolders),
                                "rdbAllIncludedFolders");
  rdbIncludedAlsoFoldersNamed =
      Named(new QRadioButton(QStringLiteral("Also folders named..."), grbIncludedFolders),
            "rdbIncludedAlsoFoldersNamed");
  rdbIncludedOnlyFoldersNamed =
      Named(new QRadioButton(QStringLiteral("Only folders named..."), grbIncludedFolders),
            "rdbIncludedOnlyFoldersNamed");
  chbIncludedFoldersUnchecked =
      Named(new TZuCheckBox(QStringLiteral("Include theese folders even if the drive is unchecked"),
                            grbIncludedFolders),
            "chbIncludedFoldersUnchecked");
  clbIncludedFolders = new TPathListWidget(QStringLiteral("clbIncludedFolders"),
                                           TPathListWidget::TKind::kFolders, grbIncludedFolders);
  btnAddIncludedFolder =
      Named(new QPushButton(QStringLiteral("Add..."), grbIncludedFolders), "btnAddIncludedFolder");
  btnEditIncludedFolder = Named(new QPushButton(QStringLiteral("Edit..."), grbIncludedFolders),
                                "btnEditIncludedFolder");
  btnRemoveIncludedFolder = Named(new QPushButton(QStringLiteral("Remove"), grbIncludedFolders),
                                  "btnRemoveIncludedFolder");
  // The three folder buttons form their own exclusive set, because their parent is the other group
  // box; the choice of files does not affect them.
  rdbAllIncludedFolders->setChecked(true);
  folders_buttons_ = new TPathListButtons(
      clbIncludedFolders, btnAddIncludedFolder, btnEditIncludedFolder, btnRemoveIncludedFolder,
      {tid::kAddIncludedFolder, tid::kAddIncludedFolderLabel, tid::kEditIncludedFolder,
       tid::kEditIncludedFolderLabel});
  auto* folders_layout = new QVBoxLayout(grbIncludedFolders);
  folders_layout->addWidget(rdbAllIncludedFolders);
  folders_layout->addWidget(rdbIncludedAlsoFoldersNamed);
  folders_layout->addWidget(rdbIncludedOnlyFoldersNamed);
  folders_layout->addWidget(chbIncludedFoldersUnchecked);
  // Only the list row gets a stretch factor, so extra height goes to the list and not to the radio
  // buttons above it.
  folders_layout->addLayout(folders_buttons_->MakeLayout(), 1);

  rdbAllIncludedFiles->setToolTip(QStringLiteral("Search files of any name"));
  rdbIncludedFilesNamed->setToolTip(
      QStringLiteral("Search only files that match the masks in the list below"));
  rdbAllIncludedFolders->setToolTip(QStringLiteral("Search the checked drives only"));
  rdbIncludedAlsoFoldersNamed->setToolTip(
      QStringLiteral("Search the checked drives and, besides them, the checked folders below"));
  rdbIncludedOnlyFoldersNamed->setToolTip(
      QStringLiteral("Search only the checked folders below that lie on checked drives"));
  chbIncludedFoldersUnchecked->setToolTip(
      QStringLiteral("Scan the checked folders even when the drive they are on is not checked"));
  clbIncludedFiles->setToolTip(
      QStringLiteral("File name masks such as *.tmp or photo?.jpg. Right-click for more commands"));
  clbIncludedFolders->setToolTip(
      QStringLiteral("Folders; only checked entries are used. Right-click for more commands"));
  // The group title serves as the name of the list, which has no caption of its own.
  NameAfter(clbIncludedFiles, grbIncludedFiles);
  NameAfter(clbIncludedFolders, grbIncludedFolders);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grbIncludedFiles, 1);
  layout->addWidget(grbIncludedFolders, 1);
  // Hides the lists at once, as both groups start with their "All" button checked.
  UpdateControlStates();
}

void TPageFilesFolders::UpdateControlStates() {
  // Tested as "not all" rather than by the other button, in the same way as for the folders below,
  // where two buttons lead to the same result.
  const bool files_named = !rdbAllIncludedFiles->isChecked();
  // The casts are needed because a braced list in a range-based for must have a single element
  // type, and the list and the buttons are of different classes. Setting an unchanged visibility
  // again returns early in Qt, so repeating this on each call does no harm.
  for (QWidget* w :
       {static_cast<QWidget*>(clbIncludedFiles), static_cast<QWidget*>(btnAddIncludedFile),
        static_cast<QWidget*>(btnEditIncludedFile), static_cast<QWidget*>(btnRemoveIncludedFile)}) {
    w->setVisible(files_named);
  }
  // True for both "Also folders named..." and "Only folders named...", since each of them uses the
  // folder list.
  const bool folders_named = !rdbAllIncludedFolders->isChecked();
  for (QWidget* w :
       {static_cast<QWidget*>(clbIncludedFolders), static_cast<QWidget*>(btnAddIncludedFolder),
        static_cast<QWidget*>(btnEditIncludedFolder),
        static_cast<QWidget*>(btnRemoveIncludedFolder)}) {
    w->setVisible(folders_named);
  }
  // The option matters only when the search is limited to named folders on checked drives. With
  // "All folders" list and box are both hidden, with "Also" only the list shows, with "Only" both
  // show. Its check mark survives while it is hidden, so code that reads it must look at the radio
  // button too.
  chbIncludedFoldersUnchecked->setVisible(rdbIncludedOnlyFoldersNamed->isChecked());
  // Visibility is settled above; the further state of the buttons is left to these objects.
  files_buttons_->UpdateStates();
  folders_buttons_->UpdateStates();
  clbIncludedFiles->viewport()->update();
  clbIncludedFolders->viewport()->update();
}

}  // namespace twinbane
