/*
 * Runs the Help menu: help pages, tips, text documents, web and mail addresses, the update check
 * and the about box. BindHelpCommands connects the items but leaves the documents and the update
 * check disabled; StartHelpServices later reads the documents and enables what can be used. The
 * tip, about and document windows and the update checker are made on first use and then kept in
 * members. A window takes the current language's texts when it is made.
 */
#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "app/ui/about_window.h"
#include "app/ui/accessible_names.h"
#include "app/ui/language_mapping.h"
#include "app/ui/license_window.h"
#include "app/ui/main_window.h"
#include "app/ui/tip_window.h"
#include "app/ui/update_check.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/file_ops.h"
#include "settings/update_check.h"

namespace twinbane {

namespace {

// The documents of the text viewer, with the menu items that show them.
struct TDocumentEntry {
  // Name of the file inside the program's folder.
  const char* file;
  const char* item;
};
// The order is a contract: the position here is also the index into documents_ and the number
// BindHelpCommands passes to ShowDocument. Moving a row without changing those numbers would make
// a menu item show another document.
constexpr TDocumentEntry kDocuments[] = {
    {"Twinbane.hst", "mniHistory"},
    {"License.txt", "mniLicense"},
    {"Twinbane.bug", "mniBugs"},
};

// A click on the page header's picture or on one of its two labels is the Help command.
class THeaderClicks : public QObject {
 public:
  THeaderClicks(TfrmTwinbaneMain& window) : QObject(&window), window_(window) {}

