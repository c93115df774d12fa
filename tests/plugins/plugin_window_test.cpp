// The plug-ins in the window: loaded at start-up from the program's and the user's
// plug-in folders, their settings with the program's (live and through a settings file),
// their calls around a scan, the two plug-in dialogs and the viewer's way to a viewer
// plug-in.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/ui/main_window.h"
#include "app/ui/path_list_widget.h"
#include "app/ui/plugin_dialogs.h"
#include "gui/box_recorder.h"
#include "gui/gui_app.h"
#include "gui/window_test_support.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "plugins/plugin_layout.h"
#include "plugins/plugins.h"
#include "settings/settings_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::CallsNamed;
using testing::InstallPlugin;
using testing::PluginCalls;
using testing::TempHome;

constexpr int kPatienceMs = 20000;
const QString kLiveKey = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Plugins");

// A started window whose program folder is the build's data with a "Plugins" folder of
// the test's own (the program's own plug-ins stay out of it).
class PluginWindowTest : public ::testing::Test {
 protected:
  PluginWindowTest() {
    saved_program_dir_ = ProgramDir();
    const QDir data(saved_program_dir_);
    for (const QString& entry : data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == QLatin1String("Plugins")) continue;
      QFile::link(data.filePath(entry), program_.filePath(entry));
    }
    QDir().mkpath(ProgramPlugins());
    SetProgramDir(program_.path());
  }
  ~PluginWindowTest() override {
    if (window_ != nullptr) window_->close();
    window_.reset();
    store_.reset();
    SetProgramDir(saved_program_dir_);
  }

  QString ProgramPlugins() const { return program_.filePath(QStringLiteral("Plugins")); }
  QString UserPlugins() const { return UserDir() + QStringLiteral("/Plugins"); }

  TfrmTwinbaneMain& Start() {
    store_ = std::make_unique<TRegistryStore>(ConfigDir() + QStringLiteral("/registry.reg"));
    window_ = std::make_unique<TfrmTwinbaneMain>(*store_);
    window_->FormCreate(false);
    window_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->FirstActivationDone(); }, kPatienceMs));
    return *window_;
  }

  template <typename T = QWidget>
  T* Control(const char* name) {
    T* control = FindControl<T>(window_.get(), name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // The application comes first: the box recorder's timer needs it.
  struct AppFirst {
    AppFirst() { GuiApp(); }
  } app_;
  TempHome home_;
  QTemporaryDir program_;
  QTemporaryDir files_;
  QString saved_program_dir_;
  TBoxRecorder boxes_;
  std::unique_ptr<TRegistryStore> store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
};

QStringList Entries(const TPathListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->Count(); ++i) {
    entries.append((list->IsChecked(i) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                   list->ItemText(i));
  }
  return entries;
}

int GroupCount(TDupList& list) {
  int groups = 0;
  for (int row = 1; row < list.RowCount(); ++row) groups += list.IsGroupHeaderRow(row) ? 1 : 0;
  return groups;
}

// What the information panel shows: "LABEL: value" per row, in order.
QStringList InformationRows(TfrmPlugins& dialog) {
  QStringList rows;
  auto* grid = qobject_cast<QGridLayout*>(dialog.InformationPanel()->widget()->layout());
  if (grid == nullptr) return rows;
  for (int row = 0; row < grid->rowCount(); ++row) {
    QLayoutItem* left = grid->itemAtPosition(row, 0);
    QLayoutItem* right = grid->itemAtPosition(row, 1);
    if (left == nullptr || right == nullptr) continue;
    rows.append(qobject_cast<QLabel*>(left->widget())->text() + QLatin1Char(' ') +
                qobject_cast<QLabel*>(right->widget())->text());
  }
  return rows;
}

// Start-up: the plug-ins are loaded before the settings are read and get their defaults
// and then their stored values; the options offer what the plug-ins bring.
TEST_F(PluginWindowTest, StartUpLoadsThePluginsAndTheirSettings) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(UserPlugins() + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  TfrmTwinbaneMain& window = Start();
  ASSERT_EQ(window.Plugins().Count(), 2);
  EXPECT_EQ(window.Plugins().At(1).Name, QStringLiteral("Label viewer"));
  EXPECT_EQ(
      PluginCalls(ProgramPlugins() + QStringLiteral("/A")),
      (QStringList{QStringLiteral("HostInit [main]"), QStringLiteral("LoadDefaultSettings [main]"),
                   QStringLiteral("LoadSettings ") + kLiveKey + QStringLiteral(" [main]")}));
  EXPECT_TRUE(Control<QAbstractButton>("chbUseScanPlugins")->isEnabled());
  auto* use_viewer = Control<QAbstractButton>("chbUseViewerPlugins");
  auto* customize_viewer = Control<QAbstractButton>("btnUseViewerPlugins");
  window.SetBool(TSetting::Viewer, true);
  for (bool checked : {true, false, true}) {
    use_viewer->setChecked(checked);
    EXPECT_TRUE(use_viewer->isEnabled());
    EXPECT_EQ(customize_viewer->isEnabled(), checked);
  }
  // The viewer's list is filled at start-up, before its dialog is ever shown.
  EXPECT_EQ(Entries(window.ViewerPluginsDialog().List()),
            QStringList{QStringLiteral("[ ] Label viewer")});
  // Loading says nothing (the tips window of the start-up is no message).
  QStringList said = boxes_.Texts();
  said.erase(std::remove_if(said.begin(), said.end(),
                            [](const QString& text) {
                              return text.startsWith(QStringLiteral("Tip of the day\n"));
                            }),
             said.end());
  EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
}

TEST_F(PluginWindowTest, WithoutPluginsTheOptionsStayOff) {
  InstallPlugin(ProgramPlugins(), QStringLiteral("tp_first_byte"));  // not in a subfolder
  TfrmTwinbaneMain& window = Start();
  EXPECT_EQ(window.Plugins().Count(), 0);
  window.SetBool(TSetting::Viewer, true);
  window.SetBool(TSetting::UseScanPlugins, true);
  window.SetBool(TSetting::UseViewerPlugins, true);
  window.RefreshDependentControls();
  EXPECT_FALSE(Control<QAbstractButton>("chbUseScanPlugins")->isEnabled());
  EXPECT_FALSE(Control<QAbstractButton>("btnUseScanPlugins")->isEnabled());
  EXPECT_FALSE(Control<QAbstractButton>("chbUseViewerPlugins")->isEnabled());
  EXPECT_FALSE(Control<QAbstractButton>("btnUseViewerPlugins")->isEnabled());
  // The dialogs are empty: no details, no Settings.
  TfrmPlugins& dialog = window.ScanPluginsDialog();
  dialog.FillList();
  dialog.tmrCheckControlsTimer();
  EXPECT_EQ(dialog.List()->Count(), 0);
  EXPECT_TRUE(dialog.InformationPanel()->isHidden());
  EXPECT_FALSE(dialog.SettingsButton()->isEnabled());
  EXPECT_EQ(window.ViewerPlugins()->ViewFile(files_.filePath(QStringLiteral("x.txt")), &window),
            false);
}

// A scan in the window: Prepare before the scanning thread, the comparer's passes on
// it; the user's stop tells every plug-in to terminate.
TEST_F(PluginWindowTest, ScanPreparesComparesAndStopTerminates) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, const char*>>{
           {"a1", "a-one"}, {"b1", "b-one"}, {"a2", "a-two"}, {"b2", "b-two"}}) {
    testing::WriteFile(files_.filePath(QString::fromLatin1(name)), bytes);
  }
  TfrmTwinbaneMain& window = Start();
  ScanOnlyNamedFolders(window);
  window.SetBool(TSetting::FoldersUnchecked, true);
  window.SetBool(TSetting::LessChecked, false);
  window.SetBool(TSetting::MoreChecked, false);
  window.SetBool(TSetting::SameContent, false);
  window.AddCheckItem(TCheckList::IncludedFolders, files_.path(), true);
  window.SetBool(TSetting::UseScanPlugins, true);
  window.AppendLine(TLineList::EnabledPlugins, QStringLiteral("First byte"));
  window.AppendLine(TLineList::EnabledPlugins, QStringLiteral("First byte"));
  window.StartScan(false);
  ASSERT_TRUE(window.ScanRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ScanRunning(); }, kPatienceMs));

  const QStringList calls = PluginCalls(ProgramPlugins() + QStringLiteral("/A"));
  const int prepare = calls.indexOf(QStringLiteral("Prepare [main]"));
  ASSERT_GE(prepare, 0);
  const QStringList compares = CallsNamed(calls, QStringLiteral("PluginCompare"));
  ASSERT_FALSE(compares.isEmpty());
  EXPECT_LT(prepare, calls.indexOf(compares.first()));
  for (const QString& line : compares) EXPECT_TRUE(line.endsWith(QStringLiteral("[other]")));
  // The viewer is prepared too, though it compares nothing.
  EXPECT_TRUE(PluginCalls(ProgramPlugins() + QStringLiteral("/B"))
                  .contains(QStringLiteral("Prepare [main]")));
  // Two groups: a1 a2 and b1 b2 (one pass although the name is enabled twice).
  EXPECT_EQ(GroupCount(window.List()), 2);
  EXPECT_TRUE(CallsNamed(calls, QStringLiteral("Terminate")).isEmpty());

  window.StartScan(false);
  ASSERT_TRUE(window.ScanRunning());
  window.StopScan();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.ScanRunning(); }, kPatienceMs));
  for (const char* sub : {"/A", "/B"}) {
    EXPECT_TRUE(PluginCalls(ProgramPlugins() + QLatin1String(sub))
                    .contains(QStringLiteral("Terminate [main]")))
        << sub;
  }
}

