/*
 * Shows the criteria held in autoselect_ on three tabs (folders, size, date) and carries the
 * user's changes back to it. ShowAutoselect prepares autoselect_, fills the widgets from it and
 * only then opens the dialog. The two mask lists are copied back as soon as they change, the size
 * and date options only when OK is pressed. While the lists are refilled, showing_lists_ is true,
 * so that item changes made by the code are not taken for the user's. The dialog ends with mr::kOk
 * or mr::kCancel.
 */
#include "app/ui/autoselect_dialog.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/accessible_names.h"
#include "app/ui/exclude_dialog.h"
#include "app/ui/own_controls.h"
#include "app/ui/path_list_widget.h"
#include "app/ui/progress_window.h"
#include "list/dup_list.h"
#include "text/message_box.h"

namespace twinbane {

namespace {

// A mask list of the dialog: its check pop-up menu is the main window's, so its
// commands carry the main window's captions in every language.
class TAutoselectList : public TPathListWidget {
 public:
  TAutoselectList(const QString& name, QWidget* main_window, QWidget* parent)
      : TPathListWidget(name, TKind::kMasks, parent), main_window_(main_window) {}

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    // Without a main window, or after it is destroyed, the menu is looked up from the list itself.
    ToggleMenuOf(main_window_ ? main_window_.data() : this)->PopupFor(this, event->globalPos());
    event->accept();
  }

 private:
  QPointer<QWidget> main_window_;
};

// The platform style, except that a group's title gets the room its text takes: some
// styles measure the title by its ink, and clip the closing ":" of a long caption.
class TTitleRoomStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl sub_control, const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, sub_control, widget);
    // The other parts of a group box, and all other controls, keep the platform's geometry.
    if (control != CC_GroupBox || sub_control != SC_GroupBoxLabel) return rect;
    const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (group == nullptr || group->text.isEmpty()) return rect;
    const int needed = group->fontMetrics.horizontalAdvance(group->text) + 2;
    // The title may grow only as far as the box's right edge. A text 120 pixels wide needs 122; if
    // the label starts at 9 in a box whose right edge is 299, up to 290 are allowed and it gets
    // 122. In a box ending at 99 it would get 90.
    if (rect.width() < needed) rect.setWidth(std::min(needed, option->rect.right() - rect.left()));
    return rect;
  }
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_GroupBox) {
      if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
        // The same room the label gets, whatever the style's own margins.
        const int needed = group->fontMetrics.horizontalAdvance(group->text) +
                           2 * group->fontMetrics.horizontalAdvance(QLatin1Char(' ')) + 12;
        // Makes the box itself wide enough, since subControlRect can't widen a title beyond its
        // box. A style that already asks for more keeps its own width.
        result.setWidth(std::max(result.width(), needed));
      }
    }
    return result;
  }
};

// One for all dialogs; it lives as long as the application, longer than any window.
QStyle* TitleRoomStyle() {
  // The guarded pointer turns null when the application object deletes its child, so a later call
  // makes a new style instead of using a dead one.
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = new TTitleRoomStyle;
    // QWidget::setStyle does not take ownership, so the style needs this owner to be deleted at
    // all.
    style->setParent(QCoreApplication::instance());
  }
  return style.data();
}

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent) {
  auto* button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
  // Push buttons in a dialog are auto-default unless told otherwise: with the focus on "Add...",
  // Enter would press it. Turned off, Enter goes to the default button, OK.
  button->setAutoDefault(false);
  return button;
}

QDateEdit* MakeDatePicker(const char* name, QWidget* parent) {
  auto* picker = Named(new QDateEdit(parent), name);
  picker->setCalendarPopup(true);
  return picker;
}

QTimeEdit* MakeTimePicker(const char* name, QWidget* parent) {
  auto* picker = Named(new QTimeEdit(parent), name);
  // The seconds must be in the format: a locale's short form may leave them out, and they could
  // then be neither seen nor edited.
  picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  return picker;
}

}  // namespace

