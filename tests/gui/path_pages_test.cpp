/*
 * Tests the settings pages for included files and folders, exclusions and drives, together with
 * their entry dialogs, the shared check menu and drops on the lists. Page tests change controls,
 * refresh the page and compare a list as one line of text made by Show or Rows. Modal dialogs are
 * answered by callbacks that WhenShown queues before the call that opens them. Drive tests read a
 * mount table written into a temporary folder, and drop tests aim at screen positions in a shown
 * main window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "app/ui/drop_on_lists.h"
#include "app/ui/edit_list_dialog.h"
#include "app/ui/exclude_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_exclusions.h"
#include "app/ui/page_files_folders.h"
#include "app/ui/page_scan_drives.h"
#include "app/ui/path_list_widget.h"
#include "gui/gui_app.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"
#include "text/message_box.h"

namespace twinbane {
namespace {

using testing::WriteFile;

// The list as "text" per entry, "+" for a check mark, "*" for the selection.
// (Texts compare as std::string: the test program's printer for QString is not ours.)
std::string S(const QString& text) { return text.toStdString(); }

// The check mark comes before the selection mark, so a checked and selected "c" reads "+*c".
// ItemText gives the stored entry, including an option such as "|NoSubfolders" that the visible
// row leaves out.
std::string Show(const TPathListWidget& list) {
  QStringList parts;
  for (int i = 0; i < list.Count(); ++i) {
    parts << QString(list.IsChecked(i) ? "+" : "") + (list.SelectedIndex() == i ? "*" : "") +
                 list.ItemText(i);
  }
  return S(parts.join(", "));
}

// Appends entries: "text" checked, "-text" unchecked.
void Fill(TPathListWidget& list, const QStringList& texts) {
  // The leading "-" is a marker and is cut off, so an entry whose own text starts with "-" cannot
  // be added through this helper.
  for (const QString& t : texts) {
    if (t.startsWith('-')) {
      list.Append(t.mid(1), false);
    } else {
      list.Append(t, true);
    }
  }
}

// Runs answer on the dialog once its modal loop runs; a dialog still open after five
// seconds is closed, so a test that waits for the wrong thing fails instead of hanging.
void WhenShown(QDialog* dialog, std::function<void()> answer) {
  // A zero timer fires only when an event loop runs, which here is the dialog's own. Passing the
  // dialog as context drops both timers if it is destroyed first.
  QTimer::singleShot(0, dialog, std::move(answer));
  QTimer::singleShot(5000, dialog, [dialog] {
    if (dialog->isVisible()) dialog->done(-1);
  });
}

class PathPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    Strings().Reset();
    // Gives these ids recognisable texts in the first language, so a test can tell which id a
    // dialog used: "text 147" can only have come from id 147.
    for (int id :
         {tid::kAddIncludedFolder, tid::kAddIncludedFolderLabel, tid::kEditIncludedFolder,
          tid::kEditIncludedFolderLabel, tid::kAddExcludedFile, tid::kAddExcludedFileLabel}) {
      Strings().Slot(1, id) = QStringLiteral("text %1").arg(id);
    }
  }
  void TearDown() override { Strings().Reset(); }
  QTemporaryDir tmp_;
};

TEST_F(PathPagesTest, ControlsCarryTheirNamesAndAccessibleNames) {
  TPageFilesFolders files;
  TPageExclusions exclusions;
  TPageScanDrives drives;
  struct Case {
    QWidget* page;
    const char* name;
  } cases[] = {
      {&files, "grbIncludedFiles"},
      {&files, "rdbAllIncludedFiles"},
      {&files, "rdbIncludedFilesNamed"},
      {&files, "clbIncludedFiles"},
      {&files, "btnAddIncludedFile"},
      {&files, "btnEditIncludedFile"},
      {&files, "btnRemoveIncludedFile"},
      {&files, "grbIncludedFolders"},
      {&files, "rdbAllIncludedFolders"},
      {&files, "rdbIncludedAlsoFoldersNamed"},
      {&files, "rdbIncludedOnlyFoldersNamed"},
      {&files, "chbIncludedFoldersUnchecked"},
      {&files, "clbIncludedFolders"},
      {&files, "btnAddIncludedFolder"},
      {&files, "btnEditIncludedFolder"},
      {&files, "btnRemoveIncludedFolder"},
      {&exclusions, "grbExcludedFiles"},
      {&exclusions, "chbExcludeFiles"},
      {&exclusions, "clbExcludedFiles"},
      {&exclusions, "btnAddExcludedFile"},
      {&exclusions, "btnEditExcludedFile"},
      {&exclusions, "btnRemoveExcludedFile"},
      {&exclusions, "grbExcludedFolders"},
      {&exclusions, "clbExcludedFolders"},
      {&exclusions, "btnAddExcludedFolder"},
      {&exclusions, "btnEditExcludedFolder"},
      {&exclusions, "btnRemoveExcludedFolder"},
      {&drives, "grbScanDrives"},
      {&drives, "clbDrives"},
      {&drives, "chbShowFdd"},
      {&drives, "chbShowRemovable"},
      {&drives, "chbShowCDRom"},
      {&drives, "chbShowRemote"},
      {&drives, "chbShowVirtual"},
      {&drives, "chbShowRam"},
      {&drives, "chbNoRNDrivesUpdate"},
      {&drives, "btnRefreshDrives"},
  };
  for (const Case& c : cases) {
    auto* control = FindControl<QWidget>(c.page, c.name);
    ASSERT_NE(control, nullptr) << c.name;
    QString accessible = control->accessibleName();
    // Buttons, including check boxes and radio buttons, are judged by their caption and group
    // boxes by their title; the remaining controls, such as lists, need an accessible name of
    // their own.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) accessible = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) accessible = group->title();
    EXPECT_FALSE(accessible.isEmpty()) << c.name;
  }
  // The shared check menu and the two entry dialogs exist from the start.
  auto* menu = FindControl<TToggleMenu>(&files, "pumToggle");
  ASSERT_NE(menu, nullptr);
  for (const char* name :
       {"mniToggleAll", "mniCheckAll", "mniUncheckAll", "mniSort", "mniRemoveMissingPaths"}) {
    EXPECT_NE(FindControl<QAction>(&files, name), nullptr) << name;
  }
  EXPECT_NE(FindControl<TfrmEditList>(&files, "frmEditList"), nullptr);
  EXPECT_NE(FindControl<TfrmExclude>(&files, "frmExclude"), nullptr);
}

TEST_F(PathPagesTest, IncludedListsFollowTheirChoices) {
  TPageFilesFolders page;
  struct Case {
    QRadioButton* files_choice;
    QRadioButton* folders_choice;
    bool files_shown;
    bool folders_shown;
    bool unchecked_drives_shown;
  } cases[] = {
      {page.rdbAllIncludedFiles, page.rdbAllIncludedFolders, false, false, false},
      {page.rdbIncludedFilesNamed, page.rdbIncludedAlsoFoldersNamed, true, true, false},
      {page.rdbAllIncludedFiles, page.rdbIncludedOnlyFoldersNamed, false, true, true},
  };
  // The two choices work separately. In the last row all files are included, so the file controls
  // are hidden, while "only the named folders" shows the folder controls and the extra check box.
  for (const Case& c : cases) {
    c.files_choice->setChecked(true);
    c.folders_choice->setChecked(true);
    page.UpdateControlStates();
    for (QWidget* w :
         std::initializer_list<QWidget*>{page.clbIncludedFiles, page.btnAddIncludedFile,
                                         page.btnEditIncludedFile, page.btnRemoveIncludedFile}) {
      // isHidden tells whether the control itself was hidden. The page is never shown in this
      // test, so isVisible would be false for all of them.
      EXPECT_EQ(!w->isHidden(), c.files_shown) << w->objectName().toStdString();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             page.clbIncludedFolders, page.btnAddIncludedFolder, page.btnEditIncludedFolder,
             page.btnRemoveIncludedFolder}) {
      EXPECT_EQ(!w->isHidden(), c.folders_shown) << w->objectName().toStdString();
    }
    EXPECT_EQ(!page.chbIncludedFoldersUnchecked->isHidden(), c.unchecked_drives_shown);
  }

  // Edit and Remove need a selected entry.
  Fill(*page.clbIncludedFiles, {"*.jpg", "*.png"});
  // Cleared explicitly, so that the disabled buttons below do not depend on what filling the list
  // may have selected.
  page.clbIncludedFiles->clearSelection();
  page.UpdateControlStates();
  EXPECT_TRUE(page.btnAddIncludedFile->isEnabled());
  EXPECT_FALSE(page.btnEditIncludedFile->isEnabled());
  EXPECT_FALSE(page.btnRemoveIncludedFile->isEnabled());
  page.clbIncludedFiles->SelectOnly(1);
  page.UpdateControlStates();
  EXPECT_TRUE(page.btnEditIncludedFile->isEnabled());
  EXPECT_TRUE(page.btnRemoveIncludedFile->isEnabled());
  // Selecting a file entry must not enable the folder buttons, which follow their own list.
  EXPECT_FALSE(page.btnEditIncludedFolder->isEnabled());
}

TEST_F(PathPagesTest, ExcludedFilesWorkOnlyWhileChosen) {
  TPageExclusions page;
  Fill(*page.clbExcludedFiles, {"pagefile.sys"});
  Fill(*page.clbExcludedFolders, {"/usr"});
  // Selected before the loop, so that in the first row Edit and Remove can be disabled only
  // because of the check box and not for want of a selection.
  page.clbExcludedFiles->SelectOnly(0);
  struct Case {
    bool exclude_files;
    bool list_and_add;
    bool edit_and_remove;
  } cases[] = {{false, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    page.chbExcludeFiles->SetChecked(c.exclude_files);
    page.UpdateControlStates();
    EXPECT_EQ(page.clbExcludedFiles->isEnabled(), c.list_and_add);
    EXPECT_EQ(page.btnAddExcludedFile->isEnabled(), c.list_and_add);
    EXPECT_EQ(page.btnEditExcludedFile->isEnabled(), c.edit_and_remove);
    EXPECT_EQ(page.btnRemoveExcludedFile->isEnabled(), c.edit_and_remove);
    // The excluded folders always count; their buttons follow their own selection.
    EXPECT_TRUE(page.clbExcludedFolders->isEnabled());
    // The folder list has an entry but no selection, so Edit stays disabled in both rows.
    EXPECT_FALSE(page.btnEditExcludedFolder->isEnabled());
  }
}

TEST_F(PathPagesTest, AddEditAndRemoveGoThroughTheEntryDialog) {
  TPageFilesFolders page;
  page.rdbIncludedAlsoFoldersNamed->setChecked(true);
  page.UpdateControlStates();
  TPathListWidget& list = *page.clbIncludedFolders;
  TfrmEditList* dialog = EditListDialogOf(&page);
  Fill(list, {"/srv/Temp", "-/home/me"});
  list.clearSelection();

  // Adding with a trailing "/" names the listed folder: it is checked and rewritten.
  QString seen_initial;
  bool seen_browse = false;
  // Queued before the click, because click() does not return until the dialog has closed. The same
  // holds for the other dialog visits in this test.
  WhenShown(dialog, [&] {
    seen_initial = dialog->edtValue->text();
    seen_browse = !dialog->btnBrowse->isHidden();
    EXPECT_EQ(dialog->windowTitle(), "text 147");
    EXPECT_EQ(dialog->lblCaption->text(), "text 148");
    // Blanks and the trailing "/" are dropped, leaving "/home/me". That is already listed
    // unchecked, so it gets its check mark and no third entry appears.
    dialog->edtValue->setText(" /home/me/ ");
    dialog->btnOk->click();
  });
  page.btnAddIncludedFolder->click();
  // With nothing selected, adding a folder starts from the program's own folder.
  EXPECT_EQ(seen_initial, ProgramDir());
  EXPECT_TRUE(seen_browse);
  EXPECT_EQ(Show(list), "+/srv/Temp, +/home/me");

  // Editing without "with subfolders" stores the option; the list shows the path.
  list.SelectOnly(0);
  page.UpdateControlStates();
  WhenShown(dialog, [&] {
    EXPECT_EQ(dialog->edtValue->text(), "/srv/Temp");
    EXPECT_TRUE(dialog->chbSubfolders->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "text 149");
    // Clearing this box makes the stored entry "/srv/Temp|NoSubfolders"; the row's visible text
    // stays "/srv/Temp".
    dialog->chbSubfolders->SetChecked(false);
    dialog->btnOk->click();
  });
  page.btnEditIncludedFolder->click();
  EXPECT_EQ(Show(list), "+*/srv/Temp|NoSubfolders, +/home/me");
  EXPECT_EQ(list.item(0)->text(), "/srv/Temp");

  // Editing again starts from the stored option; a blank answer changes nothing.
  WhenShown(dialog, [&] {
    EXPECT_FALSE(dialog->chbSubfolders->isChecked());
    dialog->edtValue->setText("   ");
    // The box is ticked as well, to show that a blank path discards the whole answer, the option
    // included.
    dialog->chbSubfolders->SetChecked(true);
    dialog->btnOk->click();
  });
  page.btnEditIncludedFolder->click();
  EXPECT_EQ(Show(list), "+*/srv/Temp|NoSubfolders, +/home/me");

  // Cancel adds nothing; adding starts from the selected entry.
  WhenShown(dialog, [&] {
    seen_initial = dialog->edtValue->text();
    dialog->edtValue->setText("/opt");
    dialog->btnCancel->click();
  });
  page.btnAddIncludedFolder->click();
  EXPECT_EQ(seen_initial, "/srv/Temp");
  EXPECT_EQ(list.Count(), 2);

  // Remove asks nothing and selects the entry that takes the place.
  list.SelectOnly(0);
  page.UpdateControlStates();
  page.btnRemoveIncludedFolder->click();
  // After entry 0 is gone, "/home/me" moves up to index 0 and takes over the selection.
  EXPECT_EQ(Show(list), "+*/home/me");
}

