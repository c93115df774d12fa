#include "app/ui/license_window.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/status_bar.h"

namespace twinbane {

namespace {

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
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName(QStringLiteral("btnClose"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcLicense, 1);
  layout->addWidget(buttons);
  resize(ScaledPixels(this, 600), ScaledPixels(this, 460));
}

void TfrmLicense::ShowDocument(const QString& caption, const TDocumentPages& pages,
                               const QString& language_name) {
  setWindowTitle(caption);
  memLicenseEng->setPlainText(pages.english);
  memLicenseRus->setPlainText(pages.russian);
  // Each tab's text is the page that tab is named after, whatever language the tabs'
  // names are in.
  pgcLicense->setCurrentWidget(language_name == QLatin1String("Russian") ? tbsLicenseRus
                                                                         : tbsLicenseEng);
  memLicenseEng->setAccessibleName(pgcLicense->tabText(pgcLicense->indexOf(tbsLicenseEng)));
  memLicenseRus->setAccessibleName(pgcLicense->tabText(pgcLicense->indexOf(tbsLicenseRus)));
  memLicenseEng->moveCursor(QTextCursor::Start);
  memLicenseRus->moveCursor(QTextCursor::Start);
}

}  // namespace twinbane
