#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace twinbane {

// The outcome of a command over files: a summary line, then one line per file (what
// was skipped or failed and why first, then what was done), in a text the user can
// select and copy, with a button that copies all of it. One window at the end of a
// command instead of a box per file.
class TfrmOutcome : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOutcome(QWidget* parent = nullptr);

  // Fills the window in the current language and shows it modally.
  void ShowOutcome(const QString& caption, const QString& summary, const QString& details,
                   bool warning);
  // Fills it without showing it (tests and screenshots).
  void SetOutcome(const QString& caption, const QString& summary, const QString& details,
                  bool warning);

  QPlainTextEdit* Details() const { return memOutcome_; }
  QPushButton* CopyButton() const { return btnCopy_; }

 private:
  QLabel* lblIcon_ = nullptr;
  QLabel* lblSummary_ = nullptr;
  QPlainTextEdit* memOutcome_ = nullptr;
  QPushButton* btnCopy_ = nullptr;
  QPushButton* btnOk_ = nullptr;
};

}  // namespace twinbane