TEST_F(PathPagesTest, MaskEntriesAreTakenAsTyped) {
  TPageExclusions page;
  page.chbExcludeFiles->SetChecked(true);
  page.UpdateControlStates();
  TfrmEditList* dialog = EditListDialogOf(&page);
  WhenShown(dialog, [&] {
    // A file mask has no folder to browse for and no subfolders option, so both controls are
    // hidden, and the edit starts empty.
    EXPECT_TRUE(dialog->btnBrowse->isHidden());
    EXPECT_TRUE(dialog->chbSubfolders->isHidden());
    EXPECT_EQ(dialog->edtValue->text(), "");
    dialog->edtValue->setText("  Thumbs.db ");
    dialog->btnOk->click();
  });
  page.btnAddExcludedFile->click();
  // The blanks around the mask are trimmed; the new entry is added checked and becomes the
  // selected one.
  EXPECT_EQ(Show(*page.clbExcludedFiles), "+*Thumbs.db");
}

TEST_F(PathPagesTest, EntryDialogBrowsesForAFolder) {
  TfrmEditList dialog;
  QString asked_title;
  QString asked_start;
  QString answer = "/chosen";
  // Stands in for the folder chooser, so no real one opens. The answer is captured by reference,
  // which lets the test change what the next click returns.
  dialog.SetFolderBrowser([&](QWidget*, const QString& title, const QString& start) {
    asked_title = title;
    asked_start = start;
    return answer;
  });
  // The option is split from the path: "/start|NoSubfolders" puts "/start" into the edit, and that
  // is also where browsing starts.
  dialog.Prepare(tid::kAddIncludedFolder, tid::kAddIncludedFolderLabel, true, true,
                 "/start|NoSubfolders");
  EXPECT_EQ(dialog.edtValue->text(), "/start");
  dialog.btnBrowse->click();
  // The browser is titled with the label text, id 148, and not with the window title, id 147.
  EXPECT_EQ(asked_title, "text 148");
  EXPECT_EQ(asked_start, "/start");
  EXPECT_EQ(dialog.edtValue->text(), "/chosen");
  // A cancelled browser keeps the text.
  answer.clear();
  dialog.btnBrowse->click();
  EXPECT_EQ(dialog.edtValue->text(), "/chosen");

  QString result;
  // Confirmed turns a dialog result into an entry. It is called directly here, without showing the
  // dialog; kNo gives false and kYes fills in the text.
  EXPECT_FALSE(dialog.Confirmed(mr::kNo, &result));
  EXPECT_TRUE(dialog.Confirmed(mr::kYes, &result));
  EXPECT_EQ(result, "/chosen");
}