// A window that goes while a comparer is busy stops the scan: every plug-in is told to
// terminate before the scanning thread is waited for.
TEST_F(PluginWindowTest, AWindowThatGoesDuringAScanTerminatesThePlugins) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_waits"));
  testing::WriteFile(files_.filePath(QStringLiteral("x1")), "same");
  testing::WriteFile(files_.filePath(QStringLiteral("x2")), "same");
  TfrmTwinbaneMain& window = Start();
  ScanOnlyNamedFolders(window);
  window.SetBool(TSetting::FoldersUnchecked, true);
  window.SetBool(TSetting::LessChecked, false);
  window.SetBool(TSetting::MoreChecked, false);
  window.AddCheckItem(TCheckList::IncludedFolders, files_.path(), true);
  window.SetBool(TSetting::UseScanPlugins, true);
  window.AppendLine(TLineList::EnabledPlugins, QStringLiteral("Waits"));
  window.StartScan(false);
  const QString folder = ProgramPlugins() + QStringLiteral("/A");
  ASSERT_TRUE(testing::WaitUntil(
      [&] { return !CallsNamed(PluginCalls(folder), QStringLiteral("PluginCompare")).isEmpty(); }));
  window_.reset();
  EXPECT_TRUE(PluginCalls(folder).contains(QStringLiteral("Terminate [main]")));
}

