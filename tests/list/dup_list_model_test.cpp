/*
 * Checks that a Qt item model over the duplicate list tells its views about list changes
 * correctly, and that its cells show the right texts, marks and colours. Tests change the list
 * through its own commands or through the model, then compare the recorded signals, persistent
 * indexes and cell data with the list. Meanwhile a QAbstractItemModelTester watches the model; its
 * warnings are collected by a message handler and fail the test when the fixture is destroyed.
 * Most tests work on small real files in a temporary home.
 */
#include "list/dup_list_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <functional>

#include "i18n/text_ids.h"
#include "list/file_operations.h"
#include "list/list_file.h"
#include "list/list_find.h"
#include "list_fixture.h"
#include "platform/file_attrs.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"
#include "text/message_box.h"
#include "text/number_texts.h"

namespace twinbane {
namespace {

using testing::ScriptedMessageBox;
using testing::TempHome;
using testing::WriteFile;

// Every failure the model tester reports (it warns in its own category).
QStringList& TesterFailures() {
  // A Qt message handler is a plain function without state of its own, so the failures are kept in
  // a static list that handler and fixture both reach.
  static QStringList failures;
  return failures;
}

void CollectTesterFailures(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtDebugMsg && context.category && QByteArray(context.category) == "qt.modeltest") {
    TesterFailures() << text;
  }
}

// Checks the signals of one command: the count of each kind and that row ranges
// always fit the rows the model had when the range was announced.
class SignalLog {
 public:
  // Attach it after the list is filled, or the signals of the filling are counted too. The spies
  // count finished changes, while the connections below look at ranges when they are announced.
  explicit SignalLog(QAbstractItemModel* model)
      : inserted(model, &QAbstractItemModel::rowsInserted),
        removed(model, &QAbstractItemModel::rowsRemoved),
        layout(model, &QAbstractItemModel::layoutChanged),
        reset(model, &QAbstractItemModel::modelReset),
        data(model, &QAbstractItemModel::dataChanged) {
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [this, model](const QModelIndex&, int first, int last) {
                       // The rows are still present at this point, so the last one must lie below
                       // the current row count.
                       if (first < 0 || last >= model->rowCount() || first > last) ++bad_ranges;
                     });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted,
                     [this, model](const QModelIndex&, int first, int last) {
                       // The first row may equal the row count, which means appending. The last
                       // has no upper limit, because those rows do not exist yet.
                       if (first < 0 || first > model->rowCount() || first > last) ++bad_ranges;
                     });
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [this, model](const QModelIndex& a, const QModelIndex& b) {
                       // Changed cells must already exist, so both corners have to be valid and in
                       // order.
                       if (!a.isValid() || !b.isValid() || b.row() >= model->rowCount() ||
                           a.row() > b.row() || a.column() > b.column()) {
                         ++bad_ranges;
                       }
                     });
  }
  QSignalSpy inserted, removed, layout, reset, data;
  int bad_ranges = 0;
};

