/*
 * Shows the drives as checkable rows and keeps the list widget and drive_list_ in step. The user
 * changes the widget, so operations that depend on its state first call PullEntries() to copy
 * rows, marks, current row and options into drive_list_; after a change there, FillList() writes
 * the result back. A delegate draws the rows, looking up each drive by the row's text. An event
 * filter on the list's viewport measures the drives again before each paint and answers tooltip
 * requests.
 */
#include "app/ui/page_scan_drives.h"
#include "app/ui/accessible_names.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <array>

#include "app/ui/own_controls.h"
#include "app/ui/path_list_widget.h"

namespace twinbane {

namespace {

// Used when the icon theme lacks the drive's own icon. Kinds without a case of their own get the
// hard disk picture.
QStyle::StandardPixmap FallbackDriveIcon(TDriveKind kind) {
  switch (kind) {
    case TDriveKind::kFloppy:
      return QStyle::SP_DriveFDIcon;
    case TDriveKind::kCdRom:
      return QStyle::SP_DriveCDIcon;
    case TDriveKind::kRemote:
      return QStyle::SP_DriveNetIcon;
    default:
      return QStyle::SP_DriveHDIcon;
  }
}

// The columns of a drive row, in drawing order. Free space and percentage share one
// separator.
enum TColumn {
  // These values index both the array from ColumnTexts() and widths_, so a new column needs its
  // place in both this list and that array, with kColumnCount kept last.
  kRoot,
  kDisplayName,
  kTypeText,
  kFileSystem,
  kSize,
  kFree,
  kPercent,
  kMappedPath,
  kColumnCount
};

std::array<QString, kColumnCount> ColumnTexts(const TDriveTexts& t) {
  return {t.root, t.display_name, t.type_text, t.file_system,
          t.size, t.free,         t.percent,   t.mapped_path};
}

// Draws a drive row: the check mark, the drive's icon and its texts in aligned
// columns with a line between them.
class TDriveDelegate : public QStyledItemDelegate {
 public:
  TDriveDelegate(TDriveList& drives, QObject* parent)
      : QStyledItemDelegate(parent), drives_(drives) {}

