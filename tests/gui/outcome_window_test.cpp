/*
 * Shows a two-file report in the outcome window, once in English and once in Russian, and checks
 * its texts, its accessible names and what the copy button puts on the clipboard. The window is
 * modal, so a callback queued beforehand reads the controls and presses the buttons from inside
 * the modal loop, leaving what it saw in locals. Once ShowReport returns, those locals are
 * compared with the report and the string table. Strings() is shared state, so the test resets it
 * before each language and again at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/ui/message_box_dialog.h"
#include "app/ui/outcome_dialog.h"
#include "gui/gui_app.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/act_report.h"

namespace twinbane {
namespace {

// The outcome of a file command: shown by the window's host in a window of its own,
// in the current language, every control named, the whole text copied with one button.
TEST(OutcomeWindow, ShowsEveryFilesOutcomeAndCopiesIt) {
  GuiApp();
  for (const char* language : {"English", "Russian"}) {
    SCOPED_TRACE(language);
    Strings().Reset();
    LoadLanguages(Strings(), {QStringLiteral(TWINBANE_SOURCE_DATA_DIR)});
    for (int i = 1; i <= Strings().LanguageCount; ++i) {
      if (Strings().LanguageName(i) == QLatin1String(language)) Strings().CurrentLanguage = i;
    }
    TActReport report;
    report.Add({QStringLiteral("/data/a.txt"), TActKind::kTrash, TSkipReason::kNone, 0, 10,
                QStringLiteral("/data/b.txt")});
    report.Add(
        {QStringLiteral("/data/c.txt"), TActKind::kTrash, TSkipReason::kLastCopy, 0, 0, QString()});

    QWidget parent;
    std::unique_ptr<TMessageBoxHost> host = CreateWindowMessageBoxHost(&parent);
    QString summary, details, ok_name, copy_name, details_name;
    // ShowReport blocks until the window closes, so this must be queued first. The captured locals
    // are still alive when it runs, because this scope is waiting.
    QTimer::singleShot(50, [&] {
      auto* window = qobject_cast<TfrmOutcome*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->objectName(), QStringLiteral("frmOutcome"));
      summary = window->findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
      details = window->Details()->toPlainText();
      details_name = window->Details()->accessibleName();
      copy_name = window->CopyButton()->accessibleName();
      ok_name = window->findChild<QPushButton*>(QStringLiteral("btnOk"))->accessibleName();
      // Copying has to come before OK, which ends the modal loop.
      window->CopyButton()->click();
      window->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    host->ShowReport(QStringLiteral("Caption"), report.SummaryLine(), report.DetailText(), true);

    EXPECT_EQ(summary, report.SummaryLine());
    // What needs the user's eye comes first: the skipped file, with its reason.
    EXPECT_TRUE(details.startsWith(Text(tid::kOutcomeSkipped) + QStringLiteral(": /data/c.txt: ") +
                                   Text(tid::kReasonLastCopy)))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("/data/a.txt -> /data/b.txt")));
    // The copied text is the summary, one line break, then the details.
    EXPECT_EQ(QApplication::clipboard()->text(), summary + QLatin1Char('\n') + details);
    EXPECT_EQ(copy_name, Text(tid::kCopyToClipboard));
    EXPECT_FALSE(ok_name.isEmpty());
    EXPECT_TRUE(details_name.startsWith(QStringLiteral("Caption")));
  }
  Strings().Reset();
}

}  // namespace
}  // namespace twinbane
