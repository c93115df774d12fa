#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

namespace twinbane {

// The rename dialog: one edit box holding a file's name, OK and Cancel. Made once and
// reused; the caller checks the name it returns.
class TfrmRename : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmRename(QWidget* parent = nullptr);

  // Opens modally with the name (trimmed) in the edit box, which has the focus; the
  // text of the box when OK ends the dialog, nothing when it is cancelled or closed.
  std::optional<QString> AskRename(const QString& name);

  QLineEdit* Edit() const { return edtRename_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edtRename_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace twinbane
