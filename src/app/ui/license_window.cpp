/*
 * Shows one document in two read-only text pages, one tab for English and one for Russian. The
 * constructor builds the tabs with empty pages through NewPage; ShowDocument then sets title,
 * texts and front tab, and can be called again for another document. It does not show the window
 * itself, which is left to the caller.
 */
#include "app/ui/license_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/status_bar.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"

namespace twinbane {

namespace {

// Returns the text box and hands the tab's page back through `page`, because ShowDocument needs
// the page, not the text box, to select a tab or look up its caption.
QPlainTextEdit* NewPage(QTabWidget* tabs, QWidget*& page, const char* page_name,
                        const char* memo_name, const QString& caption) {
  page = new QWidget(tabs);
  page->setObjectName(QString::fromLatin1(page_name));
  auto* memo = new QPlainTextEdit(page);
  memo->setObjectName(QString::fromLatin1(memo_name));
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setAccessibleName(caption);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  tabs->addTab(page, caption);
  return memo;
}

}  // namespace

TfrmLicense::TfrmLicense(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLicense"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  pgcLicense = new QTabWidget(this);
  pgcLicense->setObjectName(QStringLiteral("pgcLicense"));
  memLicenseEng = NewPage(pgcLicense, tbsLicenseEng, "tbsLicenseEng", "memLicenseEng",
                          QStringLiteral("English"));
  memLicenseRus = NewPage(pgcLicense, tbsLicenseRus, "tbsLicenseRus", "memLicenseRus",
                          QStringLiteral("Russian"));
  btnClose = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")),
                             QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcLicense, 1);
  layout->addLayout(buttons);
  resize(ScaledPixels(this, 600), ScaledPixels(this, 460));
}

// Only the exact name "Russian" brings the Russian page to the front; another name, an empty one
// or "russian" in lower case gives the English page.
void TfrmLicense::ShowDocument(const QString& caption, const TDocumentPages& pages,
                               const QString& language_name) {
  setWindowTitle(caption);
  // The close button says what the tips window's says.
  const QString close = Text(tid::kTipClose);
  // When the language has no such text, the button keeps the caption it had, at first "Close".
  if (!close.isEmpty() && close != kNotFound) btnClose->setText(close);
  memLicenseEng->setPlainText(pages.english);
  memLicenseRus->setPlainText(pages.russian);
  // Each tab's text is the page that tab is named after, whatever language the tabs'
  // names are in.
  pgcLicense->setCurrentWidget(language_name == QLatin1String("Russian") ? tbsLicenseRus
                                                                         : tbsLicenseEng);
  // The tabs' captions are read anew here because they may have changed since NewPage named the
  // text boxes, and a screen reader should announce what the tab shows.
  memLicenseEng->setAccessibleName(pgcLicense->tabText(pgcLicense->indexOf(tbsLicenseEng)));
  memLicenseRus->setAccessibleName(pgcLicense->tabText(pgcLicense->indexOf(tbsLicenseRus)));
  // Both pages return to their top, the one behind the other tab too.
  memLicenseEng->moveCursor(QTextCursor::Start);
  memLicenseRus->moveCursor(QTextCursor::Start);
}

}  // namespace twinbane
