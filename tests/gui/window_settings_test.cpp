#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QTimer>
#include <functional>
#include <set>

#include "app/ui/color_box.h"
#include "app/ui/main_window.h"
#include "gui/gui_app.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/registry_store.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using S = TSetting;

const QString kRoot = QStringLiteral("Software\\ZU\\Twinbane\\Settings");

// Every value below the live settings key, by "Subkey\Name" (names lower-cased, as
// the store compares them).
std::map<QString, TRegValue> Values(const TRegistryStore& store) {
  std::map<QString, TRegValue> out;
  for (const QString& sub : store.SubkeyNames(kRoot)) {
    const QString key = kRoot + QLatin1Char('\\') + sub;
    for (const QString& name : store.ValueNames(key)) {
      out[(sub + QLatin1Char('\\') + name).toLower()] = *store.Value(key, name);
    }
  }
  return out;
}

QString Show(const TRegValue& v) {
  switch (v.type) {
    case reg::kDword:
      return QString::number(v.dword);
    case reg::kSz:
      return QLatin1Char('"') + v.text + QLatin1Char('"');
    default:
      return QString::fromLatin1(v.data.toHex());
  }
}

// Compares two stores value by value; `ignored` names values ("subkey\name",
// lower case) that are allowed to differ. Every difference is reported.
void ExpectSameValues(const TRegistryStore& expected, const TRegistryStore& actual,
                      const std::set<QString>& ignored = {}) {
  const auto a = Values(expected);
  const auto b = Values(actual);
  ASSERT_FALSE(a.empty());
  for (const auto& [name, value] : a) {
    if (ignored.count(name) != 0) continue;
    const auto it = b.find(name);
    if (it == b.end()) {
      ADD_FAILURE() << "missing " << name.toStdString();
      continue;
    }
    EXPECT_TRUE(it->second == value)
        << name.toStdString() << ": expected " << Show(value).toStdString() << ", got "
        << Show(it->second).toStdString();
  }
  for (const auto& [name, value] : b) {
    if (ignored.count(name) == 0 && a.count(name) == 0) {
      ADD_FAILURE() << "unexpected " << name.toStdString();
    }
  }
}

// Values that depend on the machine or on the moment rather than on the settings:
// the drives mounted here (in either store), the list's rows, the languages chosen here.
std::set<QString> MachineValues(const TRegistryStore& store, const TRegistryStore& other) {
  std::set<QString> out{QStringLiteral("list\\selectedrow"), QStringLiteral("list\\toprow"),
                        QStringLiteral("others\\currentlanguagename"),
                        QStringLiteral("others\\helplanguagename"),
                        QStringLiteral("others\\tiplanguagename")};
  for (const TRegistryStore* each : {&store, &other}) {
    for (const auto& [name, value] : Values(*each)) {
      if (name.startsWith(QLatin1String("scandrives\\drive")) ||
          name.startsWith(QLatin1String("scandrives\\checkeddrive"))) {
        out.insert(name);
      }
    }
  }
  return out;
}

