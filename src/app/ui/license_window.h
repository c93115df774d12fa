#pragma once

#include <QDialog>

#include "settings/tips.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace twinbane {

// frmLicense: the viewer of the program's documents (version history, licence, known
// bugs), one at a time, with the English and the Russian text on two tabs.
class TfrmLicense : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmLicense(QWidget* parent = nullptr);

  QTabWidget* pgcLicense = nullptr;
  QWidget* tbsLicenseEng = nullptr;
  QWidget* tbsLicenseRus = nullptr;
  QPlainTextEdit* memLicenseEng = nullptr;
  QPlainTextEdit* memLicenseRus = nullptr;
  QPushButton* btnClose = nullptr;

  // Shows a document under caption, on the tab of the language named (the Russian tab
  // for "Russian", else the English one).
  void ShowDocument(const QString& caption, const TDocumentPages& pages,
                    const QString& language_name);
};

}  // namespace twinbane