 protected:
  // Returning true ends the handling of the left button's release, so the label does not get it.
  // Every other event goes on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      window_.HelpCommand();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TfrmTwinbaneMain& window_;
};

// A window made after a language was put on the windows takes its texts now.
void TakeLanguage(QWidget* window) {
  const TStringTable& table = Strings();
  // With no language loaded the window keeps its built-in texts.
  if (table.LanguageCount == 0) return;
  ApplyLanguageTexts({window}, [&table](int id) { return table.Text(id); });
  RefreshAccessibleNames(window);
}

void OpenAddress(const QString& address) {
  // The desktop opens the browser or the mail program; a failure says nothing.
  QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

}  // namespace

void TfrmTwinbaneMain::BindHelpCommands() {
  // Unlike BindListCommand, this adds no test for a running scan or list operation. A name without
  // a menu item is skipped.
  auto bind = [this](const char* name, std::function<void()> command, bool enabled) {
    auto* item = FindControl<QAction>(this, name);
    if (item == nullptr) return;
    connect(item, &QAction::triggered, this, [command = std::move(command)] { command(); });
    item->setEnabled(enabled);
  };
  bind(
      "mniHelp", [this] { HelpCommand(); }, true);
  bind(
      "mniTip", [this] { ShowTips(false); }, true);
  // Enabled once start-up has read their documents.
  bind(
      "mniHistory", [this] { ShowDocument(0); }, false);
  bind(
      "mniLicense", [this] { ShowDocument(1); }, false);
  bind(
      "mniBugs", [this] { ShowDocument(2); }, false);
  bind(
      "mniHomePage", [] { OpenAddress(ProductWebSite()); }, true);
  bind(
      "mniDownload", [] { OpenAddress(ProductAddress(QStringLiteral("download"))); }, true);
  bind(
      "mniMorePlugins", [] { OpenAddress(ProductAddress(QStringLiteral("moreplugins"))); }, true);
  bind(
      "mniMoreLanguages", [] { OpenAddress(ProductAddress(QStringLiteral("morelanguages"))); },
      true);
  // Enabled at the end of start-up, after the automatic check has started.
  bind(
      "mniCheckUpdates", [this] { UpdateChecker().StartCheck(true); }, false);
  bind(
      "mniBugReport", [] { OpenAddress(FeedbackMailAddress(true)); }, true);
  bind(
      "mniInformationRequest", [] { OpenAddress(FeedbackMailAddress(false)); }, true);
  bind(
      "mniAbout", [this] { ShowAbout(); }, true);

  // One filter serves all three labels; the window is its parent and deletes it.
  auto* clicks = new THeaderClicks(*this);
  for (const char* name : {"imgPageHeader", "lblPageHeader", "lblPageHint"}) {
    if (auto* label = FindControl<QLabel>(this, name)) {
      label->installEventFilter(clicks);
      label->setCursor(Qt::PointingHandCursor);
    }
  }
}

// A document that could not be read leaves its entry empty and its menu item disabled. The
// automatic check is started before the item for a manual one is enabled, and the tips come last.
void TfrmTwinbaneMain::StartHelpServices() {
  for (size_t i = 0; i < std::size(kDocuments); ++i) {
    documents_[i] = ReadDocumentPages(ProgramDir() + QLatin1Char('/') +
                                      QString::fromLatin1(kDocuments[i].file));
    if (auto* item = FindControl<QAction>(this, kDocuments[i].item)) {
      item->setEnabled(documents_[i].has_value());
    }
  }
  if (GetBool(TSetting::AutoCheckForUpdates)) UpdateChecker().StartCheck(false);
  if (auto* item = FindControl<QAction>(this, "mniCheckUpdates")) item->setEnabled(true);
  if (GetBool(TSetting::Tip)) ShowTips(true);
}

// The page depends on the current language's help folder and on the page the window shows. When
// none is found, nothing opens.
void TfrmTwinbaneMain::HelpCommand() {
  const QString page =
      ResolveHelpPage(HelpRoot(), Strings().Text(tid::kLanguageHelpSubDir), PageIndex());
  if (page.isEmpty()) return;
  QDesktopServices::openUrl(FileUrl(page));
}

TfrmTip& TfrmTwinbaneMain::TipWindow() {
  if (frm_tip_ == nullptr) {
    frm_tip_ = new TfrmTip(*this, LanguageFolders(), this);
    TakeLanguage(frm_tip_);
  }
  return *frm_tip_;
}

// A tip window already on screen is left as it is, so it is not opened a second time.
void TfrmTwinbaneMain::ShowTips(bool at_startup) {
  TfrmTip& window = TipWindow();
  if (window.isVisible()) return;
  if (at_startup) {
    // Start-up goes on to its end; the window is modal all the same.
    window.open();
  } else {
    // Chosen from the menu, the call returns only when the window is closed.
    window.exec();
  }
}

TfrmAbout& TfrmTwinbaneMain::AboutBox() {
  if (frm_about_ == nullptr) {
    frm_about_ = new TfrmAbout(this);
    TakeLanguage(frm_about_);
  }
  return *frm_about_;
}

void TfrmTwinbaneMain::ShowAbout() {
  TfrmAbout& box = AboutBox();
  // The box is kept between calls, so its texts are set anew each time it is shown.
  box.ApplyTexts();
  box.exec();
}

TfrmLicense& TfrmTwinbaneMain::LicenseWindow() {
  if (frm_license_ == nullptr) {
    frm_license_ = new TfrmLicense(this);
    TakeLanguage(frm_license_);
  }
  return *frm_license_;
}

void TfrmTwinbaneMain::ShowDocument(int document) {
  // A negative number must be turned away before the cast to size_t, which would make -1 a huge
  // index.
  if (document < 0 || document >= static_cast<int>(documents_.size())) return;
  const std::optional<TDocumentPages>& pages = documents_[static_cast<size_t>(document)];
  if (!pages) return;
  QString caption;
  if (auto* item = FindControl<QAction>(this, kDocuments[document].item)) {
    // The caption comes from the menu item, so it follows the item's current text. Three closing
    // dots are cut: "License..." becomes "License".
    caption = NameFromCaption(item->text());
    if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
  }
  // All the documents share one window, so showing another replaces the first. It is not modal and
  // may already be open behind others, hence the raise and the activation.
  TfrmLicense& window = LicenseWindow();
  window.ShowDocument(caption, *pages, CurrentLanguageName());
  window.show();
  window.raise();
  window.activateWindow();
}

// The automatic and the manual check use the same checker.
TUpdateChecker& TfrmTwinbaneMain::UpdateChecker() {
  if (update_checker_ == nullptr) update_checker_ = new TUpdateChecker(Boxes(), this);
  return *update_checker_;
}

}  // namespace twinbane
