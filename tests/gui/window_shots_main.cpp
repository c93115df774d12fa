// Saves a picture of every page of the main window, to look at: window_shots
// OUT_DIR TAG LANGUAGE... writes OUT_DIR/<TAG>-<language>-<page number>-<page>.png. The
// program runs in a private home on the offscreen platform; QT_SCALE_FACTOR in its
// environment gives the pictures of a high-density screen.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <cstdio>

#include "app/ui/main_window.h"
#include "app/ui/outcome_dialog.h"
#include "app/ui/plugin_dialogs.h"
#include "app/ui/viewer_window.h"
#include "gui/list_fixture.h"
#include "gui/viewer_files.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/act_report.h"
#include "platform/registry_store.h"
#include "settings/settings_store.h"

namespace {

// Runs a list command and saves a picture of the window it opens (a dialog or a box),
// which is then closed as its close button would. Commands that open nothing of the
// program's own (or are disabled) leave no picture.
bool ShotOfCommand(twinbane::TfrmTwinbaneMain& window, const char* command, const QString& file) {
  auto* action = twinbane::FindControl<QAction>(&window, command);
  if (action == nullptr || !action->isEnabled()) return false;
  // A window made before and hidden again counts as opened when it shows.
  QList<QWidget*> before;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) before << top;
  }
  bool saved = false;
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* opened = QApplication::activeModalWidget();
    if (opened == nullptr) {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top != &window && qobject_cast<QMenu*>(top) == nullptr &&
            !before.contains(top)) {
          opened = top;
        }
      }
    }
    if (opened == nullptr && waited.elapsed() < 5000) return;
    poll.stop();
    if (opened == nullptr) return;
    QTest::qWait(100);
    saved = opened->grab().save(file);
    if (auto* dialog = qobject_cast<QDialog*>(opened)) {
      dialog->reject();
    } else {
      opened->close();
    }
  });
  poll.start();
  action->trigger();
  // A command whose window is not modal returns at once: wait for the picture.
  (void)QTest::qWaitFor([&] { return !poll.isActive(); }, 8000);
  poll.stop();
  return saved;
}

// Files of each kind the viewer shows, written into dir; by the name of the page that
// shows them.
std::vector<std::pair<QString, QString>> ViewerSamples(const QString& dir) {
  auto path = [&dir](const char* name) { return QDir(dir).filePath(QString::fromLatin1(name)); };
  QImage picture(480, 320, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 480, 320);
  gradient.setColorAt(0, QColor(40, 90, 160));
  gradient.setColorAt(1, QColor(230, 170, 60));
  painter.fillRect(picture.rect(), gradient);
  painter.end();
  picture.save(path("sunset.png"));
  twinbane::WriteBytes(
      path("unit.~pas"),
      QTextCodec::codecForName("IBM866")->fromUnicode(QString::fromUtf8(
          "{ Модуль для проверки просмотра }\nunit Sample;\n\ninterface\n\n"
          "procedure Hello(const Name: string);\n\nimplementation\n\n"
          "procedure Hello(const Name: string);\nbegin\n  WriteLn('Привет, ', Name);\n"
          "end;\n\nend.\n")));
  twinbane::WriteBytes(path("blink.gif"), twinbane::GifBytes(48, 32, {1, 3}));
  twinbane::WriteBytes(path("page.html"),
                       "<html><body><h2>Saved page</h2><p>A <b>local</b> page with a picture:"
                       "</p><img src=\"sunset.png\" width=\"120\"></body></html>");
  twinbane::WriteBytes(path("letter.rtf"),
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green20"
                       "\\blue20;}\\f0\\fs28 Dear \\b reader\\b0 ,\\par\\cf1 this is an RTF "
                       "letter.\\cf0\\par}");
  twinbane::WriteBytes(path("archive.bin"), "\x01\x02");
  return {{QStringLiteral("tbsImage"), path("sunset.png")},
          {QStringLiteral("tbsPlainText"), path("unit.~pas")},
          {QStringLiteral("tbsGIFImage"), path("blink.gif")},
          {QStringLiteral("tbsBrowser"), path("page.html")},
          {QStringLiteral("tbsRTF"), path("letter.rtf")},
          {QStringLiteral("tbsMessage"), path("archive.bin")}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: window_shots OUT_DIR TAG LANGUAGE...\n");
    return 2;
  }
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    qputenv(name, home.path().toLocal8Bit() + "/" + name);
  }
  const QString runtime = home.path() + QStringLiteral("/run");
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
  const QString out_dir = QString::fromLocal8Bit(argv[1]);
  const QString tag = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out_dir);
  // Pictures of pages that no longer exist would only mislead.
  QDir out(out_dir);
  for (const QString& old : out.entryList({tag + QStringLiteral("-*.png")}, QDir::Files)) {
    out.remove(old);
  }