TEST_F(PathPagesTest, ExclusionQuestionModes) {
  TfrmExclude dialog;
  struct Case {
    TfrmExclude::TMode mode;
    const char* given;
    const char* shown;
    bool up;
    bool mask;
    bool subfolders;
    bool future;
  } cases[] = {
      {TfrmExclude::TMode::kExcludeFolder, " /data/photos/ ", "/data/photos", true, false, true,
       true},
      {TfrmExclude::TMode::kExcludeFileType, "*.tmp", "*.tmp", false, false, false, true},
      {TfrmExclude::TMode::kMask, "/data/", "/data", true, true, false, false},
  };
  for (const Case& c : cases) {
    // Prepare trims blanks and a trailing "/", so " /data/photos/ " is shown as "/data/photos",
    // while a file type such as "*.tmp" stays as it is. It also decides which controls the mode
    // offers, and one dialog object serves all three modes in turn.
    dialog.Prepare(c.mode, QString::fromUtf8(c.given));
    EXPECT_EQ(dialog.Text(), QString::fromUtf8(c.shown)) << c.given;
    EXPECT_EQ(!dialog.btnUp->isHidden(), c.up) << c.given;
    EXPECT_EQ(!dialog.btnMask->isHidden(), c.mask) << c.given;
    EXPECT_EQ(!dialog.chbSubfolders->isHidden(), c.subfolders) << c.given;
    EXPECT_EQ(!dialog.chbExcludeFromFuture->isHidden(), c.future) << c.given;
  }

  dialog.Prepare(TfrmExclude::TMode::kMask, "/a/b");
  dialog.btnUp->click();
  EXPECT_EQ(dialog.Text(), "/a");
  dialog.btnMask->click();
  EXPECT_EQ(dialog.Text(), "/a/*.*");
}