// A value for every setting of the table that differs from its program default,
// the window's bounds fitted to the screen of `window`.
void WriteChangedSettings(TRegistryStore& store, TfrmTwinbaneMain& window) {
  TPlainSettings t;
  ApplyProgramDefaults(t);
  for (S id : {S::ShowFdd, S::ShowRemovable, S::ShowCDRom, S::ShowRemote, S::ShowVirtual,
               S::ShowRam, S::NoRemoteAndNetworkDrivesUpdate}) {
    t.Bool(id) = true;
  }
  t.Bool(S::AllFiles) = false;
  t.Bool(S::FilesNamed) = true;
  t.List(TCheckList::IncludedFiles) = {{QStringLiteral("*.a"), true},
                                       {QStringLiteral("*.b"), false}};
  t.Bool(S::AllFolders) = false;
  t.Bool(S::OnlyFoldersNamed) = true;
  t.Bool(S::FoldersUnchecked) = false;
  t.List(TCheckList::IncludedFolders) = {{QStringLiteral("/home/x"), true},
                                         {QStringLiteral("/srv|NoSubfolders"), false}};
  t.Bool(S::ExcludeFiles) = true;
  t.List(TCheckList::ExcludedFiles) = {{QStringLiteral("core"), false}};
  t.List(TCheckList::ExcludedFolders) = {{QStringLiteral("/proc"), true},
                                         {QStringLiteral("/sys"), false}};
  // "Same name" and "similar name" exclude each other: the changed pair is off / on.
  for (S id : {S::SameTime, S::SameName, S::SimilarNameIgnoreExt, S::SameSize, S::QuickCompare,
               S::UseViewerPlugins, S::SkipZeroLens}) {
    t.Bool(id) = false;
  }
  for (S id : {S::IgnoreExt, S::SimilarName, S::IgnoreExactNames, S::SameType, S::SameContent,
               S::UseScanPlugins, S::MoreChecked, S::LessChecked, S::DifferChecked,
               S::Truncate32000, S::ResolveShortcutsScan}) {
    t.Bool(id) = true;
  }
  t.Int(S::SimilarNameValue) = 65;
  t.Str(S::SameTypeList) = QStringLiteral("*.png *.gif|*.ogg *.mp3|*.txt");
  t.Int(S::Compare) = 1;
  t.Float(S::Match) = 97.25;
  t.Str(S::MoreBytes) = QStringLiteral("1234");
  t.Str(S::LessBytes) = QStringLiteral("987654321");
  t.Str(S::DifferBytes) = QStringLiteral("42");
  const int32_t colors[] = {0x00112233,
                            0x00445566,
                            0x00778899,
                            static_cast<int32_t>(0xFF00000D),
                            0x00010203,
                            0x00A0B0C0,
                            static_cast<int32_t>(0xFF000012)};
  const S color_ids[] = {S::ColorSelection, S::ColorSorted, S::ColorBackground,
                         S::ColorCaption,   S::ColorText,   S::ColorTextLess100,
                         S::ColorNotFound};
  for (int i = 0; i < 7; ++i) t.Int(color_ids[i]) = colors[i];
  const int32_t attrs[] = {0, 1, 0, 1, 1, 0, 1, 0};
  const S attr_ids[] = {S::AttrReadOnly,   S::AttrHidden,   S::AttrSystem,   S::AttrArchive,
                        S::FolderReadOnly, S::FolderHidden, S::FolderSystem, S::FolderArchive};
  for (int i = 0; i < 8; ++i) t.Int(attr_ids[i]) = attrs[i];
  for (S id : {S::StatisticsStart, S::ListFinish, S::Viewer, S::Autosave, S::AutoCheckForUpdates,
               S::ResolveShortcuts, S::Tip, S::ListCheckFiles, S::ShowIcons, S::AssociateLists,
               S::AssociateSettings, S::RestoreAssociations, S::DeleteFolders,
               S::RemoveMissingFilesBeforeDeleteSelected}) {
    t.Bool(id) = false;
  }
  for (S id : {S::StatisticsFinish, S::CheckMRU, S::DeleteAfterCopy, S::SimplifySizes,
               S::ViewerMaxSizeChecked, S::DeleteFoldersWHSFiles}) {
    t.Bool(id) = true;
  }
  t.Int(S::Priority) = 5;
  t.Str(S::PlainTextExts) = QStringLiteral("txt log ini");
  t.Int(S::TipNumber) = 7;
  t.Str(S::ViewerMaxSizeBytes) = QStringLiteral("2048");
  t.Lines(TLineList::EnabledPlugins) =
      QStringList{QStringLiteral("one.so"), QStringLiteral("two.so")};
  t.Lines(TLineList::EnabledViewerPlugins) = QStringList{QStringLiteral("pictures.so")};
  t.Int(S::Removal) = 1;
  t.Int(S::AppendBytes) = 512;
  t.Str(S::HelpLanguageName) = QStringLiteral("Deutsch");
  t.Str(S::TipLanguageName) = QStringLiteral("Russian");
  t.Str(S::CopyToFolderDir) = QStringLiteral("/tmp/copy here");
  t.Str(S::MoveToFolderDir) = QStringLiteral("/tmp/move");
  t.Int(S::PageIndex) = 6;
  t.Int(S::SplitterPos) = 150;
  const int sw = window.ScreenWidth();
  const int sh = window.ScreenHeight();
  t.bounds[int(TWindowKind::Main)] = FitFormToScreen({7, 9, sw / 2 + 11, sh / 2 + 13}, sw, sh,
                                                     window.MinimumWidth(TWindowKind::Main),
                                                     window.MinimumHeight(TWindowKind::Main));
  t.bounds[int(TWindowKind::Viewer)] = {21, 22, 123, 124};
  t.bounds[int(TWindowKind::HtmlPreview)] = {31, 32, 333, 234};
  t.Bool(S::ViewerDocked) = true;
  t.Bool(S::PlainTextWordWrap) = true;
  t.Bool(S::PlainTextAutoCharTable) = false;
  t.Int(S::CharTableIndex) = 2;
  t.Lines(TLineList::FindHistory) = QStringList{QStringLiteral("needle"), QStringLiteral("hay")};
  t.Lines(TLineList::ExcludeHistory) = QStringList{QStringLiteral("*.tmp")};
  t.recent.count = 2;
  t.recent[1] = QStringLiteral("/tmp/b.twl");
  t.recent[2] = QStringLiteral("/tmp/a.twl");
  ASSERT_TRUE(SaveAllSettings(store, t, QString(), false).Ok());
}

