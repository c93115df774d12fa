/*
 * Checks how the grid of duplicate files decides the look of its cells and how it answers mouse
 * and keyboard. SetUp writes small files, describes them to a list as scan records and puts a
 * model with known colours over that list. Look then asks for the look of one cell with a made-up
 * text width and no window, while ShownGrid opens a grid on the same model for simulated clicks
 * and keys. Results of clicks are mostly read back from the list, which the grid and the tests
 * share. Rows are looked up by file name, because sorting moves them.
 */
#include "app/ui/list_grid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/main_window.h"
#include "engine/dup_file.h"
#include "gui/gui_app.h"
#include "i18n/language_files.h"
#include "i18n/string_table.h"
#include "list/dup_list.h"
#include "list/dup_list_model.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// One file of the fixture, filled by position from the table in SetUp, so the order of the fields
// matters. The match is a double because one file has 97.5, just under a full match.
struct TFileSpec {
  const char* folder;
  const char* name;
  int size;
  double match;
};

// A filled list of real files: group 1 holds three equal files, one of them below a
// full match; group 2 two files in a folder with a long name.
class ListGrid : public ::testing::Test {
 protected:
  // The application object has to exist before the tests create widgets. A failed ASSERT in here
  // also keeps the test body from running, so no test works on a half-filled list.
  void SetUp() override {
    GuiApp();
    ASSERT_TRUE(dir_.isValid());
    // Group 1 is out of alphabetical order (b, a, c), so that a sort by name is visible in the row
    // order. The 3000000 bytes give a size text long enough to be cut in a narrow cell.
    const std::vector<std::vector<TFileSpec>> groups = {
        {{"b", "b.txt", 3000000, 100}, {"a", "a.txt", 3000000, 97.5}, {"c", "c.txt", 3000000, 100}},
        {{"a_folder_with_a_rather_long_name", "x.bin", 10, 100},
         {"a_folder_with_a_rather_long_name", "y.bin", 10, 100}}};
    // The records form a flat sequence in which markers enclose the groups. Here that is one end
    // marker, begin + 3 files + end, begin + 2 files + end, and a last end marker: 11 records.
    std::vector<TDupFile> records{TDupFile::GroupEnd()};
    int number = 0;
    for (const auto& group : groups) {
      records.push_back(TDupFile::GroupBegin(++number));
      for (const TFileSpec& spec : group) {
        const QString folder = dir_.filePath(QString::fromLatin1(spec.folder));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(spec.name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file on disk has 16 bytes whatever size its record states. The tests need the file
        // to exist, not to have that size.
        file.write(QByteArray(16, 'x'));
        TDupFile f;
        f.Path = path.toStdString();
        f.Name = spec.name;
        f.Size = spec.size;
        f.Match = spec.match;
        records.push_back(f);
      }
      records.push_back(TDupFile::GroupEnd());
    }
    records.push_back(TDupFile::GroupEnd());
    // A fixed type text keeps the type column the same on every machine.
    list_.SetTypeNameSource([](const QString&) { return QStringLiteral("Some type"); });
    model_ = std::make_unique<TDupListModel>(list_);
    ASSERT_TRUE(list_.FillFromScan(records, true));
    TListColors colors;
    // Colours are written 0xRRGGBB: 0x112233 is expected back as QColor(0x11, 0x22, 0x33) and
    // 0x0000FF as pure blue. The six values all differ, so a wrong choice of colour cannot pass by
    // chance.
    colors.selection = 0x112233;
    colors.sorted = 0x445566;
    colors.background = 0xFFFFFF;
    colors.text = 0x010101;
    colors.text_below_100 = 0x0000FF;
    colors.not_found = 0x808080;
    model_->SetColors(colors);
  }

  // The list row of the file with this name.
  int RowOf(const QString& name) const {
    // Names are unique in the fixture, so the first hit is the row. A missing name is reported as
    // a non-fatal failure and gives -1, which means that the calling test goes on with that row
    // number.
    for (int row = 1; row < list_.RowCount(); ++row) {
      if (list_.IsFileRow(row) && list_.Cell(kColName, row) == name) return row;
    }
    ADD_FAILURE() << "no row for " << name.toStdString();
    return -1;
  }
  // Finds the first group header, which is that of group 1 while the list is unsorted. Unlike
  // RowOf it returns -1 without reporting a failure.
  int GroupHeaderRow() const {
    for (int row = 1; row < list_.RowCount(); ++row) {
      if (list_.IsGroupHeaderRow(row)) return row;
    }
    return -1;
  }
  // The names of the file rows in list order.
  QStringList Names() const {
    QStringList names;
    for (int row = 1; row < list_.RowCount(); ++row) {
      if (list_.IsFileRow(row)) names << list_.Cell(kColName, row);
    }
    return names;
  }

  // Replaces font metrics by a fixed width, 7 pixels a character and 8 in bold, so the expected
  // positions and cuts can be worked out by hand and do not depend on installed fonts. A plain
  // text of 10 characters is 70 pixels wide, a bold one 80.
  TCellLook Look(int row, int col, int width) const {
    return DecideCellLook(*model_, model_->IndexOf(row, col), width,
                          [](const QString& text, bool bold) {
                            return static_cast<int>(text.size()) * (bold ? 8 : 7);
                          });
  }

  // The caller owns the grid. As a local of the test body it is destroyed before the fixture's
  // model and list, which it uses. The wait matters because clicks need a laid-out window, but a
  // timeout is only a non-fatal failure.
  std::unique_ptr<TListGrid> ShownGrid() {
    auto grid = std::make_unique<TListGrid>();
    grid->SetListModel(model_.get());
    grid->resize(900, 400);
    grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get(), 5000));
    return grid;
  }

  // The middle of a caption, in coordinates of the header's viewport. The middle keeps clear of
  // the section borders, where a press would start a change of width and not a click.
  QPoint CaptionPoint(const QHeaderView* header, int col) const {
    return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                  header->height() / 2);
  }

  // Members are destroyed in reverse order, so the model goes before the list it was built on, and
  // the folder with the files goes after both. Keep the list declared above the model.
  testing::TempHome home_;
  QTemporaryDir dir_;
  TDupList list_;
  std::unique_ptr<TDupListModel> model_;
};