TEST_F(PathPagesTest, MaskHistoryKeepsEachTextOnceNewestFirst) {
  TfrmExclude dialog;
  dialog.SetHistory({"*.bak", "/x/**"});
  struct Case {
    const char* typed;
    int result;
    QStringList history;
  } cases[] = {
      {"/x/**", mr::kYes, {"/x/**", "*.bak"}},
      {"*.new/", mr::kYes, {"*.new", "/x/**", "*.bak"}},
      {"  ", mr::kCancel, {"*.new", "/x/**", "*.bak"}},
  };
  for (const Case& c : cases) {
    int result = 0;
    WhenShown(&dialog, [&] {
      dialog.cbxExclude->setEditText(QString::fromUtf8(c.typed));
      dialog.btnYes->click();
    });
    result = dialog.AskMask("");
    EXPECT_EQ(result, c.result) << c.typed;
    EXPECT_EQ(dialog.History(), c.history) << c.typed;
    EXPECT_EQ(dialog.cbxExclude->count(), c.history.size()) << c.typed;
  }
  // The folder question neither shows nor changes the history; No answers 7.
  WhenShown(&dialog, [&] {
    // The box is emptied for this question, yet History() still holds its three texts afterwards.
    EXPECT_EQ(dialog.cbxExclude->count(), 0);
    dialog.btnNo->click();
  });
  EXPECT_EQ(dialog.AskExcludeFolder("/data/"), mr::kNo);
  EXPECT_EQ(dialog.Text(), "/data");
  EXPECT_EQ(dialog.History().size(), 3);
}