// Answers the file dialogs that come up with `file` (or cancels them when file is
// empty), and closes any other window that comes up modal, noting it. Stops
// answering after five seconds: whatever is still modal then is closed.
class FileDialogAnswer {
 public:
  explicit FileDialogAnswer(QString file) : file_(std::move(file)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    clock_.start();
    timer_.start();
  }
  bool Answered() const { return answered_; }
  const QStringList& Unexpected() const { return unexpected_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (clock_.elapsed() > 5000) {
      timer_.stop();
      if (modal != nullptr) {
        unexpected_.append(QStringLiteral("left open: ") + modal->windowTitle());
        modal->close();
      }
      return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (file_.isEmpty()) {
        answered_ = true;
        dialog->reject();
        return;
      }
      // The name goes into the dialog's name field as a user types it, once the
      // dialog has shown its folder; a dialog still open later gets it again.
      auto* name_edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name_edit == nullptr || !dialog->isVisible()) return;
      if (answered_ && answer_clock_.elapsed() < 500) return;
      answered_ = true;
      answer_clock_.start();
      name_edit->setText(file_);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (modal != nullptr) {
      unexpected_.append(modal->windowTitle());
      modal->close();
    }
  }

  QString file_;
  QTimer timer_;
  QElapsedTimer clock_;
  QElapsedTimer answer_clock_;
  bool answered_ = false;
  QStringList unexpected_;
};

class WindowSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    Strings().Reset();
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override { Strings().Reset(); }

  testing::TempHome home_;
};

TEST_F(WindowSettings, EveryValueRoundTripsThroughTwoWindows) {
  TRegistryStore changed;
  TRegistryStore first_saved;
  TRegistryStore second_saved;
  {
    TfrmTwinbaneMain first(changed);
    WriteChangedSettings(changed, first);
    ASSERT_TRUE(LoadAllSettings(changed, first, QString(), false).Ok());
    ASSERT_TRUE(SaveAllSettings(first_saved, first, QString(), false).Ok());
  }
  // The window held every changed value: what it saved is what it was given.
  ExpectSameValues(changed, first_saved, MachineValues(changed, first_saved));
  {
    TfrmTwinbaneMain second(first_saved);
    ASSERT_TRUE(LoadAllSettings(first_saved, second, QString(), false).Ok());
    ASSERT_TRUE(SaveAllSettings(second_saved, second, QString(), false).Ok());
  }
  ExpectSameValues(first_saved, second_saved);
}