// Asks for the look of cells in three situations: an ordinary row, the current row, and a row
// whose file has vanished.
TEST_F(ListGrid, ColoursFollowMatchCurrentRowAndExistence) {
  const int full = RowOf(QStringLiteral("b.txt"));
  const int partial = RowOf(QStringLiteral("a.txt"));
  // The current row is parked on a group header, so that the selection colour does not hide the
  // ordinary background of the two file rows.
  list_.SelectRow(GroupHeaderRow());
  struct TCase {
    int row;
    int col;
    QColor foreground;
  };
  // b.txt has a match of 100 and gets the normal text colour; a.txt has 97.5 and gets the colour
  // for less than 100, in the folder and size columns as well as in the match column.
  const TCase cases[] = {
      {full, kColFolder, QColor(0x01, 0x01, 0x01)}, {full, kColMatch, QColor(0x01, 0x01, 0x01)},
      {partial, kColFolder, QColor(0, 0, 255)},     {partial, kColSize, QColor(0, 0, 255)},
      {partial, kColMatch, QColor(0, 0, 255)},
  };
  for (const TCase& c : cases) {
    const TCellLook look = Look(c.row, c.col, 400);
    EXPECT_EQ(look.foreground, c.foreground) << "row " << c.row << " col " << c.col;
    EXPECT_EQ(look.background, QColor(Qt::white)) << "row " << c.row << " col " << c.col;
  }
  // The current row has the selection colour in every cell.
  list_.SelectRow(partial);
  EXPECT_EQ(Look(partial, kColName, 400).background, QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(Look(partial, kColCheck, 400).background, QColor(0x11, 0x22, 0x33));
  // A file deleted behind the list's back turns grey at the next paint.
  ASSERT_TRUE(QFile::remove(list_.FullPath(full)));
  // This row was 0x010101 above and is not the current row now, so the grey can come only from the
  // missing file. It also shows that the existence of a file is looked up when the look is
  // decided, not when the list is filled.
  EXPECT_EQ(Look(full, kColName, 400).foreground, QColor(0x80, 0x80, 0x80));
}

// Uses cell widths from 2000 down to 3 pixels to show where a text starts and which end of it
// gives way.
TEST_F(ListGrid, CellsAreShortenedAndPlacedByTheirAlignment) {
  const int row = RowOf(QStringLiteral("x.bin"));
  // The expected texts come from the model, because the folder lies below a temporary directory
  // with a different name in each run.
  const QString folder = model_->data(model_->IndexOf(row, kColFolder)).toString();
  const QString size = model_->data(model_->IndexOf(row, kColSize)).toString();
  ASSERT_FALSE(folder.isEmpty());

  // Wide cells: the whole text; the folder text after the icon room, the size
  // ending at the right edge.
  TCellLook look = Look(row, kColFolder, 2000);
  EXPECT_EQ(look.text, folder);
  EXPECT_EQ(look.x, kIconRoom);
  EXPECT_FALSE(look.right_aligned);
  look = Look(row, kColSize, 200);
  EXPECT_EQ(look.text, size);
  EXPECT_TRUE(look.right_aligned);
  // A right-aligned text ends 5 pixels before the cell's right edge. A text of 5 characters is 35
  // pixels wide and would start at 200 - (35 + 5) = 160.
  EXPECT_EQ(look.x, 200 - (7 * static_cast<int>(size.size()) + 5));

  // Narrow cells: left-aligned text loses its end, right-aligned text its start.
  look = Look(row, kColFolder, 100);
  EXPECT_TRUE(look.text.endsWith(QStringLiteral("..."))) << look.text.toStdString();
  // Without its three dots the shortened text must be an unchanged beginning of the folder.
  EXPECT_TRUE(folder.startsWith(look.text.chopped(3)));
  // The room allows 10 characters including the dots: 7 * 10 + 26 = 96 is below 100, while 11
  // characters would need 103.
  EXPECT_LT(7 * look.text.size() + 26, 100);
  // Uses b.txt because its size text is longer than that of the 10-byte x.bin. At 40 pixels 4
  // characters fit, dots included (7 * 4 + 5 = 33); a fifth would reach 40, which is no longer
  // below the width.
  look = Look(RowOf(QStringLiteral("b.txt")), kColSize, 40);
  EXPECT_TRUE(look.text.startsWith(QStringLiteral("..."))) << look.text.toStdString();
  EXPECT_LT(7 * look.text.size() + 5, 40);
  // The start follows from the shortened text, not the full one: with 4 characters left it is 40 -
  // 33 = 7.
  EXPECT_EQ(look.x, 40 - (7 * static_cast<int>(look.text.size()) + 5));
  // Nothing fits: only the dots are left.
  EXPECT_EQ(Look(row, kColName, 3).text, QStringLiteral("..."));

  // A group header is bold, expanded and has no icon room; a file row's column 0
  // is a check box without text.
  look = Look(GroupHeaderRow(), kColFolder, 2000);
  EXPECT_TRUE(look.bold);
  EXPECT_EQ(look.x, 0);
  EXPECT_TRUE(look.text.startsWith(QStringLiteral("----- "))) << look.text.toStdString();
  EXPECT_FALSE(Look(GroupHeaderRow(), kColCheck, 30).check_box);
  list_.SetChecked(row, true);
  look = Look(row, kColCheck, 30);
  EXPECT_TRUE(look.check_box);
  EXPECT_TRUE(look.checked);
  EXPECT_TRUE(look.text.isEmpty());
}

// Plays a press with a small drag, two clicks and a pulled border against the header, and reads
// the sort state and the order of names after them.
TEST_F(ListGrid, CaptionClicksSortAndBorderPullsDoNot) {
  auto grid = ShownGrid();
  QHeaderView* header = grid->horizontalHeader();
  const QStringList unsorted = Names();

  // The pointer moved more than 2 pixels while the button was down: no sort.
  const QPoint name_caption = CaptionPoint(header, kColName);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, name_caption);
  // Three pixels is the smallest whole distance beyond the tolerance of 2, so this checks the
  // limit itself.
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, name_caption + QPoint(3, 0));
  EXPECT_FALSE(list_.SortState().Sorted());
  EXPECT_EQ(Names(), unsorted);

  // A click on the name caption sorts every group ascending, a second one reverses.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name_caption);
  EXPECT_EQ(list_.SortState().column, kColName);
  EXPECT_TRUE(list_.SortState().ascending);
  EXPECT_EQ(Names(), (QStringList{"a.txt", "b.txt", "c.txt", "x.bin", "y.bin"}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name_caption);
  EXPECT_FALSE(list_.SortState().ascending);
  // The descending order turns round the groups too: the files of group 2 now come before those of
  // group 1, but no group is mixed with the other.
  EXPECT_EQ(Names(), (QStringList{"y.bin", "x.bin", "c.txt", "b.txt", "a.txt"}));

  // Pulling the border of the type column out and almost back changes its width
  // and does not sort.
  const int before = header->sectionSize(kColType);
  // One pixel inside the right end of the type section, where a press takes hold of the border.
  const QPoint border(header->sectionViewportPosition(kColType) + before - 1, header->height() / 2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
  // The pointer goes 30 pixels out and returns to 2 pixels from its start. Judged by the end
  // points alone this would still count as a click, so the pull has to be recognised by other
  // means.
  for (const QPoint& step : {border + QPoint(30, 0), border + QPoint(2, 0)}) {
    // The event is built by hand so that it states that the left button is held: no button changes
    // during a move, hence NoButton first and LeftButton as the pressed state.
    QMouseEvent move(QEvent::MouseMove, step, header->viewport()->mapToGlobal(step), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &move);
  }
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(2, 0));
  EXPECT_NE(header->sectionSize(kColType), before);
  // The sort is still the descending one left by the second caption click. A sort by type, or a
  // further reversal, would show here.
  EXPECT_EQ(list_.SortState().column, kColName);
  EXPECT_FALSE(list_.SortState().ascending);
}

