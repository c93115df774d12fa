/*
 * Shows the outcome of a finished command in a modal window: an icon, a summary and optional
 * details that can be copied. The constructor builds the widgets without captions, and SetOutcome
 * fills in all texts, the icon and the accessible names on every call, so one window can be reused
 * and takes up the current language. ShowOutcome fills it the same way, then fits the size and
 * blocks until the window is closed.
 */
#include "app/ui/outcome_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/accessible_names.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {

namespace {

constexpr int kOkText = 90;

}  // namespace

TfrmOutcome::TfrmOutcome(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmOutcome"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(true);

  lblIcon_ = new QLabel(this);
  lblIcon_->setObjectName(QStringLiteral("lblIcon"));
  lblSummary_ = new QLabel(this);
  lblSummary_->setObjectName(QStringLiteral("lblSummary"));
  lblSummary_->setWordWrap(true);
  lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblSummary_->setTextFormat(Qt::PlainText);

  memOutcome_ = new QPlainTextEdit(this);
  memOutcome_->setObjectName(QStringLiteral("memOutcome"));
  memOutcome_->setReadOnly(true);
  memOutcome_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Room for a path and its reason on one line, and a dozen lines.
  const QFontMetrics metrics(memOutcome_->font());
  // Measured in the font of the details field, so the room grows with larger fonts.
  memOutcome_->setMinimumSize(metrics.averageCharWidth() * 80, metrics.lineSpacing() * 12);

  auto* buttons = new QDialogButtonBox(this);
  // The action role keeps the window open after copying, as only the accept role triggers the
  // connection to accept below. The caption stays empty until SetOutcome sets it.
  btnCopy_ = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  btnCopy_->setObjectName(QStringLiteral("btnCopy"));
  btnOk_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Copies the summary and the full details, whatever part of them is selected.
  connect(btnCopy_, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(lblSummary_->text() + QLatin1Char('\n') +
                                       memOutcome_->toPlainText());
  });

  auto* top = new QHBoxLayout;
  top->addWidget(lblIcon_, 0, Qt::AlignTop);
  top->addWidget(lblSummary_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(memOutcome_, 1);
  layout->addWidget(buttons);
}

void TfrmOutcome::SetOutcome(const QString& caption, const QString& summary, const QString& details,
                             bool warning) {
  setWindowTitle(caption);
  const QStyle::StandardPixmap icon =
      warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
  const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  lblIcon_->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(extent, extent));
  QString text = summary;
  // Line ends are reduced to plain line feeds before the text goes into the label.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lblSummary_->setText(text);
  memOutcome_->setPlainText(details);
  // Without details both the field and the copy button go. Setting the visibility either way
  // brings them back when the window is filled again.
  memOutcome_->setVisible(!details.isEmpty());
  btnCopy_->setVisible(!details.isEmpty());
  btnCopy_->setText(Text(tid::kCopyToClipboard));
  btnOk_->setText(Text(kOkText));
  // Buttons carry their captions as names; the text and the summary are named after
  // the window, whose title says what the outcome is of.
  lblIcon_->setAccessibleName(caption);
  lblSummary_->setAccessibleName(NameFromCaption(caption));
  memOutcome_->setAccessibleName(NameFromCaption(caption) + QStringLiteral(": ") +
                                 Text(tid::kOutcomeCaption));
  // Both button names are derived from the captions, so they have to be set after the captions
  // above.
  btnCopy_->setAccessibleName(NameFromCaption(btnCopy_->text()));
  btnOk_->setAccessibleName(NameFromCaption(btnOk_->text()));
}

void TfrmOutcome::ShowOutcome(const QString& caption, const QString& summary,
                              const QString& details, bool warning) {
  SetOutcome(caption, summary, details, warning);
  // Has to follow the filling, since the summary's length and the hidden or shown details change
  // the size needed.
  adjustSize();
  exec();
}

}  // namespace twinbane