TEST_F(WindowSettings, AnEmptyStoreGivesTheProgramDefaults) {
  TRegistryStore empty;
  TRegistryStore saved;
  TfrmTwinbaneMain window(empty);
  ASSERT_TRUE(LoadAllSettings(empty, window, QString(), false).Ok());
  ASSERT_TRUE(SaveAllSettings(saved, window, QString(), false).Ok());

  // The same load into plain fields gives every program default of the table.
  TPlainSettings plain;
  plain.default_text_color = window.DefaultTextColor();
  TRegistryStore plain_saved;
  ASSERT_TRUE(LoadAllSettings(empty, plain, QString(), false).Ok());
  ASSERT_TRUE(SaveAllSettings(plain_saved, plain, QString(), false).Ok());
  std::set<QString> ignored = MachineValues(saved, plain_saved);
  // Placing the windows depends on the screen; the placing itself is the store's.
  for (const char* name :
       {"formx", "formy", "formw", "formh", "viewerx", "viewery", "viewerw", "viewerh",
        "htmlpreviewx", "htmlpreviewy", "htmlprevieww", "htmlpreviewh", "splitterpos"}) {
    ignored.insert(QStringLiteral("others\\") + QString::fromLatin1(name).toLower());
  }
  ignored.insert(QStringLiteral("scandrives\\drivecount"));
  // The same-type groups come back in the dialog's tidy stored form.
  ignored.insert(QStringLiteral("options\\sametypelist"));
  ExpectSameValues(plain_saved, saved, ignored);
  EXPECT_EQ(window.GetText(TSetting::SameTypeList),
            QStringLiteral("*.jpg *.jpe *.jpeg|*.bmp *.wbmp"));

  // Not stored, set by the program defaults only.
  for (const char* name : {"chbConfirmRemoval", "chbConfirmRemovalRO", "chbConfirmFoldersRemoval",
                           "chbConfirmContainingFiles"}) {
    auto* box = FindControl<QAbstractButton>(&window, name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->isChecked(), std::string(name) != "chbConfirmContainingFiles") << name;
  }
}

TEST_F(WindowSettings, ASettingsFileChosenInTheDialogsCarriesTheSettings) {
  TRegistryStore changed;
  TRegistryStore first_saved;
  TRegistryStore second_saved;
  const QString chosen = home_.Path() + QStringLiteral("/carried");  // no extension
  const QString written = chosen + QStringLiteral(".tws");
  {
    TfrmTwinbaneMain first(changed);
    WriteChangedSettings(changed, first);
    ASSERT_TRUE(LoadAllSettings(changed, first, QString(), false).Ok());
    ASSERT_TRUE(SaveAllSettings(first_saved, first, QString(), false).Ok());
    FileDialogAnswer answer(chosen);
    first.SaveSettingsFile();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(answer.Unexpected().isEmpty()) << answer.Unexpected().join(';').toStdString();
  }
  ASSERT_TRUE(QFileInfo::exists(written));
  TRegistryStore store;
  {
    TfrmTwinbaneMain second(store);
    FileDialogAnswer answer(written);
    second.LoadSettingsFile();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(answer.Unexpected().isEmpty()) << answer.Unexpected().join(';').toStdString();
    ASSERT_TRUE(SaveAllSettings(second_saved, second, QString(), false).Ok());
  }
  // A file carries everything but the list rows and the language, which only a
  // start-up reads.
  ExpectSameValues(first_saved, second_saved, MachineValues(first_saved, second_saved));
  // "Temp" lives only while the file is written or read.
  EXPECT_FALSE(store.KeyExists(kRoot + QStringLiteral("\\Temp")));
}

TEST_F(WindowSettings, ACancelledDialogChangesNothing) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  FileDialogAnswer answer{QString()};
  window.SaveSettingsFile();
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(QDir(home_.Path()).entryList({QStringLiteral("*.tws")}, QDir::Files).isEmpty());
  EXPECT_TRUE(store.SubkeyNames(kRoot).isEmpty());
}