TEST_F(PathPagesTest, CheckMenuActsOnTheListItWasOpenedFor) {
  TPageFilesFolders page;
  auto* menu = FindControl<TToggleMenu>(&page, "pumToggle");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(ToggleMenuOf(page.clbIncludedFiles), menu);
  Fill(*page.clbIncludedFiles, {"b", "-A", "c"});
  page.clbIncludedFiles->SelectOnly(2);
  // The first folder does not exist and the second does, but with an option behind its path. The
  // check for missing paths must look at the path alone, or it would drop the second entry too.
  Fill(*page.clbIncludedFolders, {tmp_.path() + "/gone", tmp_.path() + "|NoSubfolders"});

  int changed = 0;
  QObject::connect(page.clbIncludedFiles, &TPathListWidget::EntriesChanged, [&] { ++changed; });
  // PrepareFor sets the list the commands act on and which commands are offered, so it has to come
  // before any trigger. Removing missing paths makes no sense for file masks and is hidden for
  // them.
  menu->PrepareFor(page.clbIncludedFiles);
  EXPECT_FALSE(menu->mniRemoveMissingPaths->isVisible());
  menu->mniSort->trigger();
  // Check marks and the selection travel with their entries: "b, -A, c" with "c" selected becomes
  // "A, +b, +*c".
  EXPECT_EQ(Show(*page.clbIncludedFiles), "A, +b, +*c");
  menu->mniToggleAll->trigger();
  EXPECT_EQ(Show(*page.clbIncludedFiles), "+A, b, *c");
  menu->mniUncheckAll->trigger();
  EXPECT_EQ(Show(*page.clbIncludedFiles), "A, b, *c");
  menu->mniCheckAll->trigger();
  EXPECT_EQ(Show(*page.clbIncludedFiles), "+A, +b, +*c");
  // Four commands give four signals, so a command reports once however many entries it changes.
  EXPECT_EQ(changed, 4);

  menu->PrepareFor(page.clbIncludedFolders);
  EXPECT_TRUE(menu->mniRemoveMissingPaths->isVisible());
  menu->mniRemoveMissingPaths->trigger();
  EXPECT_EQ(Show(*page.clbIncludedFolders), S("+*" + tmp_.path() + "|NoSubfolders"));
  EXPECT_EQ(page.clbIncludedFolders->item(0)->text(), tmp_.path());
}

// A machine whose mount table the test writes; mount points are folders in a
// temporary folder, so their sizes can be measured.
class DrivePageTest : public PathPagesTest {
 protected:
  // The base fixture must run first, because it resets the string table that the drive kind names
  // are then written into.
  void SetUp() override {
    PathPagesTest::SetUp();
    const char* kinds[] = {"Floppy", "Removable", "CD-ROM", "Network", "Virtual", "RAM", "Local"};
    // The ids from kDriveFloppy to kDriveLocal are consecutive, and the names above are in the
    // same order. A kind added between them needs a name at the matching place, or the index runs
    // past the array.
    for (int id = tid::kDriveFloppy; id <= tid::kDriveLocal; ++id)
      Strings().Slot(1, id) = QLatin1String(kinds[id - tid::kDriveFloppy]);
    QDir().mkpath(tmp_.path() + "/dev");
    QDir().mkpath(tmp_.path() + "/sys/block");
    // The page reads its drives through these paths, so the result does not depend on what the
    // test machine has mounted. The mount table itself is written by Mount.
    paths_.mountinfo = tmp_.path() + "/mountinfo";
    paths_.sys_block = tmp_.path() + "/sys/block";
    paths_.dev = tmp_.path() + "/dev";
  }