// The plug-ins' values travel with the settings: saved under the live key, exported
// into a settings file and read back from it.
TEST_F(PluginWindowTest, PluginSettingsTravelThroughASettingsFile) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  const QString mine = kLiveKey + QStringLiteral("\\First byte");
  TfrmTwinbaneMain& window = Start();
  TRegistryStore& store = *store_;
  store.SetDword(mine, QStringLiteral("Threshold"), 42);
  ASSERT_TRUE(LoadAllSettings(store, window, QString(), false).Ok());
  const QString file = files_.filePath(QStringLiteral("mine.tws"));
  ASSERT_TRUE(SaveAllSettings(store, window, file, false).Ok());
  const QString exported = QString::fromUtf8(testing::ReadFile(file));
  EXPECT_TRUE(exported.contains(
      QStringLiteral("[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Plugins\\"
                     "First byte]")));
  EXPECT_TRUE(exported.contains(QStringLiteral("\"Threshold\"=dword:0000002a")));

  store.SetDword(mine, QStringLiteral("Threshold"), 5);
  ASSERT_TRUE(LoadAllSettings(store, window, QString(), false).Ok());
  ASSERT_TRUE(LoadAllSettings(store, window, file, false).Ok());
  ASSERT_TRUE(SaveAllSettings(store, window, QString(), false).Ok());
  EXPECT_EQ(store.Value(mine, QStringLiteral("Threshold"))->dword, 42);
  const QStringList calls = PluginCalls(ProgramPlugins() + QStringLiteral("/A"));
  EXPECT_TRUE(calls.contains(
      QStringLiteral("LoadSettings Software\\ZU\\Twinbane\\Settings\\Temp\\Plugins [main]")));
  EXPECT_TRUE(calls.contains(
      QStringLiteral("SaveSettings Software\\ZU\\Twinbane\\Settings\\Temp\\Plugins [main]")));
}

