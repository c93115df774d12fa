#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace twinbane {

// frmAbout: the program's picture, name and version with its build, the licence, and
// the links to the product web site and the contact mail (opened by the desktop).
class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  QLabel* imgProgram = nullptr;
  QLabel* lblProgramName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblLicence = nullptr;
  QLabel* lblAllRightsReserved = nullptr;
  QLabel* lblHomePage = nullptr;
  QLabel* lblMail = nullptr;
  QPushButton* btnOk = nullptr;

  // The texts that are built from language texts (the licence line); called when
  // the window is made and each time it opens.
  void ApplyTexts();
};

}  // namespace twinbane