  QString P(const char* name) const { return tmp_.path() + "/" + name; }

  // Writes the whole table in the layout of Linux's mountinfo, one line for each pair. The pair
  // {"cd", "dvd"} in first place becomes "100 1 11:0 / <folder>/dvd ro - iso9660 /dev/sr0 ro",
  // with the temporary folder in place of <folder>. The kinds known here are fixed, cd, nfs and
  // ram; another one would leave its line without a mount point.
  void Mount(const std::vector<std::pair<const char*, const char*>>& mounts) {
    QByteArray text;
    int id = 100;
    for (const auto& [kind, name] : mounts) {
      const QByteArray point = P(name).toUtf8();
      QDir().mkpath(QString::fromUtf8(point));
      const QByteArray k(kind);
      QByteArray tail;
      if (k == "fixed") tail = "8:1 / " + point + " rw - ext4 /dev/sda1 rw";
      if (k == "cd") tail = "11:0 / " + point + " ro - iso9660 /dev/sr0 ro";
      if (k == "nfs") tail = "0:50 / " + point + " rw - nfs4 nas:/export rw";
      if (k == "ram") tail = "0:40 / " + point + " rw - tmpfs tmpfs rw";
      text += QByteArray::number(id++) + " 1 " + tail + "\n";
    }
    WriteFile(paths_.mountinfo, text);
  }

  // Shows each drive relative to the temporary folder with its mark behind it, such as "disk+
  // ram-". Unlike Show, it ignores the selection.
  std::string Rows(const TPathListWidget& list) const {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
      out << QDir(tmp_.path()).relativeFilePath(list.ItemText(i)) + (list.IsChecked(i) ? "+" : "-");
    }
    return S(out.join(' '));
  }

  TSystemPaths paths_;
};

TEST_F(DrivePageTest, ShowOptionsRebuildTheListAndKeepMarks) {
  Mount({{"fixed", "disk"}, {"nfs", "nas"}, {"ram", "ram"}, {"cd", "dvd"}});
  TPageScanDrives page(paths_);
  page.RebuildDriveList();
  // With no show option set, only the local disk is listed, and a drive seen for the first time is
  // marked.
  EXPECT_EQ(Rows(*page.clbDrives), "disk+");

  // Changing a show option rebuilds the list by itself, so no call to RebuildDriveList follows.
  page.chbShowRam->SetChecked(true);
  page.chbShowRemote->SetChecked(true);
  // Rows already listed keep their places and new drives join at the end: ram was switched on
  // first, so it stands before nas although the table has them the other way round.
  EXPECT_EQ(Rows(*page.clbDrives), "disk+ ram+ nas+");
  EXPECT_EQ(page.Drives().Info(P("nas"))->MappedPath, "nas:/export");

  // A mark the user took off survives a refresh and hiding another kind.
  page.clbDrives->item(0)->setCheckState(Qt::Unchecked);
  page.btnRefreshDrives->click();
  EXPECT_EQ(Rows(*page.clbDrives), "disk- ram+ nas+");
  page.chbShowRemote->SetChecked(false);
  EXPECT_EQ(Rows(*page.clbDrives), "disk- ram+");
  // The disk is unmarked and the network drive is hidden, so ram is the one root left to scan.
  EXPECT_EQ(page.Drives().CheckedRoots(), QStringList{P("ram")});

  // The check menu sorts the rows; the order holds through a rebuild.
  auto* menu = ToggleMenuOf(page.clbDrives);
  menu->PrepareFor(page.clbDrives);
  EXPECT_FALSE(menu->mniRemoveMissingPaths->isVisible());
  // Swaps the rows directly, giving an order that neither the table nor sorting would produce, so
  // the rebuild is shown to keep it.
  page.clbDrives->Swap(0, 1);
  page.RebuildDriveList();
  EXPECT_EQ(Rows(*page.clbDrives), "ram+ disk-");
  menu->mniSort->trigger();
  page.RebuildDriveList();
  EXPECT_EQ(Rows(*page.clbDrives), "disk- ram+");

  // Double-clicking a drive inverts its mark.
  Q_EMIT page.clbDrives->itemDoubleClicked(page.clbDrives->item(0));
  EXPECT_EQ(Rows(*page.clbDrives), "disk+ ram+");

  page.ClearDrives();
  EXPECT_EQ(page.clbDrives->count(), 0);
}

