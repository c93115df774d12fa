#pragma once

#include <QWidget>

#include "list/file_operations.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace twinbane {

class TZuCheckBox;

// How files are removed and what is confirmed first.
class TPageRemoval : public QWidget {
  Q_OBJECT
 public:
  explicit TPageRemoval(QWidget* parent = nullptr);

  // The item index of the radio group rdgRemoval (its buttons are "rdgRemovalItem0"
  // and "rdgRemovalItem1"): 0 move to the trash, 1 delete permanently.
  int RemovalIndex() const;
  void SetRemovalIndex(int index);

  // The page's options for the file operations; delete_after_copy comes from
  // chbDeleteAfterCopy on the "other settings" page when the window holds it.
  TRemovalOptions Options() const;

 private:
  QGroupBox* rdgRemoval = nullptr;
  QButtonGroup* removal_group_ = nullptr;
  QGroupBox* grbRemoval = nullptr;
  TZuCheckBox* chbConfirmRemoval = nullptr;
  TZuCheckBox* chbConfirmRemovalRO = nullptr;
  TZuCheckBox* chbConfirmFoldersRemoval = nullptr;
  TZuCheckBox* chbConfirmContainingFiles = nullptr;
  QGroupBox* grbFolderRemoval = nullptr;
  TZuCheckBox* chbDeleteFolders = nullptr;
  TZuCheckBox* chbDeleteFoldersWHSFiles = nullptr;
  QGroupBox* grbDeleteSelected = nullptr;
  TZuCheckBox* chbRemoveMissingFilesBeforeDeleteSelected = nullptr;
};

}  // namespace twinbane
