/*
 * Builds the page that lists file masks and folders to leave out, and keeps the file controls in
 * step with the check box chbExcludeFiles. The constructor makes two group boxes, each with a
 * list, three buttons and a TPathListButtons object that is given all four and supplies their
 * layout. UpdateControlStates reads the check box and passes the result on; it uses the lists and
 * both TPathListButtons objects, so it may run only once they exist.
 */
#include "app/ui/page_exclusions.h"
#include "app/ui/accessible_names.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/own_controls.h"
#include "app/ui/path_list_widget.h"
#include "i18n/text_ids.h"

namespace twinbane {

TPageExclusions::TPageExclusions(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsExclusions"));

  grbExcludedFiles =
      Named(new QGroupBox(QStringLiteral("Files to exclude"), this), "grbExcludedFiles");
  chbExcludeFiles =
      Named(new TZuCheckBox(QStringLiteral("Exclude theese files:"), grbExcludedFiles),
            "chbExcludeFiles");
  clbExcludedFiles = new TPathListWidget(QStringLiteral("clbExcludedFiles"),
                                         TPathListWidget::TKind::kMasks, grbExcludedFiles);
  btnAddExcludedFile =
      Named(new QPushButton(QStringLiteral("Add..."), grbExcludedFiles), "btnAddExcludedFile");
  btnEditExcludedFile =
      Named(new QPushButton(QStringLiteral("Edit..."), grbExcludedFiles), "btnEditExcludedFile");
  btnRemoveExcludedFile =
      Named(new QPushButton(QStringLiteral("Remove"), grbExcludedFiles), "btnRemoveExcludedFile");
  // The text ids go by position: the add text, its label, the edit text, its label. The list and
  // the buttons must already exist, as their pointers are handed over here.
  files_buttons_ = new TPathListButtons(clbExcludedFiles, btnAddExcludedFile, btnEditExcludedFile,
                                        btnRemoveExcludedFile,
                                        {tid::kAddExcludedFile, tid::kAddExcludedFileLabel,
                                         tid::kEditExcludedFile, tid::kEditExcludedFileLabel});
  auto* files_layout = new QVBoxLayout(grbExcludedFiles);
  files_layout->addWidget(chbExcludeFiles);
  files_layout->addLayout(files_buttons_->MakeLayout(), 1);

  grbExcludedFolders =
      Named(new QGroupBox(QStringLiteral("Folders to exclude"), this), "grbExcludedFolders");
  clbExcludedFolders = new TPathListWidget(QStringLiteral("clbExcludedFolders"),
                                           TPathListWidget::TKind::kFolders, grbExcludedFolders);
  btnAddExcludedFolder =
      Named(new QPushButton(QStringLiteral("Add..."), grbExcludedFolders), "btnAddExcludedFolder");
  btnEditExcludedFolder = Named(new QPushButton(QStringLiteral("Edit..."), grbExcludedFolders),
                                "btnEditExcludedFolder");
  btnRemoveExcludedFolder = Named(new QPushButton(QStringLiteral("Remove"), grbExcludedFolders),
                                  "btnRemoveExcludedFolder");
  folders_buttons_ = new TPathListButtons(
      clbExcludedFolders, btnAddExcludedFolder, btnEditExcludedFolder, btnRemoveExcludedFolder,
      {tid::kAddExcludedFolder, tid::kAddExcludedFolderLabel, tid::kEditExcludedFolder,
       tid::kEditExcludedFolderLabel});
  auto* folders_layout = new QVBoxLayout(grbExcludedFolders);
  folders_layout->addLayout(folders_buttons_->MakeLayout(), 1);

  chbExcludeFiles->setToolTip(QStringLiteral("Leave out files that match the checked masks below"));
  clbExcludedFiles->setToolTip(
      QStringLiteral("File name masks such as *.tmp or photo?.jpg. Right-click for more commands"));
  clbExcludedFolders->setToolTip(
      QStringLiteral("Folders; only checked entries are used. Right-click for more commands"));
  // A list has no caption of its own, so it is named after its group box, which must be built
  // first.
  NameAfter(clbExcludedFiles, grbExcludedFiles);
  NameAfter(clbExcludedFolders, grbExcludedFolders);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grbExcludedFiles, 1);
  layout->addWidget(grbExcludedFolders, 1);
  // Run once here so that the first display is already right, before the first timed call.
  UpdateControlStates();
}

void TPageExclusions::UpdateControlStates() {
  const bool exclude_files = chbExcludeFiles->isChecked();
  // Unchecked, the masks stay in the list and are only greyed. The folder group has no such
  // switch, so its list is never disabled here.
  clbExcludedFiles->setEnabled(exclude_files);
  btnAddExcludedFile->setEnabled(exclude_files);
  // Edit and Remove are not set on this page: they are left to the objects that were given them.
  files_buttons_->UpdateStates();
  folders_buttons_->UpdateStates();
  // A scroll area paints its rows on the viewport, so update() on the list itself would not redraw
  // them. The call only queues a paint, which keeps the frequent calls cheap.
  clbExcludedFiles->viewport()->update();
  clbExcludedFolders->viewport()->update();
}

}  // namespace twinbane