TEST_F(DrivePageTest, SlowDrivesStayUnreadWhenAsked) {
  Mount({{"fixed", "disk"}, {"cd", "dvd"}});
  TPageScanDrives page(paths_);
  page.chbShowCDRom->SetChecked(true);
  page.RebuildDriveList();
  EXPECT_EQ(page.Drives().Info(P("dvd"))->FileSystem, "iso9660");

  page.chbNoRNDrivesUpdate->SetChecked(true);  // rebuilds without reading the slow ones
  // The drive stays in the list, but its file system is blank because it was not read; the local
  // disk is still read as usual.
  EXPECT_EQ(page.Drives().Info(P("dvd"))->FileSystem, "");
  EXPECT_EQ(page.Drives().Info(P("disk"))->FileSystem, "ext4");
  // The disc is the second row. Its mount point, device and kind are still known from the table,
  // while the fields that need reading stay empty.
  const QString summary = page.Drives().DriveSummary(1);
  EXPECT_TRUE(summary.startsWith(P("dvd") + " | /dev/sr0 | CD-ROM |  |  |  | "))
      << summary.toStdString();
  // A start-up rebuild reads every drive.
  page.RebuildDriveList();
  EXPECT_EQ(page.Drives().Info(P("dvd"))->FileSystem, "iso9660");

  // The rows draw without fault, sizes measured at paint time.
  page.resize(900, 300);
  // grab() paints the page into an image, and painting is what measures the sizes, so it must come
  // before the size check below.
  EXPECT_FALSE(page.grab().isNull());
  EXPECT_GE(page.Drives().Info(P("disk"))->TotalBytes, 0);
}

