#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace twinbane {

class TZuCheckBox;

// The small dialog through which the user types or edits one entry of a path list: a
// mask, or a folder with the choice whether its subfolders belong to it.
class TfrmEditList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmEditList(QWidget* parent = nullptr);

  // Asks for a value; caption and label are text numbers. Returns true when the user
  // confirmed a value that is not blank; result receives it. A folder value carries
  // "|NoSubfolders" when "with subfolders" was unchecked.
  bool EditListEntry(int caption, int label, QString* result, bool is_add, bool is_folder,
                     const QString& initial);

  // The two halves of EditListEntry around the modal loop.
  void Prepare(int caption, int label, bool is_add, bool is_folder, const QString& initial);
  bool Confirmed(int modal_result, QString* result) const;

  // Asks for a folder (title, starting folder); empty when the user cancels.
  using TFolderBrowser = std::function<QString(QWidget*, const QString&, const QString&)>;
  void SetFolderBrowser(TFolderBrowser browser) { browse_folder_ = std::move(browser); }

  void reject() override;

  QLabel* lblCaption = nullptr;
  QLineEdit* edtValue = nullptr;
  QPushButton* btnBrowse = nullptr;
  TZuCheckBox* chbSubfolders = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BrowseClick();
  void OkClick();

  TFolderBrowser browse_folder_;
};

// The window's list entry dialog ("frmEditList" below anchor's window); made there when
// the window has none yet.
TfrmEditList* EditListDialogOf(QWidget* anchor);

}  // namespace twinbane
