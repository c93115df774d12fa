/*
 * Runs a modal dialog whose two drop-down lists edit the selections held in a TLanguageChoice.
 * FillLists has the choice gather its entries and indexes, then copies them into the lists;
 * CommitChoice takes the indexes back and commits them to the string table. The constructor leaves
 * both lists empty, so FillLists has to run before the dialog is shown. Choice and table are held
 * by reference and must outlive the dialog.
 */
#include "app/ui/languages_dialog.h"
#include "app/ui/accessible_names.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace twinbane {
namespace {

QComboBox* ListIn(QGroupBox* box, const char* name) {
  auto* list = new QComboBox(box);
  list->setObjectName(QString::fromLatin1(name));
  NameAfter(list, box);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(list);
  return list;
}

// Adding entries to an emptied combo box selects the first one by itself, so the index is set
// last. An index of -1 leaves nothing selected.
void Show(QComboBox* list, const QStringList& entries, int selected) {
  list->clear();
  list->addItems(entries);
  list->setCurrentIndex(selected);
}

}  // namespace

TfrmLanguages::TfrmLanguages(TLanguageChoice& choice, TStringTable& table, const QString& help_root,
                             const QStringList& tip_folders, QWidget* parent)
    : QDialog(parent),
      choice_(choice),
      table_(table),
      help_root_(help_root),
      tip_folders_(tip_folders) {
  setObjectName(QStringLiteral("frmLanguages"));
  setWindowTitle(QStringLiteral("Help and tips language"));
  setModal(true);

  gbxHelp = new QGroupBox(QStringLiteral("Help pages"), this);
  gbxHelp->setObjectName(QStringLiteral("gbxHelp"));
  cbxHelp = ListIn(gbxHelp, "cbxHelp");
  gbxTips = new QGroupBox(QStringLiteral("Tips"), this);
  gbxTips->setObjectName(QStringLiteral("gbxTips"));
  cbxTips = ListIn(gbxTips, "cbxTips");

  // The one button both confirms and cancels: every way out keeps the lists' choice.
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbxHelp);
  layout->addWidget(gbxTips);
  layout->addStretch();
  layout->addLayout(buttons);
}

void TfrmLanguages::FillLists() {
  choice_.Fill(table_, help_root_, tip_folders_);
  Show(cbxHelp, choice_.HelpEntries, choice_.HelpIndex);
  Show(cbxTips, choice_.TipEntries, choice_.TipIndex);
  // The group boxes carry the language's captions by now; the lists are named after them.
  NameAfter(cbxHelp, gbxHelp);
  NameAfter(cbxTips, gbxTips);
}

void TfrmLanguages::CommitChoice() {
  choice_.HelpIndex = cbxHelp->currentIndex();
  choice_.TipIndex = cbxTips->currentIndex();
  choice_.Commit(table_);
}

void TfrmLanguages::changeEvent(QEvent* event) {
  // The caption names the language; the dialog is wide enough for a title bar to show it.
  if (event->type() == QEvent::WindowTitleChange) {
    const QFontMetrics metrics = fontMetrics();
    // The font height stands in for the room the title bar needs beside the text: a 200 pixel
    // title with a height of 16 gives 200 + 6 * 16 = 296.
    setMinimumWidth(metrics.horizontalAdvance(windowTitle()) + 6 * metrics.height());
  }
  QDialog::changeEvent(event);
}

void TfrmLanguages::done(int result) {
  // Commits whatever the result is, and before the base class hides the dialog and emits finished,
  // so slots of that signal already find the new choice.
  CommitChoice();
  QDialog::done(result);
}

}  // namespace twinbane
