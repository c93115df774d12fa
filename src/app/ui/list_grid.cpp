/*
 * Draws the duplicate list as a table and turns mouse and key input into calls on the list behind
 * the model. The delegate first decides a cell's look from the model's roles, then paints it;
 * column fitting and hints measure text the same way, so they agree on whether it fits. The header
 * reports clean clicks on a caption, and the grid answers them by sorting. The current row lives
 * both in the view and in the list: currentChanged carries a move from view to list,
 * FollowCurrentRow carries it back, and each compares the rows first so that the two do not call
 * each other endlessly.
 */
#include "app/ui/list_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolTip>
#include <algorithm>
#include <array>

#include "app/ui/main_window.h"
#include "app/ui/status_bar.h"
#include "list/dup_list_model.h"
#include "list/list_layout.h"

namespace twinbane {

namespace {

// Unpacks a number laid out as 0xRRGGBB, so 0xFF8000 gives red 255, green 128, blue 0. A role the
// model does not answer converts to 0 and comes out black.
QColor RgbColor(const QVariant& value) {
  const uint rgb = value.toUInt();
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

// Gives null for an invalid index and for an index of another kind of model; the delegate then
// falls back to the standard behaviour.
const TDupListModel* ListModelOf(const QModelIndex& index) {
  return dynamic_cast<const TDupListModel*>(index.model());
}

// Measures with a copy of the font whose weight is set from bold, so the weight the passed font
// already has does not count.
int FontTextWidth(const QFont& font, const QString& text, bool bold) {
  QFont measured = font;
  measured.setBold(bold);
  return QFontMetrics(measured).horizontalAdvance(text);
}

// Hints stay up this long when the pointer rests.
constexpr int kHintMilliseconds = 60000;

}  // namespace

// Bold is settled before the text is measured, because a group header's text is wider than the
// same text in a file row. Shortening and right alignment both use that one measure, which
// includes the cell's room.
TCellLook DecideCellLook(const TDupListModel& model, const QModelIndex& index, int cell_width,
                         const std::function<int(const QString&, bool)>& text_width) {
  TCellLook look;
  const int col = index.column();
  const int row = TDupListModel::ListRow(index);
  const bool header = model.data(index, TDupListModel::kIsGroupHeaderRole).toBool();
  const bool file_row = model.data(index, TDupListModel::kIsFileRowRole).toBool();
  look.bold = header;
  look.right_aligned = TDupList::IsRightAligned(col, row);
  look.background = RgbColor(model.data(index, TDupListModel::kBackgroundRgbRole));
  look.foreground = RgbColor(model.data(index, TDupListModel::kForegroundRgbRole));
  // The check column carries no text: the look returns here with an empty text, and paint then
  // skips its text step. Rows that are not file rows get no box either.
  if (col == kColCheck) {
    look.check_box = file_row;
    look.checked = file_row && model.data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    return look;
  }
  const QString display = model.data(index, Qt::DisplayRole).toString();
  const int room = CellTextRoom(col, row, header);
  auto needed = [&](const QString& text) { return text_width(text, header) + room; };
  look.text = FitText(display, look.right_aligned, cell_width, needed);
  // The room counted in needed stays free at the right edge. With a cell of 100, a text of 40 and
  // a room of 6, x is 54 and the text ends at 94.
  look.x = look.right_aligned ? cell_width - needed(look.text) : 0;
  // File rows leave the icon's space free whether or not icons are shown, so switching icons does
  // not move the folder text.
  if (col == kColFolder && !header) look.x += kIconRoom;
  return look;
}

void TListGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const TDupListModel* model = ListModelOf(index);
  if (model == nullptr) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QRect rect = option.rect;
  const TCellLook look = DecideCellLook(
      *model, index, rect.width(),
      [&](const QString& text, bool bold) { return FontTextWidth(option.font, text, bold); });
  // The font, pen and clip set below must not leak into the next cell, so each save here is
  // matched by the restore at the end.
  painter->save();
  painter->fillRect(rect, look.background);
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  if (look.check_box) {
    QStyleOptionButton box;
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    box.rect =
        QRect(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h);
    box.state = QStyle::State_Enabled | (look.checked ? QStyle::State_On : QStyle::State_Off);
    box.palette = option.palette;
    // Both palette roles take the row's colour so that a style filling the indicator from them
    // blends it into the row.
    box.palette.setColor(QPalette::Window, look.background);
    box.palette.setColor(QPalette::Base, look.background);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  }
  if (index.column() == kColFolder && model->data(index, TDupListModel::kIsFileRowRole).toBool()) {
    // Icons are asked of the system for the painted rows only, and only when wanted.
    auto* show_icons = widget != nullptr
                           ? FindControl<QAbstractButton>(widget->window(), "chbShowIcons")
                           : nullptr;
    // A window without the chbShowIcons control counts as icons switched off.
    if (show_icons != nullptr && show_icons->isChecked()) {
      // One provider serves all later calls; it is created when the first icon is wanted.
      static QFileIconProvider provider;
      const QString path = model->List().FullPath(TDupListModel::ListRow(index));
      // Only an icon is asked for: a name Qt cannot encode gets the icon of its look-alike
      // or the plain one, and nothing acts on the file.
      const QIcon icon = provider.icon(QFileInfo(path));  // bytes-ok: icon only
      if (!icon.isNull()) {
        // With look.x at 21 the icon starts 2 pixels from the cell's left edge and ends at 18,
        // leaving a gap before the text at 21. In a row 18 high it sits 1 pixel below the top.
        icon.paint(painter, QRect(rect.left() + look.x - kIconRoom + 2,
                                  rect.top() + (rect.height() - 16) / 2, 16, 16));
      }
    }
  }
  if (!look.text.isEmpty()) {
    QFont font = option.font;
    font.setBold(look.bold);
    painter->setFont(font);
    painter->setPen(look.foreground);
    // The text rectangle starts at look.x yet keeps the full cell width, so it reaches past the
    // right edge; the clip keeps the text out of the next cell.
    painter->setClipRect(rect);
    painter->drawText(QRect(rect.left() + look.x, rect.top(), rect.width(), rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, look.text);
  }
  painter->restore();
}

// Only the width is replaced; the height stays the standard one. The measure is the one used for
// painting and for hints: a text of 50 with a room of 6 asks for 57, and since 56 is less than 57
// it is shown whole and needs no hint.
QSize TListGridDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const TDupListModel* model = ListModelOf(index);
  if (model == nullptr) return size;
  const int row = TDupListModel::ListRow(index);
  const bool header = model->data(index, TDupListModel::kIsGroupHeaderRole).toBool();
  const QString display = model->data(index, Qt::DisplayRole).toString();
  // A text fits when it needs less than the cell's width.
  size.setWidth(FontTextWidth(option.font, display, header) +
                CellTextRoom(index.column(), row, header) + 1);
  return size;
}

bool TListGridDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                    const QModelIndex&) {
  return false;
}