class DupListModelTest : public testing::ListTest {
 protected:
  DupListModelTest() : ops(list, box), model(list) {
    const std::pair<int, const char*> texts[] = {
        {tid::kPluralEnding, "s"},
        {tid::kConfirmTrashFile, "Move %s to the trash?"},
        {tid::kDuplicateFileGroup, "Group"},
        {tid::kFilesRemovedSummary, "%s file%s removed, %s bytes (%s)"},
        {tid::kDeleteCheckedCaption, "Delete checked"},
        {tid::kConfirmDeleteChecked, "Delete the checked files?"}};
    for (const auto& [id, text] : texts) SetText(id, QString::fromUtf8(text));
    ops.Options().remove_missing_files_before_delete_selected = false;
    TesterFailures().clear();
    // The handler goes in before the tester is built, because the tester already checks the model
    // in its constructor. Warning mode makes it log what it finds, which is what the handler
    // collects.
    previous_handler_ = qInstallMessageHandler(CollectTesterFailures);
    tester = std::make_unique<QAbstractItemModelTester>(
        &model, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  ~DupListModelTest() override {
    // The tester goes first, while the model still exists and the handler still collects; then the
    // old handler returns. The check comes last, so each test of this fixture also fails on tester
    // warnings it did not look for itself.
    tester.reset();
    qInstallMessageHandler(previous_handler_);
    EXPECT_TRUE(TesterFailures().isEmpty()) << TesterFailures().join('\n').toStdString();
  }

  QString Make(const QString& relative, const QByteArray& content = "data") {
    return WriteFile(home.Path() + QStringLiteral("/w/") + relative, content);
  }
  // Three groups of real files: a/1 b/1 c/1, a/2 b/2, a/3 b/3 (sizes 3, 2, 1).
  void FillTree() {
    std::vector<std::vector<TDupFile>> groups;
    const std::vector<std::pair<QString, QByteArray>> sets = {
        {QStringLiteral("1"), "333"}, {QStringLiteral("2"), "22"}, {QStringLiteral("3"), "1"}};
    for (const auto& [name, content] : sets) {
      groups.emplace_back();
      for (const char* folder : {"a", "b", "c"}) {
        // Only set 1 gets a file in folder c. Removing one file there leaves a group of two, while
        // in sets 2 and 3 it leaves a single file, which is no longer a group.
        if (name != QLatin1String("1") && QLatin1String(folder) == QLatin1String("c")) continue;
        const QString path = Make(QLatin1String(folder) + QLatin1Char('/') + name, content);
        struct stat st {};
        ::lstat(path.toUtf8().constData(), &st);
        // Size and time are those of the file just written, so the entry agrees with what is on
        // disk.
        groups.back().push_back(
            testing::File(path.toStdString(), content.size(), 100, 0, PackDosTime(st.st_mtime)));
      }
    }
    Fill(groups);
  }
  // Finds a file by path because sorting and removing move the rows; gives -1 when the file is not
  // listed.
  int RowOf(const QString& relative) const {
    const QString path = home.Path() + QStringLiteral("/w/") + relative;
    for (int row = 1; row < list.RowCount(); ++row) {
      if (list.FullPath(row) == path) return row;
    }
    return -1;
  }
  QPersistentModelIndex Keep(const QString& relative) {
    return QPersistentModelIndex(model.IndexOf(RowOf(relative), kColName));
  }
  // An invalid index gives an empty path, so a kept file whose index was lost fails the comparison
  // with its earlier path.
  QString PathAt(const QPersistentModelIndex& index) const {
    return index.isValid() ? list.FullPath(TDupListModel::ListRow(index)) : QString();
  }

  // Members are destroyed in reverse order: the model goes before the file operations, and the
  // temporary home outlives both.
  TempHome home;
  ScriptedMessageBox box;
  TFileOperations ops;
  TDupListModel model;
  std::unique_ptr<QAbstractItemModelTester> tester;
  QtMessageHandler previous_handler_ = nullptr;
};

// Each command reaches the views as the one change that fits it: long operations
// send a single layout change or reset at their end, single-row commands exact
// ranges. A persistent index (a view's selection) stays on its file, or goes
// invalid when its row went.
TEST_F(DupListModelTest, EveryCommandArrivesAsOneFittingChange) {
  struct Case {
    const char* name;
    // Runs only after the tree is filled, so the RowOf calls inside find the rows of the current
    // case.
    std::function<void()> command;
    // These count signals, not rows: one rowsRemoved may cover several rows.
    int inserted, removed, layout, reset;
    const char* kept;  // a file whose index must follow it
    const char* gone;  // a file whose row goes (its index turns invalid)
  };
  const Case cases[] = {
      {"delete checked files",
       [this] {
         list.SetChecked(RowOf(QStringLiteral("a/1")), true);
         list.SetChecked(RowOf(QStringLiteral("a/2")), true);
         list.SetChecked(RowOf(QStringLiteral("b/3")), true);
         // The command and each of the three files; the outcome asks nothing.
         box.Answers({mr::kYes, mr::kYes, mr::kYes, mr::kYes});
         // Group 1 keeps b/1 and c/1. Groups 2 and 3 are left with one file each and go as a
         // whole, so the index of b/2 turns invalid although b/2 was never checked. All this
         // arrives as one layout change.
         ops.DeleteSelected();
       },
       0, 0, 1, 0, "b/1", "b/2"},
      {"sort by size", [this] { list.SortList(kColSize, true); }, 0, 0, 1, 0, "c/1", nullptr},
      {"sort again (reverse)",
       [this] {
         list.SortList(kColName, true);
         list.SortList(kColName, false);
       },
       0, 0, 2, 0, "a/3", nullptr},
      {"filter by mask", [this] { FilterFiles(list, {QStringLiteral("2")}); }, 0, 0, 1, 0, "c/1",
       "a/2"},
      {"exclude a folder",
       [this] { ExcludeFolderFromList(list, home.Path() + QStringLiteral("/w/c/")); }, 0, 0, 1, 0,
       "b/3", "c/1"},
      {"remove one of three files", [this] { list.RemoveFileRow(RowOf(QStringLiteral("b/1"))); }, 0,
       1, 0, 0, "c/1", "b/1"},
      {"remove one of two files (the group goes)",
       [this] { list.RemoveFileRow(RowOf(QStringLiteral("a/2"))); }, 0, 2, 0, 0, "a/3", "b/2"},
      {"remove the current group",
       [this] {
         list.SelectRow(RowOf(QStringLiteral("a/3")));
         RemoveCurrentGroup(list);
       },
       1, 2, 0, 0, "a/2", "b/3"},
      {"load a list file",
       [this] {
         TListFile file(list);
         const QString path = home.Path() + QStringLiteral("/saved.twl");
         // A failed ASSERT leaves only this lambda, not the test. The loaded list names the same
         // files as before, yet the index of a/1 is invalid afterwards, since a model reset drops
         // persistent indexes.
         ASSERT_TRUE(file.SaveListFile(path, false));
         ASSERT_TRUE(file.LoadListFile(path, false, false));
       },
       1, 1, 0, 1, nullptr, "a/1"},
      {"clear the list", [this] { list.ClearList(); }, 0, 0, 0, 1, nullptr, "a/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled anew for each case, because the commands take rows away and the delete case acts on
    // the files themselves.
    FillTree();
    const QPersistentModelIndex kept =
        c.kept ? Keep(QLatin1String(c.kept)) : QPersistentModelIndex();
    const QPersistentModelIndex gone =
        c.gone ? Keep(QLatin1String(c.gone)) : QPersistentModelIndex();
    const QString kept_path = PathAt(kept);
    // Without this check, an index that was never valid would pass the later test that it has
    // turned invalid.
    ASSERT_EQ(gone.isValid(), c.gone != nullptr);
    SignalLog log(&model);
    c.command();
    EXPECT_EQ(log.inserted.count(), c.inserted);
    EXPECT_EQ(log.removed.count(), c.removed);
    EXPECT_EQ(log.layout.count(), c.layout);
    EXPECT_EQ(log.reset.count(), c.reset);
    EXPECT_EQ(log.bad_ranges, 0);
    if (c.kept) {
      EXPECT_EQ(PathAt(kept), kept_path);
    }
    EXPECT_FALSE(gone.isValid());
    // The list counts one row more than the model shows, so list rows and model rows must be
    // converted with IndexOf and ListRow.
    EXPECT_EQ(model.rowCount(), list.RowCount() - 1);
    list.ClearList();
  }
}

// Check marks: set through the model they run the list's check command (status
// texts follow); set by list commands they reach the views as changed cells, one
// range for a whole operation.
TEST_F(DupListModelTest, CheckMarksTravelBothWays) {
  SetText(tid::kCheckedInFiles, "%s (%s) in %s checked");
  FillTree();
  const int row = RowOf(QStringLiteral("b/2"));
  const QModelIndex check = model.IndexOf(row, kColCheck);
  EXPECT_TRUE(model.flags(check) & Qt::ItemIsUserCheckable);
  // b/2 is the second file of its group, so the header lies two rows above it.
  EXPECT_FALSE(model.flags(model.IndexOf(row - 2, kColCheck)) & Qt::ItemIsUserCheckable);

  SignalLog log(&model);
  EXPECT_TRUE(model.setData(check, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(list.IsChecked(row));
  EXPECT_EQ(model.data(check, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(list.StatusText(2).contains(QStringLiteral("in 1 checked")));
  // One changed cell is expected, so both corners of the range are the check cell itself.
  ASSERT_EQ(log.data.count(), 1);
  EXPECT_EQ(log.data[0][0].toModelIndex(), check);
  EXPECT_EQ(log.data[0][1].toModelIndex(), check);
  // A header row has no check box; setting one there changes nothing.
  EXPECT_FALSE(model.setData(model.IndexOf(row - 2, kColCheck), Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(list.IsChecked(row - 2));

  log.data.clear();
  list.CheckAllRows(TDupList::TCheckCommand::kToggle);
  ASSERT_EQ(log.data.count(), 1);
  const QModelIndex first = log.data[0][0].toModelIndex();
  const QModelIndex last = log.data[0][1].toModelIndex();
  // The range may be wider than the files and runs across the headers and empty rows between
  // groups; it only has to reach from a/1 to b/3.
  EXPECT_LE(first.row(), model.IndexOf(RowOf(QStringLiteral("a/1")), 0).row());
  EXPECT_GE(last.row(), model.IndexOf(RowOf(QStringLiteral("b/3")), 0).row());
  EXPECT_EQ(first.column(), kColCheck);
  EXPECT_EQ(log.layout.count() + log.reset.count() + log.removed.count(), 0);
  // The plain index from the start is still usable here because the toggle moved no rows, as the
  // line on layout, reset and removal shows. b/2 was checked before, so the toggle clears it.
  EXPECT_EQ(model.data(check, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(log.bad_ranges, 0);
}

// What each cell shows and how: texts, hints, alignment, the bold group header,
// and the colours of the current row, the sorted column, rows below a full match
// and files that are gone.
TEST_F(DupListModelTest, RolesFollowTheListDisplayRules) {
  // Each colour has its own value, so a cell painted by the wrong rule cannot pass by chance.
  TListColors colors;
  colors.selection = 0x010101;
  colors.sorted = 0x020202;
  colors.background = 0x030303;
  colors.caption = 0x040404;
  colors.text = 0x050505;
  colors.text_below_100 = 0x060606;
  colors.not_found = 0x070707;
  model.SetColors(colors);
  list.Options().simplify_sizes = true;
  const QString kept = Make(QStringLiteral("x/kept"), "abc");
  const QString partial = Make(QStringLiteral("y/partial"), "abc");
  // This path is listed but never written to disk, which makes it the missing file. The other two
  // hold 3 bytes and are listed with 3,000,000, so the sizes shown below come from the list.
  const QString gone = home.Path() + QStringLiteral("/w/z/gone");
  Fill({{testing::File(kept.toStdString(), 3000000, 100),
         testing::File(partial.toStdString(), 3000000, 97.5),
         testing::File(gone.toStdString(), 3000000, 100)}},
       true);
  const int header = RowOf(QStringLiteral("x/kept")) - 1;
  const int kept_row = header + 1, partial_row = header + 2, gone_row = header + 3;
  list.SelectRow(partial_row);

  struct Cell {
    int row, col, role;
    QVariant expected;
  };
  const int right = Qt::AlignRight | Qt::AlignVCenter;
  const int left = Qt::AlignLeft | Qt::AlignVCenter;
  // Text and background colours are chosen separately: the current row gets the selection
  // background but keeps the text colour for a match of 97.5. The size cell shows the short form
  // and its hint the full number.
  const Cell cells[] = {
      {header, kColFolder, Qt::DisplayRole, QStringLiteral("----- Group -----")},
      {header, kColFolder, TDupListModel::kIsGroupHeaderRole, true},
      {kept_row, kColFolder, TDupListModel::kIsGroupHeaderRole, false},
      {kept_row, kColName, Qt::DisplayRole, QStringLiteral("kept")},
      {kept_row, kColSize, Qt::DisplayRole, SimplifySize(3000000)},
      {kept_row, kColSize, Qt::ToolTipRole, QStringLiteral("3,000,000")},
      {kept_row, kColSize, Qt::TextAlignmentRole, right},
      {kept_row, kColMatch, Qt::TextAlignmentRole, right},
      {kept_row, kColName, Qt::TextAlignmentRole, left},
      {kept_row, kColCheck, Qt::CheckStateRole, static_cast<int>(Qt::Unchecked)},
      {header, kColCheck, Qt::CheckStateRole, QVariant()},
      {kept_row, kColName, TDupListModel::kForegroundRgbRole, colors.text},
      {partial_row, kColName, TDupListModel::kForegroundRgbRole, colors.text_below_100},
      {gone_row, kColName, TDupListModel::kForegroundRgbRole, colors.not_found},
      {kept_row, kColName, TDupListModel::kBackgroundRgbRole, colors.background},
      {partial_row, kColName, TDupListModel::kBackgroundRgbRole, colors.selection},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col << " role " << c.role);
    const QVariant value = model.data(model.IndexOf(c.row, c.col), c.role);
    EXPECT_EQ(value, c.expected) << value.toString().toStdString();
  }
  EXPECT_EQ(model.headerData(kColName, Qt::Horizontal, Qt::DisplayRole),
            QVariant(QStringLiteral("C488")));
  EXPECT_EQ(model.headerData(kColName, Qt::Horizontal, TDupListModel::kBackgroundRgbRole),
            QVariant(colors.caption));

  // Moving the current row repaints the row it left and the row it reached; the
  // file that no longer exists is drawn in the normal colour when the check is off.
  SignalLog log(&model);
  list.SelectRow(kept_row);
  EXPECT_EQ(log.data.count(), 2);
  EXPECT_EQ(model.data(model.IndexOf(partial_row, kColName), TDupListModel::kBackgroundRgbRole),
            QVariant(colors.background));
  list.Options().check_file_existence = false;
  EXPECT_EQ(model.data(model.IndexOf(gone_row, kColName), TDupListModel::kForegroundRgbRole),
            QVariant(colors.text));

  list.SortList(kColSize, true);
  // Looked up again because sorting may have moved the file. It is not on the current row, so its
  // size cell shows the colour of the sorted column instead of the selection.
  const int now = RowOf(QStringLiteral("y/partial"));
  EXPECT_EQ(model.data(model.IndexOf(now, kColSize), TDupListModel::kBackgroundRgbRole),
            QVariant(colors.sorted));
}

// An aborted filter empties the list: the open layout change is closed before the
// reset, so the calls stay paired, and the views end with the empty list.
TEST_F(DupListModelTest, AbortedFilterClosesItsChangeBeforeTheReset) {
  FillTree();
  // Counted from the pumps already made, so the abort falls into the filter and not into the
  // filling before it.
  host.abort_at = host.pumps + 3;
  SignalLog log(&model);
  QSignalSpy about_layout(&model, &QAbstractItemModel::layoutAboutToBeChanged);
  QSignalSpy about_reset(&model, &QAbstractItemModel::modelAboutToBeReset);
  FilterFiles(list, {QStringLiteral("*")});
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(about_reset.count(), 1);
  EXPECT_EQ(log.reset.count(), 1);
  // Compares opened with closed layout changes. A view prepares for a change on the first signal
  // and finishes on the second, so a missing partner would leave it halfway.
  EXPECT_EQ(about_layout.count(), log.layout.count());
  // The emptied list still has 2 rows, of which the model shows 1.
  EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace twinbane