  // Measures the drives and widens each column to its widest text over the list;
  // returns whether a column changed its width.
  bool Measure(const QFont& font) {
    drives_.MeasureDrives();
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics normal_metrics(font);
    const QFontMetrics bold_metrics(bold);
    const auto before = widths_;
    // Starting from zero lets a column shrink again when its longest text gets shorter.
    widths_.fill(0);
    for (const TDriveEntry& entry : drives_.Entries()) {
      const DriveInfo* info = drives_.Info(entry.text);
      // A drive without info adds nothing to the widths; paint() draws no texts for it either.
      if (!info) continue;
      const auto texts = ColumnTexts(DriveTexts(*info));
      for (int c = 0; c < kColumnCount; ++c) {
        // paint() draws the root in bold, so it must be measured in bold or it could be wider than
        // its column.
        const QFontMetrics& m = c == kRoot ? bold_metrics : normal_metrics;
        widths_[c] = std::max(widths_[c], m.horizontalAdvance(texts[c]));
      }
    }
    return widths_ != before;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is the key for the drive lookup, so it is saved before being cleared. Clearing text
    // and icon keeps the style from drawing them beneath the columns.
    const QString text = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (!style) return;
    // The background, the selection and the check mark as the platform draws them.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const DriveInfo* info = drives_.Info(text);
    // The background and check mark are already drawn, so a drive without info still shows as a
    // markable row.
    if (!info) return;

    painter->save();
    const QFontMetrics metrics(opt.font);
    const int gap = 10;
    const int icon_size = std::max(16, metrics.height());
    int x = area.left() + 2;
    const QIcon icon =
        QIcon::fromTheme(info->IconName, style->standardIcon(FallbackDriveIcon(info->Kind)));
    // Centres the icon vertically: in an area 22 pixels high, a 16 pixel icon starts 3 pixels
    // down.
    icon.paint(painter,
               QRect(x, area.top() + (area.height() - icon_size) / 2, icon_size, icon_size));
    x += icon_size + gap;

    const bool selected = opt.state & QStyle::State_Selected;
    const QPen text_pen(
        opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    const QPen line_pen(opt.palette.color(QPalette::Mid));
    const auto texts = ColumnTexts(DriveTexts(*info));
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    // x is captured by reference, so each call draws at the position reached by then.
    auto draw = [&](int column, bool right_aligned) {
      const QRect cell(x, area.top(), widths_[column], area.height());
      painter->setPen(text_pen);
      painter->drawText(cell, Qt::AlignVCenter | (right_aligned ? Qt::AlignRight : Qt::AlignLeft),
                        texts[column]);
    };
    QFont bold = opt.font;
    bold.setBold(true);
    painter->setFont(bold);
    draw(kRoot, false);
    painter->setFont(opt.font);
    for (int c = kDisplayName; c < kColumnCount; ++c) {
      // Steps over the previous column, then over the separator. With x at 100, a previous width
      // of 30 and a blank of 4, the line is at 140 and the next text starts at 154. The percentage
      // skips the separator and starts directly at the end of the free space column.
      x += widths_[c - 1];
      if (c != kPercent) {
        x += gap;
        painter->setPen(line_pen);
        painter->drawLine(x, area.top(), x, area.bottom());
        x += gap + blank;
      }
      draw(c, c == kSize || c == kFree || c == kPercent);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(option.font);
    // The width must cover what paint() uses, and the 20 per column stands for its gap of 10 on
    // both sides of a line; change them together. With a font height of 16, a blank of 4 and eight
    // columns of 50, this gives 76 + 8 * 74 = 668.
    int width = std::max(16, metrics.height()) + 60;
    for (int w : widths_) width += w + 20 + metrics.horizontalAdvance(QLatin1Char(' '));
    size.setWidth(std::max(size.width(), width));
    size.setHeight(std::max(size.height(), std::max(16, metrics.height()) + 2));
    return size;
  }

 private:
  TDriveList& drives_;
  // Shared by all rows, which is what lines the columns up. Zero until the first Measure().
  std::array<int, kColumnCount> widths_{};
};

}  // namespace

TPageScanDrives::TPageScanDrives(QWidget* parent) : TPageScanDrives(TSystemPaths{}, parent) {}

TPageScanDrives::TPageScanDrives(TSystemPaths paths, QWidget* parent)
    : QWidget(parent), drive_list_(std::move(paths)) {
  setObjectName(QStringLiteral("tbsScanDrives"));
  grbScanDrives = Named(new QGroupBox(QStringLiteral("Drives to scan"), this), "grbScanDrives");
  clbDrives = new TPathListWidget(QStringLiteral("clbDrives"), TPathListWidget::TKind::kDrives,
                                  grbScanDrives);
  NameAfter(clbDrives, grbScanDrives);
  clbDrives->setToolTip(grbScanDrives->title());
  // The list doesn't take ownership of a delegate, so the list is also made its parent. FillList()
  // and eventFilter() cast the list's delegate to TDriveDelegate without a check, so no other type
  // may be set here.
  clbDrives->setItemDelegate(new TDriveDelegate(drive_list_, clbDrives));
  clbDrives->setUniformItemSizes(false);
  // Paint and tooltip events of an item view arrive at its viewport, not at the list itself.
  clbDrives->viewport()->installEventFilter(this);

  chbShowFdd = Named(new TZuCheckBox(QStringLiteral("show fdd"), grbScanDrives), "chbShowFdd");
  chbShowRemovable =
      Named(new TZuCheckBox(QStringLiteral("show removable"), grbScanDrives), "chbShowRemovable");
  chbShowCDRom =
      Named(new TZuCheckBox(QStringLiteral("show cdrom"), grbScanDrives), "chbShowCDRom");
  chbShowRemote =
      Named(new TZuCheckBox(QStringLiteral("show remote"), grbScanDrives), "chbShowRemote");
  chbShowVirtual =
      Named(new TZuCheckBox(QStringLiteral("show virtual"), grbScanDrives), "chbShowVirtual");
  chbShowRam = Named(new TZuCheckBox(QStringLiteral("show ram"), grbScanDrives), "chbShowRam");
  chbNoRNDrivesUpdate = Named(
      new TZuCheckBox(QStringLiteral("do not update removable and network drives automatically"),
                      grbScanDrives),
      "chbNoRNDrivesUpdate");
  btnRefreshDrives =
      Named(new QPushButton(QStringLiteral("refresh"), grbScanDrives), "btnRefreshDrives");

  auto* options = new QGridLayout;
  const TZuCheckBox* shows[] = {chbShowFdd,    chbShowRemovable, chbShowCDRom,
                                chbShowRemote, chbShowVirtual,   chbShowRam};
  for (int i = 0; i < 6; ++i) {
    // Fills the grid row by row: index 3, chbShowRemote, lands in row 1, column 1.
    options->addWidget(const_cast<TZuCheckBox*>(shows[i]), i / 2, i % 2);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chbNoRNDrivesUpdate, 1);
  bottom->addWidget(btnRefreshDrives);
  auto* group_layout = new QVBoxLayout(grbScanDrives);
  group_layout->addWidget(clbDrives, 1);
  group_layout->addLayout(options);
  group_layout->addLayout(bottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grbScanDrives);

  // The check box is read when the lambda runs, so a rebuild uses its state at that moment.
  auto rebuild = [this] { RebuildDriveList(chbNoRNDrivesUpdate->isChecked()); };
  for (TZuCheckBox* box : {chbShowFdd, chbShowRemovable, chbShowCDRom, chbShowRemote,
                           chbShowVirtual, chbShowRam, chbNoRNDrivesUpdate}) {
    connect(box, &TZuCheckBox::Click, this, rebuild);
  }
  connect(btnRefreshDrives, &QPushButton::clicked, this, rebuild);
  // Double-clicking a drive inverts its mark.
  connect(clbDrives, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
}


// Although const, this writes into drive_list_ through the reference to its options.
void TPageScanDrives::SyncOptions() const {
  TDriveShowOptions& o = drive_list_.Options();
  o.ShowFdd = chbShowFdd->isChecked();
  o.ShowRemovable = chbShowRemovable->isChecked();
  o.ShowCDRom = chbShowCDRom->isChecked();
  o.ShowRemote = chbShowRemote->isChecked();
  o.ShowVirtual = chbShowVirtual->isChecked();
  o.ShowRam = chbShowRam->isChecked();
  o.NoRNDrivesUpdate = chbNoRNDrivesUpdate->isChecked();
}

void TPageScanDrives::PullEntries() const {
  std::vector<TDriveEntry> entries;
  for (const TCheckItem& item : clbDrives->CheckItems()) {
    entries.push_back({item.text, item.checked});
  }
  // With no current row, currentRow() is -1; FillList() tests for that before selecting a row.
  drive_list_.SetEntries(std::move(entries), clbDrives->currentRow());
  SyncOptions();
}

void TPageScanDrives::FillList() {
  clbDrives->clear();
  for (const TDriveEntry& entry : drive_list_.Entries())
    clbDrives->Append(entry.text, entry.checked);
  // clear() also dropped the current row, so it is restored from drive_list_.
  if (drive_list_.CurrentIndex() >= 0) clbDrives->setCurrentRow(drive_list_.CurrentIndex());
  // Measuring comes before the layout because sizeHint() builds the row width from the measured
  // columns.
  static_cast<TDriveDelegate*>(clbDrives->itemDelegate())->Measure(clbDrives->font());
  clbDrives->doItemsLayout();
  clbDrives->viewport()->update();
}

// Both sides are emptied. Were the widget left filled, the next PullEntries() would bring the old
// rows back.
void TPageScanDrives::ClearDrives() {
  drive_list_.ClearDriveList();
  clbDrives->clear();
}

bool TPageScanDrives::DriveKnown(const QString& drive) const {
  return drive_list_.DriveKnown(drive);
}

void TPageScanDrives::RebuildDriveList(bool no_update) {
  // Pulling first carries the user's latest marks and options into the rebuild; FillList() then
  // replaces the rows.
  PullEntries();
  drive_list_.RebuildDriveList(no_update);
  FillList();
}

// The result is kept until the widget is refilled, so the caller finds the page already showing
// the outcome.
bool TPageScanDrives::AddStoredDrive(const QString& text, bool checked) {
  PullEntries();
  const bool listed = drive_list_.AddStoredDrive(text, checked);
  FillList();
  return listed;
}

// The returned reference is up to date at the time of the call only. Later clicks reach it with
// the next pull, and entries changed through it are not shown; that pull overwrites them with the
// widget's rows.
TDriveList& TPageScanDrives::Drives() {
  PullEntries();
  return drive_list_;
}

void TPageScanDrives::ShowDriveHint(QEvent* event) {
  // The cast is valid because eventFilter() calls this for ToolTip events only.
  auto* help = static_cast<QHelpEvent*>(event);
  QListWidgetItem* item = clbDrives->itemAt(help->pos());
  if (!item) {
    QToolTip::hideText();
    return;
  }
  // Brings the entries into the widget's order, so the row number below means the same drive in
  // drive_list_.
  PullEntries();
  const QRect rect = clbDrives->visualItemRect(item);
  const QString summary = drive_list_.DriveSummary(clbDrives->row(item));
  // The hint appears 40 pixels in from the row's left edge, stays for up to 60000 ms, and goes
  // when the mouse leaves the row's rectangle.
  QToolTip::showText(clbDrives->viewport()->mapToGlobal(QPoint(rect.left() + 40, rect.top())),
                     summary, clbDrives->viewport(), rect, 60000);
}

bool TPageScanDrives::eventFilter(QObject* watched, QEvent* event) {
  if (watched == clbDrives->viewport()) {
    if (event->type() == QEvent::Paint) {
      // Sizes are never stored: every repaint shows them as they are now.
      PullEntries();
      if (static_cast<TDriveDelegate*>(clbDrives->itemDelegate())->Measure(clbDrives->font())) {
        // A size column grew or shrank: the rows take their new width after this paint.
        QTimer::singleShot(0, clbDrives, [list = clbDrives] { list->doItemsLayout(); });
      }
    } else if (event->type() == QEvent::ToolTip) {
      ShowDriveHint(event);
      // Ends the event here, so the list doesn't go on to handle the tooltip itself.
      return true;
    }
  }
  // Paint events also pass on from here, so the list still draws itself after the measuring.
  return QWidget::eventFilter(watched, event);
}

}  // namespace twinbane