TfrmAutoselect::TfrmAutoselect(TDupList& list, TMessageBoxHost& boxes, QWidget* main_window)
    : QDialog(main_window), list_(list), boxes_(boxes), main_window_(main_window) {
  setObjectName(QStringLiteral("frmAutoselect"));
  setWindowTitle(QStringLiteral("Autoselect"));
  setModal(true);

  pgcAutoselect = Named(new QTabWidget(this), "pgcAutoselect");
  // The pages are made without a parent; addTab below hands them to the tab widget, which then
  // owns them.
  tbsByName = BuildNamePage();
  tbsBySize = BuildSizePage();
  tbsByDate = BuildDatePage();
  pgcAutoselect->addTab(tbsByName, QStringLiteral("By folder"));
  pgcAutoselect->addTab(tbsBySize, QStringLiteral("By size"));
  pgcAutoselect->addTab(tbsByDate, QStringLiteral("By date"));

  btnOk = MakeButton("btnOk", "OK", this);
  btnOk->setDefault(true);
  btnCancel = MakeButton("btnCancel", "Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcAutoselect);
  layout->addLayout(buttons);
  // A dialog of fixed size: as large as its controls in the current language need.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnOk, &QPushButton::clicked, this, &TfrmAutoselect::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmAutoselect::reject);

  tmr_buttons_ = new QTimer(this);
  tmr_buttons_->setObjectName(QStringLiteral("tmrButtons"));
  // The state of Edit and Remove is checked ten times a second, besides the update on each
  // selection signal. The timer runs only while the dialog is visible: showEvent starts it and
  // hideEvent stops it.
  tmr_buttons_->setInterval(100);
  connect(tmr_buttons_, &QTimer::timeout, this, &TfrmAutoselect::UpdateButtons);

  // A style reaches only the widget it is set on.
  grbPathsToExist->setStyle(TitleRoomStyle());
  grbPathsToSelect->setStyle(TitleRoomStyle());
  // Must come after all three pages are built, since it and UpdateButtons use controls from each
  // of them.
  OptionClicked();
  UpdateButtons();
}

// Builds the folder page: the upper-level list of masks with its edit buttons on the left, and the
// list that follows from it on the right. Both lists report changes to handlers that copy them
// into autoselect_.
QWidget* TfrmAutoselect::BuildNamePage() {
  auto* page = Named(new QWidget, "tbsByName");
  const int list_width = fontMetrics().averageCharWidth() * 36;

  grbPathsToExist =
      Named(new QGroupBox(QStringLiteral("Groups must keep a copy in:"), page), "grbPathsToExist");
  clbPathsToExist = new TAutoselectList(QStringLiteral("clbPathsToExist"), main_window_, page);
  clbPathsToExist->setToolTip(
      QStringLiteral("A group is used only when it has a file in every checked folder. "
                     "Right-click for more commands"));
  clbPathsToExist->setAccessibleDescription(clbPathsToExist->toolTip());
  clbPathsToExist->setMinimumWidth(list_width);
  NameAfter(clbPathsToExist, grbPathsToExist);
  btnAdd = MakeButton("btnAdd", "Add...", page);
  btnEdit = MakeButton("btnEdit", "Edit...", page);
  btnRemove = MakeButton("btnRemove", "Remove...", page);
  auto* exist_buttons = new QHBoxLayout;
  exist_buttons->addWidget(btnAdd);
  exist_buttons->addWidget(btnEdit);
  exist_buttons->addWidget(btnRemove);
  exist_buttons->addStretch(1);
  auto* exist_layout = new QVBoxLayout(grbPathsToExist);
  // The lists and buttons were made as children of the page; adding them to a layout of the group
  // box makes them the group's children.
  exist_layout->addWidget(clbPathsToExist, 1);
  exist_layout->addLayout(exist_buttons);

  grbPathsToSelect =
      Named(new QGroupBox(QStringLiteral("Check the copies in:"), page), "grbPathsToSelect");
  clbPathsToSelect = new TAutoselectList(QStringLiteral("clbPathsToSelect"), main_window_, page);
  clbPathsToSelect->setMinimumWidth(list_width);
  NameAfter(clbPathsToSelect, grbPathsToSelect);
  auto* select_layout = new QVBoxLayout(grbPathsToSelect);
  select_layout->addWidget(clbPathsToSelect, 1);

  auto* layout = new QHBoxLayout(page);
  layout->addWidget(grbPathsToExist, 1);
  layout->addWidget(grbPathsToSelect, 1);
  // The group is the first control of the page: the focus goes to its list.
  grbPathsToExist->setFocusProxy(clbPathsToExist);

  connect(btnAdd, &QPushButton::clicked, this, &TfrmAutoselect::btnAddClick);
  connect(btnEdit, &QPushButton::clicked, this, &TfrmAutoselect::btnEditClick);
  connect(btnRemove, &QPushButton::clicked, this, &TfrmAutoselect::btnRemoveClick);
  connect(clbPathsToExist, &QListWidget::itemDoubleClicked, this, &TfrmAutoselect::btnEditClick);
  // itemChanged also fires when the code changes an item, so it is ignored while ShowLists refills
  // the widget.
  connect(clbPathsToExist, &QListWidget::itemChanged, this, [this] {
    if (!showing_lists_) PathsToExistChanged();
  });
  connect(clbPathsToExist, &TPathListWidget::EntriesChanged, this,
          &TfrmAutoselect::PathsToExistChanged);
  connect(clbPathsToExist, &QListWidget::itemSelectionChanged, this,
          &TfrmAutoselect::UpdateButtons);
  connect(clbPathsToSelect, &QListWidget::itemChanged, this, [this] {
    if (!showing_lists_) PathsToSelectChanged();
  });
  connect(clbPathsToSelect, &TPathListWidget::EntriesChanged, this,
          &TfrmAutoselect::PathsToSelectChanged);
  return page;
}

QWidget* TfrmAutoselect::BuildSizePage() {
  auto* page = Named(new QWidget, "tbsBySize");
  auto* grid = new QGridLayout(page);
  // Builds one row and returns its widgets through the pointer arguments, which are the addresses
  // of the dialog's members. OptionClicked, TakeOptions and ShowOptions rely on those members
  // being set. It captures the page and grid by reference, so it must not outlive this function.
  auto row = [&](const char* check_name, const char* caption, const char* edit_name,
                 const char* label_name, TZuCheckBox** check, TZuSpacedEdit** edit, QLabel** label,
                 int at) {
    *check = Named(new TZuCheckBox(QString::fromLatin1(caption), page), check_name);
    *edit = Named(new TZuSpacedEdit(page), edit_name);
    (*edit)->SetDefaultSpacedValue(0);
    (*edit)->setMinimumWidth(fontMetrics().averageCharWidth() * 20);
    *label = Named(new QLabel(QStringLiteral("bytes"), page), label_name);
    (*label)->setBuddy(*edit);
    // The edit is named after its check box and unit together, and follows both when their
    // captions are translated.
    NameAfter(*edit, *check, *label);
    grid->addWidget(*check, at, 0);
    grid->addWidget(*edit, at, 1);
    grid->addWidget(*label, at, 2);
    connect(*check, &TZuCheckBox::Click, this, &TfrmAutoselect::OptionClicked);
  };
  row("chbGreaterThan", "Size at least:", "edtGreaterThan", "lblGreaterThan", &chbGreaterThan,
      &edtGreaterThan, &lblGreaterThan, 0);
  row("chbLessThan", "Size at most:", "edtLessThan", "lblLessThan", &chbLessThan, &edtLessThan,
      &lblLessThan, 1);
  // Column 3 and row 2 hold no controls. They take up the spare room, which keeps the rows
  // together at the top left.
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(2, 1);
  return page;
}

QWidget* TfrmAutoselect::BuildDatePage() {
  auto* page = Named(new QWidget, "tbsByDate");
  auto* grid = new QGridLayout(page);
  auto row = [&](const char* check_name, const char* caption, const char* date_name,
                 const char* time_name, TZuCheckBox** check, QDateEdit** date, QTimeEdit** time,
                 int at) {
    *check = Named(new TZuCheckBox(QString::fromLatin1(caption), page), check_name);
    *date = MakeDatePicker(date_name, page);
    *time = MakeTimePicker(time_name, page);
    // Date and time both take the check box's caption as their name, as neither has a label of its
    // own.
    NameAfter(*date, *check);
    NameAfter(*time, *check);
    grid->addWidget(*check, at, 0);
    grid->addWidget(*date, at, 1);
    grid->addWidget(*time, at, 2);
    connect(*check, &TZuCheckBox::Click, this, &TfrmAutoselect::OptionClicked);
  };
  row("chbAfter", "Modified on or after:", "dtpDateAfter", "dtpTimeAfter", &chbAfter, &dtpDateAfter,
      &dtpTimeAfter, 0);
  row("chbBefore", "Modified on or before:", "dtpDateBefore", "dtpTimeBefore", &chbBefore,
      &dtpDateBefore, &dtpTimeBefore, 1);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(2, 1);
  return page;
}

// Runs the preparation and then the dialog, and returns mr::kOk or mr::kCancel. When the
// preparation is cancelled, the widgets are still filled from autoselect_, but the dialog does not
// open.
int TfrmAutoselect::ShowAutoselect() {
  TAutoselect::TPrepareResult prepared;
  {
    // The progress window lives in its own block, so it is destroyed before the dialog opens.
    TfrmProgress progress(main_window_);
    prepared = autoselect_.Prepare(list_, progress, boxes_);
  }
  ShowLists();
  ShowOptions();
  if (prepared == TAutoselect::TPrepareResult::kCancelled) return mr::kCancel;
  return exec();
}

TAutoselect::TPage TfrmAutoselect::Page() const {
  const QWidget* page = pgcAutoselect->currentWidget();
  if (page == tbsBySize) return TAutoselect::TPage::kBySize;
  if (page == tbsByDate) return TAutoselect::TPage::kByDate;
  // The folder page is also the answer when no tab is current.
  return TAutoselect::TPage::kByName;
}

void TfrmAutoselect::btnOkClick() {
  // CanConfirm judges what autoselect_ holds, so the options must be copied there first. The lists
  // were already copied when they changed. If it returns false, the dialog stays open with the
  // user's input.
  TakeOptions();
  if (autoselect_.CanConfirm(Page(), boxes_)) done(mr::kOk);
}

// Escape and the window's close button arrive here as well as Cancel, so every way of giving up
// returns mr::kCancel.
void TfrmAutoselect::reject() { done(mr::kCancel); }

// Returns true only when the question is answered with mr::kYes; otherwise mask is left untouched,
// and the callers change nothing.
bool TfrmAutoselect::AskMask(const QString& text, QString* mask) {
  // The main window's mask question keeps one history of typed masks.
  TfrmExclude* dialog = ExcludeDialogOf(main_window_ ? main_window_.data() : this);
  if (dialog->AskMask(text) != mr::kYes) return false;
  *mask = dialog->Text();
  return true;
}

void TfrmAutoselect::btnAddClick() {
  const int selected = clbPathsToExist->SelectedIndex();
  QString mask;
  if (!AskMask(selected >= 0 ? clbPathsToExist->ItemText(selected) : QString(), &mask)) return;
  // The mask goes into autoselect_ and the widgets are then rebuilt from it, so the two can't
  // drift apart. Editing and removing work the same way.
  autoselect_.AddMask(mask);
  ShowLists();
}

void TfrmAutoselect::btnEditClick() {
  if (clbPathsToExist->count() == 0) return;
  const int selected = clbPathsToExist->SelectedIndex();
  // With nothing selected, the first entry is edited. The row serves as the index for EditMask
  // because ShowLists and TakeList keep rows and entries in the same order.
  const int index = selected >= 0 ? selected : 0;
  QString mask;
  if (!AskMask(clbPathsToExist->ItemText(index), &mask)) return;
  autoselect_.EditMask(index, mask);
  ShowLists();
}

void TfrmAutoselect::btnRemoveClick() {
  const int selected = clbPathsToExist->SelectedIndex();
  if (selected < 0) return;
  autoselect_.RemoveMask(selected);
  ShowLists();
}

void TfrmAutoselect::UpdateButtons() {
  const bool selected = clbPathsToExist->SelectedIndex() >= 0;
  btnEdit->setEnabled(selected);
  btnRemove->setEnabled(selected);
}

void TfrmAutoselect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The tab widget keeps its current tab between openings, so the focus goes to the first control
  // of whichever page is showing.
  switch (Page()) {
    case TAutoselect::TPage::kByName:
      grbPathsToExist->setFocus();
      break;
    case TAutoselect::TPage::kBySize:
      chbGreaterThan->setFocus();
      break;
    case TAutoselect::TPage::kByDate:
      chbAfter->setFocus();
      break;
  }
  // Sets the buttons at once instead of leaving them stale until the timer's first tick.
  UpdateButtons();
  tmr_buttons_->start();
}

