#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace twinbane {

class TZuCheckBox;

// The exclusion question: exclude a folder or a file type from the current list (and
// from future scans), or type a path mask with a history of earlier ones. Each mode
// returns the modal result (6 yes, 7 no, 2 for an empty mask); the caller then reads
// Text() and the two check boxes.
class TfrmExclude : public QDialog {
  Q_OBJECT
 public:
  enum class TMode { kExcludeFolder, kExcludeFileType, kMask };

  explicit TfrmExclude(QWidget* parent = nullptr);

  int AskExcludeFolder(const QString& folder);
  int AskExcludeFileType(const QString& mask);
  int AskMask(const QString& text);

  // What AskXxx does before its modal loop.
  void Prepare(TMode mode, const QString& text);

  // The text of the combo box.
  QString Text() const;

  // The path masks typed before, newest first (stored with the settings).
  const QStringList& History() const { return history_; }
  void SetHistory(const QStringList& history);

  void reject() override;

  QLabel* lblExclude = nullptr;
  QComboBox* cbxExclude = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnMask = nullptr;
  TZuCheckBox* chbSubfolders = nullptr;
  TZuCheckBox* chbExcludeFromFuture = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void TidyText();
  void YesClick();
  void SetText(const QString& text);

  TMode mode_ = TMode::kMask;
  QStringList history_;
};

// The window's exclusion question ("frmExclude" below anchor's window); made there when
// the window has none yet.
TfrmExclude* ExcludeDialogOf(QWidget* anchor);

}  // namespace twinbane
