#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;

namespace twinbane {

class TPathListButtons;
class TPathListWidget;
class TZuCheckBox;

// The files and folders never scanned.
class TPageExclusions : public QWidget {
  Q_OBJECT
 public:
  explicit TPageExclusions(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

  QGroupBox* grbExcludedFiles = nullptr;
  TZuCheckBox* chbExcludeFiles = nullptr;
  TPathListWidget* clbExcludedFiles = nullptr;
  QPushButton* btnAddExcludedFile = nullptr;
  QPushButton* btnEditExcludedFile = nullptr;
  QPushButton* btnRemoveExcludedFile = nullptr;

  QGroupBox* grbExcludedFolders = nullptr;
  TPathListWidget* clbExcludedFolders = nullptr;
  QPushButton* btnAddExcludedFolder = nullptr;
  QPushButton* btnEditExcludedFolder = nullptr;
  QPushButton* btnRemoveExcludedFolder = nullptr;

 private:
  TPathListButtons* files_buttons_ = nullptr;
  TPathListButtons* folders_buttons_ = nullptr;
};

}  // namespace twinbane