// Clicks through the check, name and header cells of one grid in turn; each part starts from the
// mark and the current row that the part before it left.
TEST_F(ListGrid, CheckColumnClicksAndSpaceSwitchTheMark) {
  auto grid = ShownGrid();
  const int row = RowOf(QStringLiteral("b.txt"));
  const bool start = list_.IsChecked(row);
  // Anywhere in the cell, the box in its middle or the cell's left edge, one click
  // switches the mark once.
  const QRect cell = grid->visualRect(model_->IndexOf(row, kColCheck));
  // Each point is clicked twice, which returns the mark to its starting state before the next
  // point is tried. A click that counted double would show as no change at the first check.
  for (const QPoint& check : {cell.center(), cell.topLeft() + QPoint(6, cell.height() / 2)}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, check);
    EXPECT_EQ(list_.CurrentRow(), row);
    EXPECT_EQ(list_.IsChecked(row), !start);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, check);
    EXPECT_EQ(list_.IsChecked(row), start);
  }

  // A click elsewhere in the row only selects it.
  const QPoint name = grid->visualRect(model_->IndexOf(row, kColName)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, name);
  EXPECT_EQ(list_.IsChecked(row), start);

  // Space switches the current file row's mark; on a group header it does nothing.
  grid->setFocus();
  // The name click above left b.txt as the current row, so the key acts on it.
  QTest::keyClick(grid.get(), Qt::Key_Space);
  EXPECT_EQ(list_.IsChecked(row), !start);
  const int header_row = GroupHeaderRow();
  // Clicking the check cell of a header moves the current row there but has no mark to switch. The
  // key that follows therefore has no file to act on.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(model_->IndexOf(header_row, kColCheck)).center());
  EXPECT_EQ(list_.CurrentRow(), header_row);
  QTest::keyClick(grid.get(), Qt::Key_Space);
  EXPECT_EQ(list_.IsChecked(row), !start);
  // Shows that no other file was marked along the way. If b.txt began unmarked, it is now the
  // single marked file and the count is 1.
  EXPECT_EQ(list_.CountChecked().files, start ? 0 : 1);
}