#ifdef TWINBANE_TEST_PLUGINS_DIR
  // Plug-ins of the tests in the user's plug-in folder, so their dialogs show entries.
  for (const char* plugin : {"tp_first_byte", "tp_no_properties", "tp_label_viewer"}) {
    const QString folder = home.path() + QStringLiteral("/XDG_DATA_HOME/twinbane/Plugins/") +
                           QString::fromLatin1(plugin);
    QDir().mkpath(folder);
    QFile::copy(QStringLiteral(TWINBANE_TEST_PLUGINS_DIR "/%1.so").arg(QLatin1String(plugin)),
                folder + QStringLiteral("/%1.so").arg(QLatin1String(plugin)));
  }
#endif

  twinbane::TRegistryStore store;
  // No tips window at the start and no update check over the network: the tips
  // window is taken from the Help menu below.
  for (const char* name : {"Tip", "AutoCheckForUpdates"}) {
    store.SetDword(twinbane::settings_keys::kRoot + QStringLiteral("\\AdvancedOptions"),
                   QString::fromLatin1(name), 0);
  }
  twinbane::TfrmTwinbaneMain window(store);
  window.resize(1120, 780);  // the program's default size
  window.FormCreate(false);
  if (twinbane::TfrmSplashScreen* splash = window.SplashScreen()) {
    splash->setWindowOpacity(1.0);
    window.SplashProgress(60);
    splash->grab().save(QStringLiteral("%1/%2-splash.png").arg(out_dir, tag));
  }
  window.show();
  if (!QTest::qWaitFor([&] { return window.FirstActivationDone(); }, 20000)) {
    std::fprintf(stderr, "window_shots: the window did not finish loading\n");
    return 1;
  }
  // A list to show, of real files, with a file row current.
  QTemporaryDir files;
  twinbane::FillListWithFiles(
      window.List(), files.path(),
      {{QStringLiteral("Photos/2024/holiday.jpg"), QStringLiteral("Backup/Photos/holiday.jpg"),
        QStringLiteral("Downloads/holiday (1).jpg")},
       {QStringLiteral("Documents/report.txt"), QStringLiteral("Backup/report.txt")}});
  for (int row = 1; row < window.List().RowCount(); ++row) {
    if (window.List().IsFileRow(row)) {
      window.List().SelectRow(row);
      break;
    }
  }
  int saved = 0;
  for (int i = 3; i < argc; ++i) {
    const QString language = QString::fromLocal8Bit(argv[i]);
    window.LoadLanguages(language);
    // As the Language menu does: the list's summary in the new language.
    window.List().UpdateStatus();
    for (int page = 0; page < twinbane::kPageCount; ++page) {
      window.ShowPage(page);
      QTest::qWait(50);
      auto* pages = twinbane::FindControl<QStackedWidget>(&window, "pgcPages");
      const QString name = pages != nullptr ? pages->widget(page)->objectName() : QString();
      const QString file =
          QStringLiteral("%1/%2-%3-%4-%5.png").arg(out_dir, tag, language).arg(page).arg(name);
      if (!window.grab().save(file)) {
        std::fprintf(stderr, "window_shots: cannot write %s\n", qPrintable(file));
        return 1;
      }
      ++saved;
    }
    // The list's pop-up menu and the windows its commands open.
    window.ShowPage(twinbane::kPageList);
    window.UpdateListMenuItems();
    QMenu* menu = window.DupFilesMenu();
    menu->popup(window.mapToGlobal(QPoint(300, 200)));
    QTest::qWait(100);
    if (menu->grab().save(
            QStringLiteral("%1/%2-%3-menu-pumDupFiles.png").arg(out_dir, tag, language))) {
      ++saved;
    }
    menu->close();
    for (const char* command :
         {"mniFind", "mniAutoselect", "mniOpenWith", "mniProperties", "mniRename",
          "mniExcludeFromCurrentList", "mniExcludeFilesFromCurrentList", "mniDeleteSelected",
          "mniClearList", "mniTip", "mniAbout", "mniHistory", "mniLicense", "mniBugs"}) {
      const QString file = QStringLiteral("%1/%2-%3-dialog-%4.png")
                               .arg(out_dir, tag, language, QString::fromLatin1(command));
      if (ShotOfCommand(window, command, file)) ++saved;
    }
    // The plug-in dialogs as their Customize buttons show them.
    for (twinbane::TfrmPlugins* dialog :
         {static_cast<twinbane::TfrmPlugins*>(&window.ScanPluginsDialog()),
          static_cast<twinbane::TfrmPlugins*>(&window.ViewerPluginsDialog())}) {
      dialog->FillList();
      dialog->tmrCheckControlsTimer();
      dialog->show();
      QTest::qWait(150);
      const QString file = QStringLiteral("%1/%2-%3-dialog-%4.png")
                               .arg(out_dir, tag, language, dialog->objectName());
      if (dialog->grab().save(file)) ++saved;
      dialog->hide();
    }
    // The outcome of a command over files, as "delete checked files" ends.
    {
      twinbane::TActReport report;
      report.Add({QStringLiteral("/home/user/Photos/backup/sunset copy.png"),
                  twinbane::TActKind::kTrash, twinbane::TSkipReason::kNone, 0, 3'145'728,
                  QStringLiteral("/home/user/Photos/sunset.png")});
      report.Add({QStringLiteral("/home/user/Documents/old/report.odt"), twinbane::TActKind::kTrash,
                  twinbane::TSkipReason::kDiffers, 0, 0, QString()});
      report.Add({QStringLiteral("/home/user/Music/album/track 01.ogg"), twinbane::TActKind::kTrash,
                  twinbane::TSkipReason::kChanged, 0, 0, QString()});
      twinbane::TfrmOutcome outcome(&window);
      outcome.SetOutcome(twinbane::Text(twinbane::tid::kDeleteCheckedCaption), report.SummaryLine(),
                         report.DetailText(), true);
      outcome.adjustSize();
      outcome.show();
      QTest::qWait(150);
      if (outcome.grab().save(
              QStringLiteral("%1/%2-%3-dialog-frmOutcome.png").arg(out_dir, tag, language)))
        ++saved;
      outcome.hide();
    }
  }
  // The viewer with each of its pages, floating, and once docked into the list page.
  QTemporaryDir viewer_files;
  const auto samples = ViewerSamples(viewer_files.path());
  for (int i = 3; i < argc; ++i) {
    const QString language = QString::fromLocal8Bit(argv[i]);
    window.LoadLanguages(language);
    window.ShowPage(twinbane::kPageList);
    twinbane::TfrmViewer& viewer = window.Viewer();
    viewer.SetDocked(false);
    const QRect main = window.geometry();
    viewer.SetFloatingBounds(QRect(main.right() - 400, main.top() + 40, 380, 320));
    for (const auto& [page, file] : samples) {
      viewer.ShowFile(file);
      viewer.ShowViewer();
      QTest::qWait(150);
      if (viewer.grab().save(
              QStringLiteral("%1/%2-%3-viewer-%4.png").arg(out_dir, tag, language, page))) {
        ++saved;
      }
    }
    viewer.SetDocked(true);
    viewer.ShowFile(samples[1].second);
    viewer.ShowViewer();
    QTest::qWait(150);
    if (window.grab().save(
            QStringLiteral("%1/%2-%3-viewer-docked.png").arg(out_dir, tag, language))) {
      ++saved;
    }
    viewer.CloseViewer();
    viewer.SetDocked(false);
  }
  std::printf("window_shots: %d pictures in %s\n", saved, qPrintable(out_dir));
  window.close();
  return 0;
}