TEST_F(DrivePageTest, TheHintSummarisesTheDriveUnderTheMouse) {
  Mount({{"fixed", "disk"}, {"ram", "ram"}});
  TPageScanDrives page(paths_);
  page.chbShowRam->SetChecked(true);
  page.resize(700, 300);
  page.show();
  // The rows need their final layout before visualItemRect can give a usable position.
  QApplication::processEvents();
  QWidget* viewport = page.clbDrives->viewport();
  // Sends the tool tip event straight to the viewport instead of waiting for a resting mouse, and
  // returns an empty text when no hint is showing.
  auto hint_at = [&](QPoint pos) {
    QHelpEvent event(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const QRect second = page.clbDrives->visualItemRect(page.clbDrives->item(1));
  const QString hint = hint_at(second.center());
  EXPECT_EQ(S(hint), S(page.Drives().DriveSummary(1)));
  EXPECT_TRUE(hint.startsWith(P("ram") + " | tmpfs | RAM | tmpfs | ")) << S(hint);
  // Below the last drive there is no hint: the shown one goes (within two seconds).
  hint_at(QPoint(5, viewport->height() - 3));
  // Qt may take a moment to hide a tool tip, so events are processed until it has gone or two
  // seconds have passed.
  QElapsedTimer waited;
  waited.start();
  while (QToolTip::isVisible() && waited.elapsed() < 2000) QApplication::processEvents();
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(DrivePageTest, StoredDrivesComeBackOnlyWhileMounted) {
  Mount({{"fixed", "disk"}, {"fixed", "data"}});
  TPageScanDrives page(paths_);
  page.ClearDrives();
  EXPECT_TRUE(page.DriveKnown(P("data")));
  EXPECT_FALSE(page.DriveKnown(P("gone")));
  // Known from the mount table, so it is accepted together with its stored mark, here off. "gone"
  // is not mounted and is refused.
  EXPECT_TRUE(page.AddStoredDrive(P("data"), false));
  EXPECT_FALSE(page.AddStoredDrive(P("gone"), true));
  page.RebuildDriveList();
  // The stored drive keeps its place and its cleared mark through the rebuild; the disk was not
  // stored, so it joins behind it, marked.
  EXPECT_EQ(Rows(*page.clbDrives), "data- disk+");
}

// Drops on the shown main window, at the centre of a list or elsewhere.
class DropTest : public PathPagesTest {
 protected:
  void SetUp() override {
    PathPagesTest::SetUp();
    window_ = std::make_unique<TfrmTwinbaneMain>(store_);
    files_ = FindControl<TPageFilesFolders>(window_.get(), "tbsFilesFolders");
    exclusions_ = FindControl<TPageExclusions>(window_.get(), "tbsExclusions");
    // These choices make the lists visible and enabled, since a hidden or disabled list takes no
    // drop.
    files_->rdbIncludedFilesNamed->setChecked(true);
    files_->rdbIncludedOnlyFoldersNamed->setChecked(true);
    exclusions_->chbExcludeFiles->SetChecked(true);
    window_->resize(900, 700);
    window_->show();
    QDir().mkpath(tmp_.path() + "/folder");
    for (const char* name : {"a.jpg", "b.txt", "c"}) {
      WriteFile(tmp_.path() + "/folder/" + name, "x");
    }
  }

  // Events are processed after the switch so that the page is laid out before a test asks for
  // screen positions on it.
  void Show(int page) {
    window_->ShowPage(page);
    files_->UpdateControlStates();
    exclusions_->UpdateControlStates();
    QApplication::processEvents();
  }

  QPoint CentreOf(const char* list) {
    auto* w = FindControl<QWidget>(window_.get(), list);
    return w->mapToGlobal(w->rect().center());
  }

  std::string Entries(const char* list) {
    // Qualified because the member Show(int) hides the function of the same name that prints a
    // list.
    return twinbane::Show(*FindControl<TPathListWidget>(window_.get(), list));
  }

  QString F(const char* name) const { return tmp_.path() + "/folder/" + name; }

  // Declared before window_, so it is built first and destroyed after the window that was given
  // it.
  TRegistryStore store_;
  std::unique_ptr<TfrmTwinbaneMain> window_;
  TPageFilesFolders* files_ = nullptr;
  TPageExclusions* exclusions_ = nullptr;
};

TEST_F(DropTest, EachListTakesWhatSuitsIt) {
  const QString folder = tmp_.path() + "/folder";
  struct Case {
    int page;
    const char* list;
    QStringList paths;
    bool taken;
    QString entries;
  } cases[] = {
      {kPageFilesFolders, "clbIncludedFolders", {folder, F("a.jpg")}, true, "+*" + folder},
      {kPageExclusions, "clbExcludedFolders", {F("b.txt")}, true, "+*" + folder},
      {kPageFilesFolders, "clbIncludedFiles", {F("a.jpg"), folder, F("c")}, true, "+a.jpg, +*c"},
      {kPageExclusions,
       "clbExcludedFiles",
       {F("a.jpg"), F("b.txt"), F("c")},
       true,
       "+a.jpg, +b.txt, +*c"},
      // A folder on a file list adds nothing: the drop falls through.
      {kPageFilesFolders, "clbIncludedFiles", {folder}, false, "+a.jpg, +*c"},
  };
  // The rows share one window, so entries stay from one row to the next; the last row still
  // expects what the third one added. A folder list takes folders, and for a file the folder it
  // lies in, so dropping the folder together with a.jpg gives a single entry. A file list takes
  // bare file names and passes over folders. The last entry added ends up selected.
  for (const Case& c : cases) {
    Show(c.page);
    EXPECT_EQ(DropOnLists(window_.get(), CentreOf(c.list), c.paths), c.taken) << c.list;
    EXPECT_EQ(Entries(c.list), S(c.entries)) << c.list;
  }
}

TEST_F(DropTest, DropsBesideTheListsFallThrough) {
  const QStringList file{F("a.jpg")};
  Show(kPageFilesFolders);
  // Kept for later, when the same point is tried while another page is shown and while the list is
  // hidden.
  const QPoint files_centre = CentreOf("clbIncludedFiles");
  EXPECT_FALSE(DropOnLists(window_.get(), files_centre, {}));

  // The page's own area outside the lists.
  auto* radio = files_->rdbAllIncludedFiles;
  EXPECT_FALSE(DropOnLists(window_.get(), radio->mapToGlobal(radio->rect().center()), file));

  // Edges of the client area count; a pixel outside does not.
  auto* list = files_->clbIncludedFiles;
  // The contents rectangle starts inside the frame, so its first pixel belongs to the list's area
  // and the one diagonally before it does not.
  const QPoint corner = list->mapToGlobal(list->contentsRect().topLeft());
  EXPECT_FALSE(DropOnLists(window_.get(), corner - QPoint(1, 1), file));
  EXPECT_TRUE(DropOnLists(window_.get(), corner, file));

  // A list on a page not shown, a hidden list and a disabled list take nothing.
  Show(kPageList);
  EXPECT_FALSE(DropOnLists(window_.get(), files_centre, file));
  // Including all files hides the list, so the same point on the right page now finds nothing to
  // take the drop.
  files_->rdbAllIncludedFiles->setChecked(true);
  Show(kPageFilesFolders);
  EXPECT_FALSE(DropOnLists(window_.get(), files_centre, file));
  exclusions_->chbExcludeFiles->SetChecked(false);
  Show(kPageExclusions);
  EXPECT_FALSE(DropOnLists(window_.get(), CentreOf("clbExcludedFiles"), file));
  // The refused drop must also have left the list as empty as it was.
  EXPECT_EQ(Entries("clbExcludedFiles"), "");
}

}  // namespace
}  // namespace twinbane