// The comparer dialog: its kind's plug-ins in load order, the first selected with its
// details, the stored names checked; OK stores the checks (a stored name that matches no
// plug-in is dropped), Cancel puts the stored ones back; Settings follows the rule.
TEST_F(PluginWindowTest, ComparerDialog) {
  LoadEnglishTexts(home_.Path());
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/C"), QStringLiteral("tp_no_properties"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/D"), QStringLiteral("tp_both"));
  TfrmTwinbaneMain& window = Start();
  window.AppendLine(TLineList::EnabledPlugins, QStringLiteral("Gone"));
  window.AppendLine(TLineList::EnabledPlugins, QStringLiteral("Both kinds"));
  TfrmScanPlugins& dialog = window.ScanPluginsDialog();
  dialog.FillList();
  EXPECT_EQ(Entries(dialog.List()),
            (QStringList{QStringLiteral("[ ] First byte"), QStringLiteral("[ ] No properties"),
                         QStringLiteral("[x] Both kinds")}));
  EXPECT_EQ(dialog.SelectedPlugin(), 0);
  EXPECT_FALSE(dialog.InformationPanel()->isHidden());
  QStringList rows = InformationRows(dialog);
  ASSERT_EQ(rows.size(), 7);
  EXPECT_EQ(rows[0], QStringLiteral("TITLE: First byte"));
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("FILE NAME: ")));
  EXPECT_EQ(rows[1].mid(11).remove(QLatin1Char('\n')),
            ProgramPlugins() + QStringLiteral("/A/tp_first_byte.so"));
  EXPECT_EQ(
      rows.mid(2),
      (QStringList{QStringLiteral("AUTHOR: Test author"), QStringLiteral("VERSION: 1.2.3"),
                   QStringLiteral("TYPE: Comparer"), QStringLiteral("TWINBANE COMPATIBLE: Yes"),
                   QStringLiteral("DESCRIPTION: Files with equal first "
                                  "bytes are duplicates.")}));

  const struct {
    int row;
    bool enabled;
  } rules[] = {{0, true}, {1, false}, {2, true}};
  for (const auto& rule : rules) {
    dialog.List()->SelectOnly(rule.row);
    dialog.tmrCheckControlsTimer();
    EXPECT_EQ(dialog.SettingsButton()->isEnabled(), rule.enabled) << rule.row;
  }
  dialog.List()->SelectOnly(2);
  EXPECT_EQ(InformationRows(dialog)[4], QStringLiteral("TYPE: Comparer, Viewer"));
  dialog.List()->SelectOnly(0);
  dialog.tmrCheckControlsTimer();
  dialog.SettingsButton()->click();
  EXPECT_TRUE(PluginCalls(ProgramPlugins() + QStringLiteral("/A"))
                  .contains(QStringLiteral("ShowPluginProperties [main]")));

  // Cancel: the new check is gone, the stored list unchanged.
  dialog.List()->SetChecked(0, true);
  dialog.reject();
  EXPECT_EQ(Entries(dialog.List()).first(), QStringLiteral("[ ] First byte"));
  EXPECT_EQ(window.GetLines(TLineList::EnabledPlugins),
            (QStringList{QStringLiteral("Gone"), QStringLiteral("Both kinds")}));
  // OK: the checked names in list order; "Gone" matches no plug-in and is dropped.
  dialog.List()->SetChecked(0, true);
  FindControl<QPushButton>(&dialog, "btnOk")->click();
  EXPECT_EQ(window.GetLines(TLineList::EnabledPlugins),
            (QStringList{QStringLiteral("First byte"), QStringLiteral("Both kinds")}));
}

// While a scan runs no plug-in's settings dialog can be opened.
TEST_F(PluginWindowTest, SettingsButtonWaitsForTheScan) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  TfrmTwinbaneMain& window = Start();
  bool running = true;
  TfrmScanPlugins dialog(
      window.Plugins(), window, [&] { return running; }, &window);
  dialog.FillList();
  dialog.tmrCheckControlsTimer();
  EXPECT_FALSE(dialog.SettingsButton()->isEnabled());
  running = false;
  dialog.tmrCheckControlsTimer();
  EXPECT_TRUE(dialog.SettingsButton()->isEnabled());
}