void TfrmAutoselect::hideEvent(QHideEvent* event) {
  tmr_buttons_->stop();
  QDialog::hideEvent(event);
}

// Rebuilds both lists from autoselect_, the upper one first. The selection in the upper list comes
// from the entries' own selected flags.
void TfrmAutoselect::ShowLists() {
  // Without this flag, an item change during the refill could run PathsToExistChanged, whose
  // TakeList clears the very entries the loop below is walking.
  showing_lists_ = true;
  clbPathsToExist->clear();
  for (const TPathItemEntry& entry : autoselect_.paths_to_exist.entries) {
    const int index = clbPathsToExist->Append(entry.text, entry.checked);
    if (entry.selected) clbPathsToExist->SelectOnly(index);
  }
  showing_lists_ = false;
  // Called after the flag is lowered, because ShowSelectList raises and lowers it itself: the flag
  // doesn't count nesting, so a call inside the guarded part would end the guard early.
  ShowSelectList();
  UpdateButtons();
}

void TfrmAutoselect::ShowSelectList() {
  showing_lists_ = true;
  const int selected = clbPathsToSelect->SelectedIndex();
  // The selection is remembered by text, since rows shift when entries come or go. If A, B, C with
  // C selected becomes B, C, the selection moves from row 2 to row 1. If the text is gone, nothing
  // is selected; if it occurs twice, the later row wins.
  const QString selected_text = selected >= 0 ? clbPathsToSelect->ItemText(selected) : QString();
  clbPathsToSelect->clear();
  for (const TPathItemEntry& entry : autoselect_.paths_to_select.entries) {
    const int index = clbPathsToSelect->Append(entry.text, entry.checked);
    // The lower list keeps its selection on the entry that stays.
    if (selected >= 0 && entry.text == selected_text) clbPathsToSelect->SelectOnly(index);
  }
  showing_lists_ = false;
}

