#include "app/ui/rename_dialog.h"
#include "app/ui/accessible_names.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace twinbane {

TfrmRename::TfrmRename(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmRename"));
  setWindowTitle(QStringLiteral("Rename file"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(true);

  edtRename_ = new QLineEdit(this);
  edtRename_->setObjectName(QStringLiteral("edtRename"));
  // Room for a usual file name without scrolling: about fifty average characters.
  edtRename_->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 50);

  auto* buttons = new QDialogButtonBox(this);
  btnOk_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnCancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  btnOk_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edtRename_);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<QString> TfrmRename::AskRename(const QString& name) {
  // The box is named after the window, whose title follows the language.
  NameAfter(edtRename_, this);
  edtRename_->setText(name.trimmed());
  edtRename_->selectAll();
  if (exec() != QDialog::Accepted) return std::nullopt;
  return edtRename_->text();
}

void TfrmRename::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The name is what the dialog is for: it has the focus every time it opens.
  edtRename_->setFocus(Qt::OtherFocusReason);
}

}  // namespace twinbane