// The viewer dialog and the viewer's way to its plug-ins: checked entries in list order,
// the first plug-in of a name whose extensions hold the file's, its QLabel in the panel.
TEST_F(PluginWindowTest, ViewerPluginShowsTheFileInThePanel) {
  LoadEnglishTexts(home_.Path());
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_twin_first"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/C"), QStringLiteral("tp_twin_second"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/D"), QStringLiteral("tp_thrower"));
  TfrmTwinbaneMain& window = Start();
  TfrmViewerPlugins& dialog = window.ViewerPluginsDialog();
  // The first "Twin" is no viewer: the list holds the second under the same name.
  EXPECT_EQ(Entries(dialog.List()),
            (QStringList{QStringLiteral("[ ] Label viewer"), QStringLiteral("[ ] Twin"),
                         QStringLiteral("[ ] Thrower")}));
  dialog.List()->SelectOnly(0);
  EXPECT_EQ(InformationRows(dialog)[5], QStringLiteral("EXTENSIONS: txt lbl"));

  const QString text = testing::WriteFile(files_.filePath(QStringLiteral("note.txt")), "hello");
  const QString tilde = testing::WriteFile(files_.filePath(QStringLiteral("note.~lbl")), "tilde");
  const QString other = testing::WriteFile(files_.filePath(QStringLiteral("note.pdf")), "pdf");
  const QString refused = testing::WriteFile(files_.filePath(QStringLiteral("no.txt")), "refuse");
  QWidget panel;
  panel.resize(300, 200);
  TViewerPluginHost* host = window.ViewerPlugins();
  window.SetBool(TSetting::UseViewerPlugins, true);
  EXPECT_FALSE(host->ViewFile(text, &panel)) << "nothing is checked";

  dialog.List()->SetChecked(0, true);
  window.SetBool(TSetting::UseViewerPlugins, false);
  EXPECT_FALSE(host->ViewFile(text, &panel)) << "viewer plug-ins are off";
  window.SetBool(TSetting::UseViewerPlugins, true);
  ASSERT_TRUE(host->ViewFile(text, &panel));
  EXPECT_EQ(host->CurrentPluginName(), QStringLiteral("Label viewer"));
  auto* label = panel.findChild<QLabel*>(QStringLiteral("pluginLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("hello"));
  panel.resize(400, 250);
  host->Resize();
  EXPECT_EQ(label->size(), QSize(400, 250));
  ASSERT_TRUE(host->ViewFile(tilde, &panel));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("pluginLabel"))->text(),
            QStringLiteral("tilde"));
  EXPECT_FALSE(host->ViewFile(other, &panel));
  EXPECT_EQ(host->CurrentPluginName(), QString());
  EXPECT_FALSE(host->ViewFile(refused, &panel));
  EXPECT_EQ(host->CurrentPluginName(), QString());
  ASSERT_TRUE(host->ViewFile(text, &panel));
  host->StopView();
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("pluginLabel")), nullptr);
  EXPECT_EQ(host->CurrentPluginName(), QString());

  // A plug-in that throws from Resize and StopView is contained.
  dialog.List()->SetChecked(0, false);
  dialog.List()->SetChecked(2, true);
  ASSERT_TRUE(host->ViewFile(text, &panel));
  EXPECT_EQ(host->CurrentPluginName(), QStringLiteral("Thrower"));
  host->Resize();
  host->StopView();
  const QStringList thrower = PluginCalls(ProgramPlugins() + QStringLiteral("/D"));
  EXPECT_TRUE(thrower.contains(QStringLiteral("Resize [main]")));
  EXPECT_TRUE(thrower.contains(QStringLiteral("StopView [main]")));
}

// A long library path is broken at the character that would pass the value's right
// edge, wherever the separators are.
TEST_F(PluginWindowTest, FileNameIsBrokenByCharacters) {
  const QString deep = ProgramPlugins() + QStringLiteral("/") + QString(120, QLatin1Char('x'));
  InstallPlugin(deep, QStringLiteral("tp_first_byte"));
  TfrmTwinbaneMain& window = Start();
  TfrmScanPlugins& dialog = window.ScanPluginsDialog();
  dialog.show();
  dialog.FillList();
  const QString shown = InformationRows(dialog)[1];
  ASSERT_TRUE(shown.startsWith(QStringLiteral("FILE NAME: ")));
  const QStringList lines = shown.mid(11).split(QLatin1Char('\n'));
  ASSERT_GT(lines.size(), 1);
  EXPECT_EQ(lines.join(QString()), deep + QStringLiteral("/tp_first_byte.so"));
  const int width = dialog.ValueWidth();
  const QFontMetrics metrics(dialog.font());
  for (int i = 0; i < lines.size(); ++i) {
    EXPECT_LE(metrics.horizontalAdvance(lines[i]), width) << i;
    if (i + 1 < lines.size()) {
      EXPECT_GT(metrics.horizontalAdvance(lines[i] + lines[i + 1].left(1)), width) << i;
    }
  }
  dialog.hide();
}

