#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace twinbane {

class TPathListButtons;
class TPathListWidget;
class TZuCheckBox;

// The files and folders to scan: the name masks and the folder list.
class TPageFilesFolders : public QWidget {
  Q_OBJECT
 public:
  explicit TPageFilesFolders(QWidget* parent = nullptr);

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

  QGroupBox* grbIncludedFiles = nullptr;
  QRadioButton* rdbAllIncludedFiles = nullptr;
  QRadioButton* rdbIncludedFilesNamed = nullptr;
  TPathListWidget* clbIncludedFiles = nullptr;
  QPushButton* btnAddIncludedFile = nullptr;
  QPushButton* btnEditIncludedFile = nullptr;
  QPushButton* btnRemoveIncludedFile = nullptr;

  QGroupBox* grbIncludedFolders = nullptr;
  QRadioButton* rdbAllIncludedFolders = nullptr;
  QRadioButton* rdbIncludedAlsoFoldersNamed = nullptr;
  QRadioButton* rdbIncludedOnlyFoldersNamed = nullptr;
  TZuCheckBox* chbIncludedFoldersUnchecked = nullptr;
  TPathListWidget* clbIncludedFolders = nullptr;
  QPushButton* btnAddIncludedFolder = nullptr;
  QPushButton* btnEditIncludedFolder = nullptr;
  QPushButton* btnRemoveIncludedFolder = nullptr;

 private:
  TPathListButtons* files_buttons_ = nullptr;
  TPathListButtons* folders_buttons_ = nullptr;
};

}  // namespace twinbane