void TfrmAutoselect::TakeList(const TPathListWidget& widget, TPathItemList& list) const {
  list.entries.clear();
  const int selected = widget.SelectedIndex();
  for (int i = 0; i < widget.Count(); ++i) {
    // At most one entry is marked as selected; with no selection the index is negative and none
    // is.
    list.entries.push_back({widget.ItemText(i), widget.IsChecked(i), i == selected});
  }
}

// The order matters: BringInLine works on autoselect_, so the widget's state must be there first,
// and the lower list is redrawn from the result. The upper list is not refilled, as it is the
// source of the change.
void TfrmAutoselect::PathsToExistChanged() {
  TakeList(*clbPathsToExist, autoselect_.paths_to_exist);
  autoselect_.BringInLine();
  ShowSelectList();
}

void TfrmAutoselect::PathsToSelectChanged() {
  TakeList(*clbPathsToSelect, autoselect_.paths_to_select);
}

// Fills in the values only. The check boxes are not touched and keep the state they have, which
// TakeOptions reads on OK.
void TfrmAutoselect::ShowOptions() {
  edtGreaterThan->SetSpacedValue(autoselect_.greater_than);
  edtLessThan->SetSpacedValue(autoselect_.less_than);
  dtpDateAfter->setDate(autoselect_.date_after);
  dtpTimeAfter->setTime(autoselect_.time_after);
  dtpDateBefore->setDate(autoselect_.date_before);
  dtpTimeBefore->setTime(autoselect_.time_before);
}

