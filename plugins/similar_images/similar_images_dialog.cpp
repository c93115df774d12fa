/*
 * Asks for the similarity limit in a modal dialog that is built on the stack for each call and
 * destroyed when the call returns. Its captions come from one of two constant tables picked by
 * locale. The spin box holds the only value that leaves the dialog, and nothing is stored here:
 * keeping the returned number is up to the caller.
 */
#include "similar_images_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace twinbane::similar_images {

namespace {

// The texts are UTF-8 and go through QString::fromUtf8 where they are used. A new field needs a
// text in both tables, because aggregate initialization leaves a missing last one null without an
// error.
struct TCaptions {
  const char* title;
  const char* explanation;
  const char* distance;
  const char* ok;
  const char* cancel;
};

constexpr TCaptions kEnglish{
    "Similar images",
    "Two pictures are similar when their perceptual hashes differ in at most this many "
    "of 64 bits. 0 finds only pictures that look the same; larger values also find "
    "edited pictures, and more pictures that merely look alike.",
    "Most &different bits:", "OK", "Cancel"};

constexpr TCaptions kRussian{
    "Похожие изображения",
    "Два изображения считаются похожими, если их перцептивные хэши различаются не более "
    "чем в стольких битах из 64. При 0 находятся только одинаково выглядящие изображения; "
    "большие значения находят и изменённые изображения, и больше просто похожих.",
    "Наибольшее число &различных битов:", "ОК", "Отмена"};

}  // namespace

int AskMaxDistance(int value, QWidget* parent) {
  const TCaptions& texts = QLocale().language() == QLocale::Russian ? kRussian : kEnglish;
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("frmSimilarImages"));
  dialog.setWindowTitle(QString::fromUtf8(texts.title));

  auto* explanation = new QLabel(QString::fromUtf8(texts.explanation), &dialog);
  explanation->setObjectName(QStringLiteral("lblExplanation"));
  explanation->setWordWrap(true);

  auto* distance = new QSpinBox(&dialog);
  distance->setObjectName(QStringLiteral("speMaxDistance"));
  distance->setRange(kMaxDistanceLowest, kMaxDistanceHighest);
  // The spin box pulls a value outside its range to the nearer end: 40 would show as 32.
  distance->setValue(value);
  auto* distance_label = new QLabel(QString::fromUtf8(texts.distance), &dialog);
  distance_label->setBuddy(distance);
  distance->setAccessibleName(distance_label->text().remove(QLatin1Char('&')));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
  // A standard button without a text of its own takes Qt's caption, which may be in another
  // language than the table chosen above.
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(texts.ok));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(texts.cancel));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(distance_label, distance);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(explanation);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The explanation wraps at a readable width that grows with the font.
  explanation->setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 50);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Escape and the window's close button also end as rejected. -1 lies below kMaxDistanceLowest,
  // so it can't be mistaken for a chosen 0.
  if (dialog.exec() != QDialog::Accepted) return -1;
  return distance->value();
}

}  // namespace twinbane::similar_images