// Calls HintAt directly, so neither a hovering pointer nor the delay of a tool tip is involved.
TEST_F(ListGrid, HintsShowForCutTextsAndForSizes) {
  auto grid = ShownGrid();
  const int row = RowOf(QStringLiteral("x.bin"));
  const QModelIndex folder = model_->IndexOf(row, kColFolder);
  grid->setColumnWidth(kColFolder, 60);
  QPoint where;
  // At 60 pixels the folder text is cut, so the hint supplies it in full. The second argument
  // receives the place for the hint: at the cell's top, moved right by the icon room, where the
  // text itself begins.
  EXPECT_EQ(grid->HintAt(grid->visualRect(folder).center(), &where),
            model_->data(folder, Qt::ToolTipRole).toString());
  EXPECT_EQ(where, grid->visualRect(folder).topLeft() + QPoint(kIconRoom, 0));
  grid->setColumnWidth(kColFolder, 2000);
  grid->SetLeftColumn(0);
  // At 2000 pixels the column is wider than the 900-pixel window, and its centre would lie
  // outside. The probe is therefore placed near the cell's left edge, after the view has been set
  // back to column 0.
  EXPECT_TRUE(grid->HintAt(grid->visualRect(folder).topLeft() + QPoint(5, 5)).isEmpty());
  // The size always has a hint: the exact byte count.
  const QModelIndex size = model_->IndexOf(row, kColSize);
  // The folder column is made narrow again so that the size column comes back into the window.
  grid->setColumnWidth(kColFolder, 100);
  grid->setColumnWidth(kColSize, 300);
  EXPECT_FALSE(grid->HintAt(grid->visualRect(size).center()).isEmpty());
}