// ---- caption row ---------------------------------------------------------------------

TListGridHeader::TListGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // Clicks are judged here (pointer movement, border pulls), not by the header.
  setSectionsClickable(false);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  // The last section is the filler, and FitLastColumn alone decides its width; a stretching header
  // would set it as well.
  setStretchLastSection(false);
}

// Draws the whole section itself without the base class. Colours and captions come from any model,
// while the sort mark needs the duplicate list's own model.
void TListGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical_index) const {
  const QAbstractItemModel* source = model();
  if (source == nullptr) return;
  const auto* list_model = dynamic_cast<const TDupListModel*>(source);
  painter->save();
  const QColor background = RgbColor(
      source->headerData(logical_index, Qt::Horizontal, TDupListModel::kBackgroundRgbRole));
  const QColor foreground = RgbColor(
      source->headerData(logical_index, Qt::Horizontal, TDupListModel::kForegroundRgbRole));
  painter->fillRect(rect, background);
  // A thin line keeps the columns apart, as the grid's vertical lines do.
  painter->setPen(palette().color(QPalette::Mid));
  // The right and bottom edges of a QRect are its last pixels, so both lines lie inside this
  // section and are not painted over by the next one.
  painter->drawLine(rect.topRight(), rect.bottomRight());
  painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  const QString caption = source->headerData(logical_index, Qt::Horizontal).toString();
  const QFont grid_font = font();
  const QString shown = FitText(caption, false, rect.width(), [&](const QString& text) {
    return FontTextWidth(grid_font, text, false) + CellTextRoom(logical_index, 0, false);
  });
  painter->setClipRect(rect);
  painter->setPen(foreground);
  // The caption starts after the mark area even when the column is not sorted, so it does not
  // shift when the mark appears.
  painter->drawText(QRect(rect.left() + kIconRoom, rect.top(), rect.width(), rect.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  if (list_model != nullptr) {
    const TSortState& sort = list_model->List().SortState();
    if (sort.Sorted() && sort.column == logical_index) {
      // A filled triangle 8 wide and 12 high, centred in the mark area.
      const qreal cx = rect.left() + kIconRoom / 2.0;
      // For a section at left 100, top 0 and height 24 the centre is 110.5 by 12, so the mark
      // spans 106.5 to 114.5 and 6 to 18, clear of the caption at 121. Ascending order points up,
      // descending down.
      const qreal cy = rect.top() + rect.height() / 2.0;
      QPainterPath mark;
      if (sort.ascending) {
        mark.moveTo(cx - 4, cy + 6);
        mark.lineTo(cx + 4, cy + 6);
        mark.lineTo(cx, cy - 6);
      } else {
        mark.moveTo(cx - 4, cy - 6);
        mark.lineTo(cx + 4, cy - 6);
        mark.lineTo(cx, cy + 6);
      }
      mark.closeSubpath();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->fillPath(mark, foreground);
    }
  }
  painter->restore();
}

// Measures the caption exactly as paintSection does, with one pixel more because a text fits only
// when it needs less than the width. A column fitted to this size shows its caption unshortened.
QSize TListGridHeader::sectionSizeFromContents(int logical_index) const {
  QSize size = QHeaderView::sectionSizeFromContents(logical_index);
  if (model() == nullptr) return size;
  const QString caption = model()->headerData(logical_index, Qt::Horizontal).toString();
  size.setWidth(FontTextWidth(font(), caption, false) + CellTextRoom(logical_index, 0, false) + 1);
  return size;
}

// Notes where the press began and how wide that section was, before the base class can start
// pulling a border. A press beyond the last section leaves -1 for both section and width, and a
// press of another button cancels a pending left click.
void TListGridHeader::mousePressEvent(QMouseEvent* event) {
  left_down_ = event->button() == Qt::LeftButton;
  press_pos_ = event->pos();
  press_section_ = logicalIndexAt(event->pos());
  press_section_size_ = press_section_ >= 0 ? sectionSize(press_section_) : -1;
  QHeaderView::mousePressEvent(event);
}

void TListGridHeader::mouseReleaseEvent(QMouseEvent* event) {
  QHeaderView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !left_down_) return;
  left_down_ = false;
  const QPoint moved = event->pos() - press_pos_;
  // Compares the press and release points on each axis: an offset of 2 still counts as a click, 3
  // does not.
  if (std::abs(moved.x()) > 2 || std::abs(moved.y()) > 2) return;
  const int section = logicalIndexAt(event->pos());
  // A border that was pulled changed a width: that was sizing, not a click.
  if (section < 0 || section != press_section_ || sectionSize(section) != press_section_size_) {
    return;
  }
  Q_EMIT CaptionClicked(section);
}

// ---- the grid ------------------------------------------------------------------------

TListGrid::TListGrid(QWidget* parent) : QTableView(parent) {
  header_ = new TListGridHeader(this);
  setHorizontalHeader(header_);
  // A view does not take ownership of its delegate; the parent given here is what deletes it.
  setItemDelegate(new TListGridDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling by item makes the horizontal scroll bar's value a column number. LeftColumn,
  // SetLeftColumn and the limit at kColAttr below all depend on this.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setShowGrid(false);
  setWordWrap(false);
  setMouseTracking(true);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows grow with the font: if the scaled minimum is 18 and the font is 20 high, a row gets 22.
  verticalHeader()->setDefaultSectionSize(
      std::max(ScaledPixels(this, 18), fontMetrics().height() + 2));
  header_->setDefaultSectionSize(ScaledPixels(this, 80));
  // A bar that stays in place keeps the viewport's width, and with it the filler's, the same when
  // the number of rows changes.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  connect(header_, &TListGridHeader::CaptionClicked, this, &TListGrid::SortBy);
  connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
    // The filler's own resize is left out, since it normally comes from FitLastColumn itself.
    if (logical != kColMarker) FitLastColumn();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // The filler column is never the leftmost one.
    if (value > kColAttr) {
      // Setting the value back emits valueChanged again, and that second call does the fitting;
      // hence the return.
      horizontalScrollBar()->setValue(kColAttr);
      return;
    }
    FitLastColumn();
  });
}

