#pragma once

#include <QAbstractTableModel>
#include <QModelIndexList>
#include <cstdint>
#include <functional>
#include <vector>

#include "list/dup_list.h"
#include "list/list_observer.h"

namespace twinbane {

// The list colours as 0xRRGGBB. The window resolves the system colours (window,
// button face, window text) before it hands them over.
struct TListColors {
  uint32_t selection = 0xD7EBFF;       // background of the current row
  uint32_t sorted = 0xF8F8F8;          // background of the sorted column
  uint32_t background = 0xFFFFFF;      // background of every other cell
  uint32_t caption = 0xF0F0F0;         // background of the caption row
  uint32_t text = 0x000000;            // text of rows matching 100 % (or without a match)
  uint32_t text_below_100 = 0x0000FF;  // text of rows matching below 100 %
  uint32_t not_found = 0x808080;       // text of file rows whose file is gone
};

// The duplicate list as a Qt table for a view: model row r is list row r + 1, and
// the caption row 0 is the horizontal header. The model holds no rows of its own;
// it forwards the list's change protocol, so selections and persistent indexes
// survive removals and reorderings, and a reset happens only when the whole list
// is replaced.
//
// The core links QtCore only, so the model does not hand out fonts or colours as
// QtGui types: a view makes the bold font of a group header from IsGroupHeaderRole
// and its brushes from the 0xRRGGBB values of ForegroundRgbRole and
// BackgroundRgbRole (the header answers BackgroundRgbRole with the caption colour).
class TDupListModel : public QAbstractTableModel, private TListObserver {
 public:
  enum TRole {
    kIsGroupHeaderRole = Qt::UserRole + 1,  // bool: drawn in bold
    kForegroundRgbRole,                     // uint 0xRRGGBB
    kBackgroundRgbRole,                     // uint 0xRRGGBB
    kIsFileRowRole,                         // bool
  };

  explicit TDupListModel(TDupList& list, QObject* parent = nullptr);
  ~TDupListModel() override;

  TDupList& List() const { return list_; }
  const TListColors& Colors() const { return colors_; }
  // Takes new colours and repaints every cell.
  void SetColors(const TListColors& colors);
  // The file existence test of the not-found colour (links followed by default);
  // tests replace it.
  void SetExistenceTest(std::function<bool(const QString& path)> exists);

  // The list row of a model index and back.
  static int ListRow(const QModelIndex& index) { return index.row() + 1; }
  QModelIndex IndexOf(int list_row, int col) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Only the check state of a file row can be set; it goes through the list's
  // check command, which also updates the status texts.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  void RowsAboutToBeInserted(int first, int last) override;
  void RowsInserted(int first, int last) override;
  void RowsAboutToBeRemoved(int first, int last) override;
  void RowsRemoved(int first, int last) override;
  void LayoutAboutToChange() override;
  void LayoutChanged() override;
  void ListAboutToReset() override;
  void ListReset() override;
  void CellsChanged(int first_row, int last_row, int first_col, int last_col) override;

  uint32_t TextColor(int row) const;
  uint32_t BackgroundColor(int row, int col) const;

  TDupList& list_;
  TListColors colors_;
  std::function<bool(const QString&)> exists_;
  // Persistent indexes across a layout change, with the storage slot of their rows.
  QModelIndexList layout_indexes_;
  std::vector<int> layout_slots_;
};

}  // namespace twinbane