// Checks both directions of the link between the list's current row and the view's. The view's
// index is turned into a list row with ListRow, as the two need not count alike.
TEST_F(ListGrid, TheViewFollowsTheListsCurrentRow) {
  auto grid = ShownGrid();
  const int row = RowOf(QStringLiteral("y.bin"));
  list_.SelectRow(row);
  EXPECT_EQ(TDupListModel::ListRow(grid->currentIndex()), row);
  // And a row chosen in the view becomes the list's current row.
  const int other = RowOf(QStringLiteral("a.txt"));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(model_->IndexOf(other, kColName)).center());
  EXPECT_EQ(list_.CurrentRow(), other);
}

// Builds a small window with its own menu of four items. The grid is not handed this menu: the
// common window and the object name are what connect them.
TEST_F(ListGrid, ARightClickOnAFileRowOpensTheReadiedListMenu) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new TListGrid(&window);
  layout->addWidget(grid);
  grid->SetListModel(model_.get());
  auto* menu = new QMenu(&window);
  menu->setObjectName(QStringLiteral("pumDupFiles"));
  QFont bold = menu->font();
  bold.setBold(true);
  struct TItem {
    const char* name;
    const char* text;
  };
  // The texts carry surplus blanks on purpose, which the preparation has to remove before it
  // centres the captions. Names ending in Cap are the captions and get a bold font, so they must
  // be measured with that font.
  for (const TItem& item : {TItem{"mniCurrentFileCap", "  - current file: -"},
                            TItem{"mniRun", "Open the file with its program  "},
                            TItem{"mniFindNext", "Find next"}, TItem{"mniListCap", "- list: -"}}) {
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setObjectName(QString::fromLatin1(item.name));
    if (QByteArray(item.name).endsWith("Cap")) action->setFont(bold);
  }
  window.resize(900, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));

  // On a group header no menu opens; on a file row it does, readied.
  const int header_row = GroupHeaderRow();
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {},
                    grid->visualRect(model_->IndexOf(header_row, kColName)).center());
  // The right click still moves the current row to the header, even though no menu follows.
  EXPECT_EQ(list_.CurrentRow(), header_row);
  EXPECT_FALSE(menu->isVisible());
  const int row = RowOf(QStringLiteral("b.txt"));
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {},
                    grid->visualRect(model_->IndexOf(row, kColName)).center());
  EXPECT_EQ(list_.CurrentRow(), row);
  ASSERT_TRUE(menu->isVisible());
  menu->close();

  auto* find_next = FindControl<QAction>(menu, "mniFindNext");
  // No search text has been set so far, so there is nothing to find again and the item is hidden.
  EXPECT_FALSE(find_next->isVisible());
  EXPECT_EQ(FindControl<QAction>(menu, "mniRun")->text(),
            QStringLiteral("Open the file with its program"));
  // The command text without its trailing blanks is the widest item, so the captions are centred
  // over its width.
  const int widest = QFontMetrics(menu->font())
                         .horizontalAdvance(QStringLiteral("Open the file with its program"));
  for (const char* name : {"mniCurrentFileCap", "mniListCap"}) {
    const QString text = FindControl<QAction>(menu, name)->text();
    const QString bare = text.trimmed();
    const QFontMetrics metrics(bold);
    // Half the free width, counted in whole blanks of the bold font. With a widest item of 200
    // pixels, a caption of 60 and a blank of 4, this gives (200 - 60) / 2 / 4 = 17 blanks.
    const int blanks = (widest - metrics.horizontalAdvance(bare)) / 2 /
                       metrics.horizontalAdvance(QLatin1Char(' '));
    // With 0 blanks the next check would also pass for a caption that was not centred at all.
    EXPECT_GT(blanks, 0) << name;
    EXPECT_EQ(text, QString(blanks, QLatin1Char(' ')) + bare) << name;
  }
  // After a search "Find next" shows; preparing again keeps the captions centred.
  list_.Search().text = QStringLiteral("b");
  PrepareListMenu(menu, true);
  EXPECT_TRUE(find_next->isVisible());
  EXPECT_EQ(FindControl<QAction>(menu, "mniListCap")->text().trimmed(),
            QStringLiteral("- list: -"));
}