// Every control a user works has a name and says what it is to a screen reader.
TEST_F(PluginWindowTest, DialogControlsHaveNamesAndAccessibleNames) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_both"));
  TfrmTwinbaneMain& window = Start();
  for (TfrmPlugins* dialog : {static_cast<TfrmPlugins*>(&window.ScanPluginsDialog()),
                              static_cast<TfrmPlugins*>(&window.ViewerPluginsDialog())}) {
    dialog->FillList();
    int checked = 0;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      const bool worked = qobject_cast<QAbstractButton*>(control) != nullptr ||
                          qobject_cast<QAbstractItemView*>(control) != nullptr ||
                          qobject_cast<QScrollArea*>(control) != nullptr;
      if (!worked) continue;
      const std::string where =
          dialog->objectName().toStdString() + "/" + control->objectName().toStdString();
      EXPECT_FALSE(control->objectName().isEmpty()) << where;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(accessible, nullptr) << where;
      EXPECT_FALSE(accessible->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed().isEmpty())
          << where;
      ++checked;
    }
    EXPECT_EQ(checked, 5) << dialog->objectName().toStdString();  // list, panel, three buttons
  }
}

// The check list's pop-up menu is the main window's check menu, acting on the dialog's
// list; a double click on an entry opens the plug-in's own settings.
TEST_F(PluginWindowTest, CheckListMenuAndDoubleClick) {
  InstallPlugin(ProgramPlugins() + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(ProgramPlugins() + QStringLiteral("/B"), QStringLiteral("tp_no_properties"));
  TfrmTwinbaneMain& window = Start();
  TfrmScanPlugins& dialog = window.ScanPluginsDialog();
  dialog.FillList();
  dialog.show();
  TPathListWidget* list = dialog.List();
  const QPoint at = list->visualItemRect(list->item(0)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
  TToggleMenu* menu = FindControl<TToggleMenu>(&window, "pumToggle");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(dialog.findChild<TToggleMenu*>(), nullptr) << "the dialog has no menu of its own";
  EXPECT_EQ(menu->Target(), list);
  menu->mniCheckAll->trigger();
  menu->close();
  EXPECT_EQ(Entries(list),
            (QStringList{QStringLiteral("[x] First byte"), QStringLiteral("[x] No properties")}));

  Q_EMIT list->itemDoubleClicked(list->item(0));
  EXPECT_TRUE(PluginCalls(ProgramPlugins() + QStringLiteral("/A"))
                  .contains(QStringLiteral("ShowPluginProperties [main]")));
  dialog.reject();
}

TEST(BreakByCharactersTest, Lines) {
  GuiApp();
  QLabel label;
  const QFontMetrics metrics(label.font());
  const int w = metrics.horizontalAdvance(QStringLiteral("abcd"));
  const struct {
    const char* text;
    const char* broken;
  } cases[] = {
      {"", ""},
      {"abcd", "abcd"},
      {"abcdabcd", "abcd\nabcd"},
      {"abcdabcdab", "abcd\nabcd\nab"},
      {"a/b/c/d/e", nullptr},  // compared by widths below
  };
  for (const auto& c : cases) {
    const QString broken = TfrmPlugins::BreakByCharacters(QString::fromUtf8(c.text), label, w);
    if (c.broken != nullptr) {
      EXPECT_EQ(broken, QString::fromUtf8(c.broken)) << c.text;
    }
    EXPECT_EQ(QString(broken).remove(QLatin1Char('\n')), QString::fromUtf8(c.text));
  }
  // A character wider than the whole width still makes a line of its own.
  EXPECT_EQ(TfrmPlugins::BreakByCharacters(QStringLiteral("WW"), label, 1), QStringLiteral("W\nW"));
}

}  // namespace
}  // namespace twinbane