// The grid keeps its own typed pointer beside the view's model, and its methods test it for null.
// The connections are made after setModel, so on a reset the view's own handling has run before
// the current row is restored.
void TListGrid::SetListModel(TDupListModel* model) {
  model_ = model;
  setModel(model);
  if (model != nullptr) {
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
      FollowCurrentRow();
      FitLastColumn();
    });
    // The list moves its current row itself too (find, removals): the view follows.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
      // Data also changes without a move of the current row, for instance when a mark is switched;
      // the comparison keeps such changes from scrolling the view.
      if (model_ != nullptr &&
          TDupListModel::ListRow(currentIndex()) != model_->List().CurrentRow()) {
        FollowCurrentRow();
      }
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
      FollowCurrentRow();
      // A new order can change which column carries the sort mark, and the header has to be
      // repainted to show it.
      header_->viewport()->update();
    });
  }
  FollowCurrentRow();
  FitLastColumn();
}

int TListGrid::LeftColumn() const { return horizontalScrollBar()->value(); }

void TListGrid::SetLeftColumn(int col) {
  // Callers may step past either end: Left at column 0 asks for -1 and stays at 0.
  horizontalScrollBar()->setValue(std::clamp(col, 0, static_cast<int>(kColAttr)));
}

void TListGrid::FitLastColumn() {
  // All the columns must exist before their widths are read, so nothing happens until the header
  // has its full count.
  if (model_ == nullptr || fitting_ || header_->count() < kListColCount) return;
  // Changing a width or the scroll bar policy can resize the viewport and come back here through
  // resizeEvent; the flag turns such a nested call into a no-op.
  fitting_ = true;
  std::array<int, kListColCount> widths{};
  for (int col = 0; col < kListColCount; ++col) widths[col] = header_->sectionSize(col);
  const TFillerFit fit = FitFillerColumn(widths, viewport()->width(), LeftColumn());
  if (header_->sectionSize(kColMarker) != fit.width) header_->resizeSection(kColMarker, fit.width);
  setHorizontalScrollBarPolicy(fit.both_scroll_bars ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
  fitting_ = false;
}

void TListGrid::FollowCurrentRow() {
  if (model_ == nullptr) return;
  const int row = model_->List().CurrentRow();
  // The column the user was in is kept. Without a current index it is -1, which becomes 0.
  const QModelIndex target = model_->IndexOf(row, std::max(currentIndex().column(), 0));
  if (!target.isValid()) return;
  if (currentIndex().row() != target.row()) {
    selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Runs even when the row was current already, so a row that was scrolled away comes back into
  // view.
  scrollTo(target);
}

void TListGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (model_ == nullptr || !current.isValid()) return;
  const int row = TDupListModel::ListRow(current);
  // When FollowCurrentRow caused the change, the list is on this row already and must not be told
  // again. The signal below is still sent, also when only the column changed.
  if (model_->List().CurrentRow() != row) model_->List().SelectRow(row);
  Q_EMIT CurrentRowChanged(row, model_->List().IsFileRow(row));
}

void TListGrid::mousePressEvent(QMouseEvent* event) {
  // Looked up before the base class handles the press, because that can scroll the view and put
  // another cell under the pointer.
  const QModelIndex index = indexAt(event->pos());
  if (event->button() == Qt::RightButton) {
    // A right click makes the row under the pointer current, as a left click does.
    if (index.isValid()) {
      selectionModel()->setCurrentIndex(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && model_ != nullptr && index.isValid() &&
      index.column() == kColCheck) {
    const int row = TDupListModel::ListRow(index);
    // The base class has made the pressed row current by now, and currentChanged has passed it to
    // the list. The mark is switched only if the list really stands on that row.
    if (row == model_->List().CurrentRow()) model_->List().ToggleCheck(row);
  }
}

void TListGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  FitLastColumn();
  // The menu belongs to the list's current row, not to the spot under the pointer: after a right
  // click on empty space it opens for the row that was current before. On a group header row it
  // stays closed.
  if (event->button() == Qt::RightButton && model_ != nullptr &&
      model_->List().IsFileRow(model_->List().CurrentRow())) {
    OpenListMenu(event->globalPos());
  }
}

void TListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click in the check column is two clicks on the check box.
  const QModelIndex index = indexAt(event->pos());
  if (event->button() == Qt::LeftButton && model_ != nullptr && index.isValid() &&
      index.column() == kColCheck) {
    // Qt delivers the second press as a double click instead of a normal press, so the second
    // switch has to happen here. An unmarked row is marked by the first press and unmarked again
    // by this one.
    model_->List().ToggleCheck(TDupListModel::ListRow(index));
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TListGrid::keyPressEvent(QKeyEvent* event) {
  // Arrow keys on the numeric pad carry the keypad modifier and are accepted too. Left and Right
  // scroll by a column instead of moving the current cell; with Shift, Ctrl or Alt the keys go to
  // the base class.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Left:
        SetLeftColumn(LeftColumn() - 1);
        event->accept();
        return;
      case Qt::Key_Right:
        SetLeftColumn(LeftColumn() + 1);
        event->accept();
        return;
      case Qt::Key_Space:
        if (model_ != nullptr) model_->List().ToggleCheck(model_->List().CurrentRow());
        event->accept();
        return;
      default:
        break;
    }
  }
  QTableView::keyPressEvent(event);
}

void TListGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse opens the menu when the right button goes up; the menu key opens it
  // at the pointer.
  if (event->reason() == QContextMenuEvent::Keyboard && model_ != nullptr &&
      model_->List().IsFileRow(model_->List().CurrentRow())) {
    OpenListMenu(QCursor::pos());
  }
  // Accepted even when no menu opens, so the request does not travel on to the parent widget.
  event->accept();
}

void TListGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (isVisible()) shown_viewport_width_ = viewport()->width();
  FitLastColumn();
}

QString TListGrid::HintAt(const QPoint& pos, QPoint* where) const {
  if (model_ == nullptr) return QString();
  const QModelIndex index = indexAt(pos);
  if (!index.isValid() || index.column() == kColCheck || index.column() == kColMarker) {
    return QString();
  }
  const QString hint = model_->data(index, Qt::ToolTipRole).toString();
  if (hint.isEmpty()) return QString();
  const int row = TDupListModel::ListRow(index);
  const bool header = model_->List().IsGroupHeaderRow(row);
  const QString display = model_->data(index, Qt::DisplayRole).toString();
  const int needed =
      FontTextWidth(font(), display, header) + CellTextRoom(index.column(), row, header);
  // The hint shows when the painted text had to be shortened. A text needing 80 shows its hint in
  // a column 80 wide but not in one 81 wide; the size column skips this test.
  if (needed < columnWidth(index.column()) && index.column() != kColSize) return QString();
  if (where != nullptr) {
    QPoint top_left = visualRect(index).topLeft();
    // Moves the hint past the icon area, so it lies over the folder text where that is painted.
    if (index.column() == kColFolder && !header) top_left.rx() += kIconRoom;
    *where = top_left;
  }
  return hint;
}