// Gives the columns before the last one a fixed width and expects the last one to take what is
// left, then walks the leftmost column to both ends.
TEST_F(ListGrid, FillerColumnTakesTheFreeRoom) {
  auto grid = ShownGrid();
  int sum = 0;
  for (int col = 0; col < kColMarker; ++col) {
    grid->setColumnWidth(col, 60);
    sum += 60;
  }
  // A precondition: without free room in the viewport the equation below would have no meaning.
  ASSERT_LT(sum, grid->viewport()->width());
  EXPECT_EQ(grid->columnWidth(kColMarker), grid->viewport()->width() - sum);
  // Arrow keys move the leftmost column, never past the attribute column.
  grid->setFocus();
  // More key presses than needed to reach the end, so the limit and not the number of presses
  // decides where the view stops.
  for (int i = 0; i < 12; ++i) QTest::keyClick(grid.get(), Qt::Key_Right);
  EXPECT_LE(grid->LeftColumn(), kColAttr);
  for (int i = 0; i < 12; ++i) QTest::keyClick(grid.get(), Qt::Key_Left);
  EXPECT_EQ(grid->LeftColumn(), 0);
}

// Saves one picture for each language for people to look at. The checks cover only that a picture
// could be written, not what it shows.
TEST_F(ListGrid, PicturesOfAFilledList) {
  // The list's own texts (captions, group headers) in both languages, default colours.
  TStringTable& table = Strings();
  // The string table is shared by the whole process, so the language number is kept here and put
  // back at the end. The checks in between do not leave the function, which means that the last
  // line is reached even after a failure.
  const int kept_language = table.CurrentLanguage;
  LoadLanguages(table, {QStringLiteral(TWINBANE_SOURCE_DATA_DIR)});
  model_->SetColors(TListColors());
  auto grid = ShownGrid();
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../shots");
  QDir().mkpath(shots);
  for (int language = 1; language <= table.LanguageCount; ++language) {
    table.CurrentLanguage = language;
    list_.ApplyCaptions();
    // Texts differ in length between languages, so the columns are fitted anew in each round. The
    // marker column is left out because it takes the remaining room by itself.
    for (int col = kColFolder; col < kColMarker; ++col) grid->resizeColumnToContents(col);
    grid->setColumnWidth(kColFolder, 160);
    list_.SetChecked(RowOf(QStringLiteral("a.txt")), true);
    list_.SelectRow(RowOf(QStringLiteral("c.txt")));
    grid->FollowCurrentRow();
    // Sorts in the first round only. The sort stays in force for the next language, where another
    // click would reverse it.
    if (!list_.SortState().Sorted()) {
      QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                        CaptionPoint(grid->horizontalHeader(), kColName));
    }
    EXPECT_TRUE(grid->grab().save(shots + QStringLiteral("/list_grid_") +
                                  table.LanguageName(language) + QStringLiteral(".png")));
  }
  table.CurrentLanguage = kept_language;
}

}  // namespace
}  // namespace twinbane
