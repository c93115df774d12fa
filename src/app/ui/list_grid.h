#pragma once

#include <QColor>
#include <QHeaderView>
#include <QPoint>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class QMenu;

namespace twinbane {

class TDupList;
class TDupListModel;

// Everything the grid decides about one cell before it paints it: the text as
// shortened for the cell, where the text starts, the colours and the font weight,
// and whether a check box is painted. Kept apart from the painting so it can be
// checked without looking at pixels.
struct TCellLook {
  QString text;  // display text, shortened with "..." to fit
  int x = 0;     // text offset from the cell's left edge
  bool right_aligned = false;
  bool bold = false;  // group header rows
  QColor background;
  QColor foreground;
  bool check_box = false;  // column 0 of a file row
  bool checked = false;
};

// The look of a list cell of the model (not the caption row) in a cell of
// cell_width pixels; text_width measures a text in the grid's font (bold or not).
TCellLook DecideCellLook(const TDupListModel& model, const QModelIndex& index, int cell_width,
                         const std::function<int(const QString&, bool)>& text_width);

// Readies the list's menu pumDupFiles before it opens: "Find next" only after a
// search, the viewer item shows the viewer option, every caption trimmed and the
// three section captions centred with blanks.
void PrepareListMenu(QMenu* menu, bool has_search_text);

// Width of the icon (or sort mark) area in front of a folder cell or a caption.
constexpr int kIconRoom = 21;

// Paints the cells of the duplicate list: the platform check box in column 0, bold
// group headers, right-aligned numbers, the list colours and "..." shortening.
class TListGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TListGridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // Fitting a column to its contents makes room for the icon or check box too.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Check marks are switched by the grid alone (press in column 0, Space); the
  // delegate's own check handling would switch a mark a second time.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// The caption row: caption colour, the captions and the sort mark. A click on a
// caption sorts by it unless the pointer moved more than 2 pixels while the button
// was down; pulling a column border never sorts.
class TListGridHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TListGridHeader(QWidget* parent = nullptr);

 Q_SIGNALS:
  void CaptionClicked(int column);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical_index) const override;
  QSize sectionSizeFromContents(int logical_index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint press_pos_;
  int press_section_ = -1;
  int press_section_size_ = -1;
  bool left_down_ = false;
};

// The grid stgDupFiles: works the list through the core (check marks, current
// row, sorting), keeps the filler column fitted and shows hints only for cells
// whose text does not fit (and always for sizes, so the exact byte count shows).
class TListGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TListGrid(QWidget* parent = nullptr);

  void SetListModel(TDupListModel* model);
  TDupListModel* ListModel() const { return model_; }

  // Sizes the filler column 8 to the free room and chooses the scroll bars.
  void FitLastColumn();
  // The leftmost visible column (the grid scrolls by whole columns).
  int LeftColumn() const;
  // The width of the rows' area the last time the grid was on screen; 0 before it ever
  // was. A hidden grid (a list operation, another page) keeps the room it had.
  int ShownViewportWidth() const { return shown_viewport_width_; }
  void SetLeftColumn(int col);
  // Puts the view's current index on the list's current row.
  void FollowCurrentRow();

  // The hint of the cell at a viewport position; empty when none shows there.
  QString HintAt(const QPoint& pos, QPoint* where = nullptr) const;

 Q_SIGNALS:
  // The current row changed; file_row tells whether it is a file row.
  void CurrentRowChanged(int list_row, bool file_row);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void SortBy(int column);
  void OpenListMenu(const QPoint& global_pos);

  TDupListModel* model_ = nullptr;
  TListGridHeader* header_ = nullptr;
  bool fitting_ = false;
  int shown_viewport_width_ = 0;
};

}  // namespace twinbane