bool TListGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QPoint where;
    const QString hint = HintAt(help->pos(), &where);
    if (hint.isEmpty()) {
      QToolTip::hideText();
    } else {
      // The hint covers the cell's text; moving to another cell shows that cell's.
      const QRect cell = visualRect(indexAt(help->pos()));
      QToolTip::showText(viewport()->mapToGlobal(where), hint, viewport(), cell, kHintMilliseconds);
    }
    event->accept();
    // Returning here keeps the base class from showing a tooltip of its own for the same event.
    return true;
  }
  return QTableView::viewportEvent(event);
}

void TListGrid::SortBy(int column) {
  // The filler column lies outside the accepted range, so a click on its caption does nothing.
  if (model_ == nullptr || column < kColCheck || column > kColAttr) return;
  if (model_->List().InListOperation()) return;
  model_->List().SortList(column, false);
  // Sorting can put the current row at another place, so the view has to find it again.
  FollowCurrentRow();
  header_->viewport()->update();
  viewport()->update();
}

// Needs model_ to be set; both callers test it first. popup returns at once, so nothing after it
// may count on the user's choice.
void TListGrid::OpenListMenu(const QPoint& global_pos) {
  auto* menu = FindControl<QMenu>(window(), "pumDupFiles");
  if (menu == nullptr) return;
  PrepareListMenu(menu, !model_->List().Search().text.isEmpty());
  menu->popup(global_pos);
}

void PrepareListMenu(QMenu* menu, bool has_search_text) {
  if (auto* find_next = FindControl<QAction>(menu, "mniFindNext")) {
    find_next->setVisible(has_search_text);
  }
  auto* viewer = FindControl<QAction>(menu, "mniViewer");
  auto* enable_viewer = FindControl<QAbstractButton>(menu->window(), "chbEnableViewer");
  if (viewer != nullptr && enable_viewer != nullptr) viewer->setChecked(enable_viewer->isChecked());
  // The section captions are centred over the widest item with leading blanks.
  int widest = 0;
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    // Removes the blanks added at the previous opening; without this the section captions would
    // move further right each time. Hidden items are measured as well.
    item->setText(item->text().trimmed());
    widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(item->text()));
  }
  for (const char* name : {"mniCurrentFileCap", "mniSelectedFilesCap", "mniListCap"}) {
    auto* caption = FindControl<QAction>(menu, name);
    if (caption == nullptr) continue;
    const QFontMetrics metrics(caption->font());
    // At least 1, because the next line divides by it.
    const int blank = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    // With a widest item of 200, a caption of 80 and a blank of 4, half of the remaining 120 is
    // 60, which makes 15 blanks. A caption that is itself the widest gets none.
    const int blanks = (widest - metrics.horizontalAdvance(caption->text())) / 2 / blank;
    caption->setText(QString(std::max(0, blanks), QLatin1Char(' ')) + caption->text());
  }
}

}  // namespace twinbane
