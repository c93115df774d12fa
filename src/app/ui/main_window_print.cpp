// The File menu's "Print" and "Print preview": the list's HTML page, in the list's
// colours, laid out on paper.
#include <QAction>
#include <QDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "app/ui/main_window.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/html_export.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

constexpr int kPreparingPreview = 259;     // "Preparing the preview"
constexpr int kPrintCaption = 260;         // "Print"
constexpr int kPrintPreviewCaption = 293;  // "Print preview"

// The page names file names, folders and type names that come from outside. The
// exporter writes them as text, and the document reads nothing beyond the page
// itself either: an image or style sheet named in it stays unloaded, so printing a
// list can never make the program open another file.
class TPrintDocument : public QTextDocument {
 public:
  TPrintDocument() = default;

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    (void)type;
    (void)name;
    return {};
  }
};

// What a failed print tells: the PDF file that could not be written, or the printer.
QString PrintTarget(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) return DisplayPath(printer.outputFileName());
  return printer.printerName();
}

}  // namespace

void TfrmTwinbaneMain::BindPrintCommands() {
  BindListCommand("mniPrint", [this] { mniPrintClick(); });
  BindListCommand("mniPrintPreview", [this] { mniPrintPreviewClick(); });
}

std::unique_ptr<QTextDocument> TfrmTwinbaneMain::ListPrintDocument(const QString& busy_text) {
  // The page is the export's own, written where only this user can read it and
  // gone once it is laid out.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    ShowResult(TFailure{tid::kFileNotWritten, {DisplayPath(folder.path())}, {}, false}, false);
    return nullptr;
  }
  const QString page = folder.filePath(QStringLiteral("list.html"));
  const TResult exported = ExportHtml(list_, page, busy_text, HtmlColors());
  if (!exported.Ok()) {
    // Broken off: nothing to print and nothing to tell.
    ShowResult(exported, false);
    return nullptr;
  }
  const std::optional<QByteArray> bytes = ReadFileBytes(page);
  if (!bytes) {
    ShowResult(
        TFailure{
            tid::kFileNotWritten, {DisplayPath(page)}, QString::fromUtf8(strerror(errno)), false},
        false);
    return nullptr;
  }
  auto document = std::make_unique<TPrintDocument>();
  document->setHtml(QString::fromUtf8(*bytes));
  return document;
}

bool TfrmTwinbaneMain::PrintDocument(QTextDocument& document, QPrinter& printer) {
  document.print(&printer);
  // A printer or PDF file that could not be opened prints nothing; that is said, not
  // passed over as printed.
  if (printer.printerState() == QPrinter::Error ||
      (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
       !PathExists(printer.outputFileName()))) {
    ShowResult(TFailure{tid::kFileNotWritten, {PrintTarget(printer)}, {}, false}, false);
    return false;
  }
  return true;
}

bool TfrmTwinbaneMain::PrintList(QPrinter& printer) {
  if (ScanRunning() || Busy() || list_.InListOperation()) return false;
  std::unique_ptr<QTextDocument> document = ListPrintDocument(Text(kPrintCaption));
  if (document == nullptr) return false;
  return PrintDocument(*document, printer);
}

void TfrmTwinbaneMain::mniPrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("dlgPrint"));
  dialog.setWindowTitle(Text(kPrintCaption));
  if (dialog.exec() != QDialog::Accepted) return;
  PrintList(printer);
}

void TfrmTwinbaneMain::mniPrintPreviewClick() {
  // The page is prepared once; the preview lays it out again for every change of
  // paper or orientation.
  std::unique_ptr<QTextDocument> document = ListPrintDocument(Text(kPreparingPreview));
  if (document == nullptr) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
  dialog.setWindowTitle(Text(kPrintPreviewCaption));
  connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
          [&document](QPrinter* target) { document->print(target); });
  dialog.exec();
}

}  // namespace twinbane