// Values are read from unchecked rows too, so a typed limit is kept although its row is switched
// off.
void TfrmAutoselect::TakeOptions() {
  autoselect_.greater_checked = chbGreaterThan->isChecked();
  autoselect_.greater_than = edtGreaterThan->SpacedValue();
  autoselect_.less_checked = chbLessThan->isChecked();
  autoselect_.less_than = edtLessThan->SpacedValue();
  autoselect_.after_checked = chbAfter->isChecked();
  autoselect_.date_after = dtpDateAfter->date();
  autoselect_.time_after = dtpTimeAfter->time();
  autoselect_.before_checked = chbBefore->isChecked();
  autoselect_.date_before = dtpDateBefore->date();
  autoselect_.time_before = dtpTimeBefore->time();
}

// Sets all four rows from their check boxes whichever one was clicked, which lets the constructor
// use it for the first state as well. A disabled edit or picker keeps its value.
void TfrmAutoselect::OptionClicked() {
  edtGreaterThan->setEnabled(chbGreaterThan->isChecked());
  lblGreaterThan->setEnabled(chbGreaterThan->isChecked());
  edtLessThan->setEnabled(chbLessThan->isChecked());
  lblLessThan->setEnabled(chbLessThan->isChecked());
  dtpDateAfter->setEnabled(chbAfter->isChecked());
  dtpTimeAfter->setEnabled(chbAfter->isChecked());
  dtpDateBefore->setEnabled(chbBefore->isChecked());
  dtpTimeBefore->setEnabled(chbBefore->isChecked());
}

}  // namespace twinbane