TEST_F(WindowSettings, AMissingControlStopsTheSaveWithItsNotice) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  ASSERT_TRUE(LoadAllSettings(store, window, QString(), false).Ok());
  // The page keeps its box; only the name the settings look it up by is gone.
  FindControl<QAbstractButton>(&window, "chbSameSize")->setObjectName(QStringLiteral("gone"));
  const TResult saved = SaveAllSettings(store, window, QString(), false);
  ASSERT_FALSE(saved.Ok());
  EXPECT_TRUE(saved.Has(tid::kSettingsNotSaved));
  // A load reads the control's value as its default and stops the same way.
  const TResult loaded = LoadAllSettings(store, window, QString(), false);
  ASSERT_FALSE(loaded.Ok());
  EXPECT_TRUE(loaded.Has(tid::kSettingsNotLoaded));
}

TEST_F(WindowSettings, AMaximisedWindowComesBackMaximisedWithItsNormalBounds) {
  TRegistryStore store;
  TBounds normal;
  {
    TfrmTwinbaneMain first(store);
    ASSERT_TRUE(LoadAllSettings(store, first, QString(), false).Ok());
    first.show();
    // Laid out, the window knows the smallest size its pages fit in.
    QApplication::processEvents();
    const int sw = first.ScreenWidth();
    const int sh = first.ScreenHeight();
    const int width = std::max(sw / 2, first.minimumWidth());
    const int height = std::max(sh / 2, first.minimumHeight());
    normal =
        FitFormToScreen({5, 6, width, height}, sw, sh, first.minimumWidth(), first.minimumHeight());
    first.SetBounds(TWindowKind::Main, normal);
    first.showMaximized();
    ASSERT_TRUE(SaveAllSettings(store, first, QString(), false).Ok());
  }
  TfrmTwinbaneMain second(store);
  ASSERT_TRUE(LoadAllSettings(store, second, QString(), false).Ok());
  EXPECT_TRUE(second.isMaximized());
  EXPECT_EQ(second.GetBounds(TWindowKind::Main), normal);
}

TEST_F(WindowSettings, ListColoursReachTheirBoxesAndTheList) {
  TRegistryStore store;
  const QString colors = kRoot + QStringLiteral("\\Colors");
  store.SetDword(colors, QStringLiteral("Selection"), 0x00332211);  // red in the low byte
  store.SetDword(colors, QStringLiteral("Sorted"), StoredSystemColor(13));
  TfrmTwinbaneMain window(store);
  ASSERT_TRUE(LoadAllSettings(store, window, QString(), false).Ok());
  auto* selection = FindControl<TColorBox>(&window, "clbSelection");
  auto* sorted = FindControl<TColorBox>(&window, "clbSorted");
  ASSERT_NE(selection, nullptr);
  ASSERT_NE(sorted, nullptr);
  EXPECT_EQ(selection->Value(), 0x00332211);
  EXPECT_EQ(sorted->Value(), StoredSystemColor(13));
  EXPECT_EQ(window.ListModel().Colors().selection, 0x112233u);
  EXPECT_EQ(window.ListModel().Colors().sorted,
            window.palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu);
  // The list's text colour follows the palette's text colour by default.
  EXPECT_EQ(window.ListModel().Colors().text,
            window.palette().color(QPalette::Text).rgb() & 0xFFFFFFu);

  // A colour the user chooses in a box is the list colour from then on.
  window.BindSettingsCommands();
  Q_EMIT selection->ColorChosen(0x00654321);
  EXPECT_EQ(window.GetInt(TSetting::ColorSelection), 0x00654321);
  EXPECT_EQ(window.ListModel().Colors().selection, 0x214365u);
}

TEST_F(WindowSettings, AfterALoadNoCheckListHasASelection) {
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  auto* masks = FindControl<QListWidget>(&window, "clbIncludedFiles");
  ASSERT_NE(masks, nullptr);
  ASSERT_TRUE(LoadAllSettings(store, window, QString(), false).Ok());
  ASSERT_GT(masks->count(), 0);
  masks->setCurrentRow(masks->count() - 1);
  ASSERT_FALSE(masks->selectedItems().isEmpty());
  ASSERT_TRUE(LoadAllSettings(store, window, QString(), false).Ok());
  EXPECT_TRUE(masks->selectedItems().isEmpty());
  EXPECT_EQ(masks->currentRow(), 0);
}

}  // namespace
}  // namespace twinbane
