/*
 * Lets the user tick plug-ins of one kind by name, and hands a viewed file to a ticked viewer
 * plug-in that takes its extension. The check marks in the list are the shared state: FillList
 * sets them from the stored lines, OK writes them back, and Cancel sets them from the stored lines
 * again. TViewerPlugins reads those marks straight from the dialog's list, so FillList must have
 * run before ViewFile can find a plug-in. The selected row drives the information panel, which is
 * rebuilt on a new selection or panel width, while a timer keeps the Settings button in step with
 * the scan.
 */
#include "app/ui/plugin_dialogs.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/ui/accessible_names.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/file_ops.h"
#include "plugins/plugins.h"
#include "text/extension_list.h"

namespace twinbane {

namespace {

// Whether a scan runs is known just through a callback that announces no change, so the state is
// polled at this interval.
constexpr int kCheckControlsMs = 200;
// The information panel's spacing: left labels start here, values this far right of
// the widest left label, and end this far before the panel's inner right edge; rows
// this far apart.
constexpr int kInfoLeft = 5;
constexpr int kInfoGap = 5;
constexpr int kInfoRight = 10;

// A text of the language; the English one while no language is loaded.
QString LanguageText(int id, const char* english) {
  return Strings().LanguageCount > 0 ? Text(id) : QString::fromUtf8(english);
}

}  // namespace

// kMasks keeps the names out of the special display that folder entries get.
TPluginCheckList::TPluginCheckList(const QString& name, QWidget* menu_window, QWidget* parent)
    : TPathListWidget(name, TKind::kMasks, parent), menu_window_(menu_window) {}

void TPluginCheckList::contextMenuEvent(QContextMenuEvent* event) {
  // The main window's check pop-up menu, so its captions follow the language.
  ToggleMenuOf(menu_window_ != nullptr ? menu_window_ : this)->PopupFor(this, event->globalPos());
  // PopupFor returns at once, so this runs while the menu is still open; accepting keeps the event
  // from going on to the parent.
  event->accept();
}

// Builds the widgets and connections but lists no plug-in; ShowPlugins or FillList does that. The
// plug-ins and the settings are kept by reference and must outlive the dialog.
TfrmPlugins::TfrmPlugins(TKind kind, TPlugins& plugins, TSettingsTarget& settings,
                         std::function<bool()> scan_running, QWidget* main_window)
    : QDialog(main_window),
      kind_(kind),
      plugins_(plugins),
      settings_(settings),
      scan_running_(std::move(scan_running)) {
  const bool viewer = kind_ == TKind::kViewer;
  setObjectName(viewer ? QStringLiteral("frmViewerPlugins") : QStringLiteral("frmScanPlugins"));
  setWindowTitle(QStringLiteral("Plug-ins"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  lbl_plugins_ =
      new QLabel(viewer ? QStringLiteral("Checked viewer plug-ins may show files in the viewer:")
                        : QStringLiteral("Checked comparer plug-ins take part in every scan:"),
                 this);
  lbl_plugins_->setObjectName(viewer ? QStringLiteral("lblViewerPlugins")
                                     : QStringLiteral("lblScanPlugins"));
  lbl_plugins_->setWordWrap(true);
  list_ = new TPluginCheckList(
      viewer ? QStringLiteral("clbViewerPlugins") : QStringLiteral("clbScanPlugins"), main_window,
      this);
  lbl_plugins_->setBuddy(list_);
  NameAfter(list_, lbl_plugins_);

  btn_settings_ = new QPushButton(QStringLiteral("Settings..."), this);
  btn_settings_->setObjectName(QStringLiteral("btnSettings"));
  btn_settings_->setEnabled(false);
  // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
  // press Settings instead of OK.
  btn_settings_->setAutoDefault(false);

  grb_info_ = new QGroupBox(QStringLiteral("Information"), this);
  grb_info_->setObjectName(QStringLiteral("grbInfo"));
  scb_info_ = new QScrollArea(grb_info_);
  scb_info_->setObjectName(QStringLiteral("scbInfo"));
  NameAfter(scb_info_, grb_info_);
  // The panel's content follows the viewport's width and there is no horizontal scroll bar, so a
  // value must be wrapped or broken to fit, or its end would be out of reach.
  scb_info_->setWidgetResizable(true);
  scb_info_->setFrameShape(QFrame::NoFrame);
  scb_info_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Size changes reach the viewport, not the dialog, so eventFilter has to watch it.
  scb_info_->viewport()->installEventFilter(this);
  info_ = new QWidget;
  info_grid_ = new QGridLayout(info_);
  info_grid_->setContentsMargins(kInfoLeft, 0, kInfoRight, 0);
  info_grid_->setHorizontalSpacing(kInfoGap);
  info_grid_->setVerticalSpacing(kInfoGap);
  info_grid_->setColumnStretch(1, 1);
  scb_info_->setWidget(info_);
  scb_info_->hide();
  auto* info_layout = new QVBoxLayout(grb_info_);
  info_layout->addWidget(scb_info_);

  btn_ok_ = new QPushButton(QStringLiteral("OK"), this);
  btn_ok_->setObjectName(QStringLiteral("btnOk"));
  btn_ok_->setDefault(true);
  btn_cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  btn_cancel_->setObjectName(QStringLiteral("btnCancel"));
  btn_cancel_->setAutoDefault(false);

  auto* settings_row = new QHBoxLayout;
  settings_row->addWidget(btn_settings_);
  settings_row->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btn_ok_);
  buttons->addWidget(btn_cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbl_plugins_);
  layout->addWidget(list_, 1);
  layout->addLayout(settings_row);
  layout->addWidget(grb_info_, 2);
  layout->addLayout(buttons);

  const QFontMetrics metrics(font());
  resize(metrics.averageCharWidth() * 72, metrics.height() * 32);

  // Made here but started in ShowPlugins, so nothing is polled while the dialog is closed.
  tmr_check_controls_ = new QTimer(this);
  tmr_check_controls_->setObjectName(QStringLiteral("tmrCheckControls"));
  tmr_check_controls_->setInterval(kCheckControlsMs);
  connect(tmr_check_controls_, &QTimer::timeout, this, &TfrmPlugins::tmrCheckControlsTimer);

  // The checks are stored before the dialog closes, so the settings are up to date when exec
  // returns.
  connect(btn_ok_, &QPushButton::clicked, this, [this] {
    StoreChecks();
    QDialog::accept();
  });
  connect(btn_cancel_, &QPushButton::clicked, this, &TfrmPlugins::reject);
  connect(btn_settings_, &QPushButton::clicked, this, &TfrmPlugins::SettingsClick);
  // A click on the row that is already current changes no row, and a move by keyboard is no click;
  // both signals are needed to keep the panel on the selection.
  connect(list_, &QListWidget::itemClicked, this, &TfrmPlugins::ShowInformation);
  connect(list_, &QListWidget::currentRowChanged, this, &TfrmPlugins::ShowInformation);
  // The button's state may be up to 200 ms old, so it is brought up to date before it decides
  // whether the double click opens the settings.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    tmrCheckControlsTimer();
    if (btn_settings_->isEnabled()) SettingsClick();
  });
}

TLineList TfrmPlugins::StoredList() const {
  return kind_ == TKind::kViewer ? TLineList::EnabledViewerPlugins : TLineList::EnabledPlugins;
}

QStringList TfrmPlugins::StoredNames() { return settings_.GetLines(StoredList()); }

int TfrmPlugins::ShowPlugins() {
  FillList();
  // Centred on the screen.
  if (QScreen* screen = (parentWidget() != nullptr ? parentWidget() : this)->screen()) {
    // The dialog's own centre is subtracted to get its top left corner: on an available width of
    // 1920 from 0, a dialog 600 wide goes to x = 959 - 299 = 660.
    move(screen->availableGeometry().center() - rect().center());
  }
  // The timer first fires after a full interval; this call gives the Settings button its right
  // state from the start.
  tmrCheckControlsTimer();
  tmr_check_controls_->start();
  const int result = exec();
  tmr_check_controls_->stop();
  return result;
}

void TfrmPlugins::FillList() {
  list_->clear();
  for (int i = 0; i < plugins_.Count(); ++i) {
    const TPlugin& plugin = plugins_.At(i);
    const bool of_kind =
        kind_ == TKind::kViewer ? IsViewerPlugin(plugin) : IsComparerPlugin(plugin);
    // Appended without a mark; RestoreChecks below sets the marks once the whole list stands.
    if (of_kind) list_->Append(plugin.Name, false);
  }
  if (list_->count() > 0) list_->SelectOnly(0);
  // Called even for an empty list, where no row change would come to hide the details of an
  // earlier fill.
  ShowInformation();
  RestoreChecks();
}

// Clearing first makes the stored order the list order. A stored name that has no entry in the
// list is dropped: with A and X stored, A and B listed and both checked, A and B are stored
// afterwards.
void TfrmPlugins::StoreChecks() {
  settings_.ClearLines(StoredList());
  for (int i = 0; i < list_->Count(); ++i) {
    if (list_->IsChecked(i)) settings_.AppendLine(StoredList(), list_->ItemText(i));
  }
}

// Sets the mark of each entry both ways, so unsaved checks are undone too. The comparison is by
// exact name, case included; entries that share a name get the same mark.
void TfrmPlugins::RestoreChecks() {
  const QStringList stored = StoredNames();
  for (int i = 0; i < list_->Count(); ++i) {
    list_->SetChecked(i, stored.contains(list_->ItemText(i)));
  }
}

// Escape and closing the window come here as well as the Cancel button. The list outlives the
// closed dialog and the viewer reads its marks, so unsaved ones must go before closing.
void TfrmPlugins::reject() {
  RestoreChecks();
  QDialog::reject();
}

// A row is not a plug-in index, because the list leaves out the other kind. With plug-ins A
// (comparer) and B (viewer), row 0 of the viewer dialog is B, whose index is 1. Hence the way
// through the name.
int TfrmPlugins::SelectedPlugin() const {
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->isSelected()) return plugins_.IndexOf(list_->ItemText(i));
  }
  return -1;
}

void TfrmPlugins::SettingsClick() {
  const int index = SelectedPlugin();
  if (index < 0) return;
  ShowPluginProperties(plugins_.At(index));
}

// The test for an index comes first in the condition, so At is not asked for -1. An empty
// scan_running_ counts as no scan.
void TfrmPlugins::tmrCheckControlsTimer() {
  const int index = SelectedPlugin();
  const bool running = scan_running_ && scan_running_();
  btn_settings_->setEnabled(index >= 0 && plugins_.At(index).ShowPluginProperties != nullptr &&
                            !running);
}

// What the viewport leaves for the value column. With a widest label of 90 and a viewport of 400,
// the left part is 5 + 90 + 5 = 100 and the result 400 - 100 - 10 = 290. A very narrow panel still
// gives 1.
int TfrmPlugins::ValueWidth() const {
  int widest = 0;
  for (int row = 0; row < info_grid_->rowCount(); ++row) {
    // Cells can be empty, as in the stretch row that ShowInformation adds at the end.
    if (QLayoutItem* item = info_grid_->itemAtPosition(row, 0)) {
      if (QWidget* label = item->widget()) widest = std::max(widest, label->sizeHint().width());
    }
  }
  const int left = kInfoLeft + widest + kInfoGap;
  return std::max(1, scb_info_->viewport()->width() - left - kInfoRight);
}

// Fills each line greedily. If every character is 10 wide and width is 30, "abcdefg" becomes
// "abc", "def" and "g". An empty text stays empty.
QString TfrmPlugins::BreakByCharacters(const QString& text, const QWidget& metrics_of, int width) {
  const QFontMetrics metrics(metrics_of.font());
  QStringList lines;
  QString line;
  for (int i = 0; i < text.size();) {
    // A character is a whole code point: a surrogate pair is never split.
    const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString next = text.mid(i, length);
    // The whole line is measured with the next character, so kerning counts. A line takes its
    // first character even if that alone is too wide; otherwise a tiny width would produce empty
    // lines.
    if (!line.isEmpty() && metrics.horizontalAdvance(line + next) > width) {
      lines.append(line);
      line.clear();
    }
    line += next;
    i += length;
  }
  lines.append(line);
  return lines.join(QLatin1Char('\n'));
}

void TfrmPlugins::AddRow(const QString& label, const QString& value, bool break_by_characters) {
  const int row = info_grid_->rowCount();
  auto* left = new QLabel(label.toUpper() + QLatin1Char(':'), info_);
  left->setWordWrap(false);
  left->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* right = new QLabel(info_);
  // Plug-in texts and file names may hold characters that look like markup; they are shown
  // literally.
  right->setTextFormat(Qt::PlainText);
  right->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  right->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The unbroken text is kept beside the shown one, and ShowInformation breaks this copy. The
  // second property marks the rows to break by character.
  right->setProperty("rawText", value);
  right->setProperty("breakByCharacters", break_by_characters);
  right->setText(value);
  right->setAccessibleName(label);
  info_grid_->addWidget(left, row, 0, Qt::AlignTop);
  info_grid_->addWidget(right, row, 1, Qt::AlignTop);
}

void TfrmPlugins::ShowInformation() {
  scb_info_->hide();
  // takeAt hands over the layout item but does not delete its widget; the labels are children of
  // info_ and would stay on the panel.
  while (QLayoutItem* item = info_grid_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // A fresh grid: the old one keeps counting the rows it once had.
  delete info_grid_;
  // A widget takes a new layout only once the old one is gone. Margins and spacing must match the
  // constructor's, since ValueWidth reckons with the same constants.
  info_grid_ = new QGridLayout(info_);
  info_grid_->setContentsMargins(kInfoLeft, 0, kInfoRight, 0);
  info_grid_->setHorizontalSpacing(kInfoGap);
  info_grid_->setVerticalSpacing(kInfoGap);
  info_grid_->setColumnStretch(1, 1);
  const int index = SelectedPlugin();
  if (index < 0) return;
  scb_info_->verticalScrollBar()->setValue(0);
  const TPlugin& plugin = plugins_.At(index);
  AddRow(LanguageText(tid::kPluginTitle, "Title"), plugin.Name, false);
  AddRow(LanguageText(tid::kPluginFileName, "File name"), plugin.FileName, true);
  AddRow(LanguageText(tid::kPluginAuthor, "Author"), PluginInfo(plugin, "author"), false);
  AddRow(LanguageText(tid::kPluginVersion, "Version"), PluginInfo(plugin, "version"), false);
  AddRow(LanguageText(tid::kPluginType, "Type"), plugins_.KindsText(plugin.Name), false);
  if (kind_ == TKind::kComparer) {
    const bool tbc = PluginInfo(plugin, "tbc") == QLatin1String("1");
    AddRow(LanguageText(tid::kPluginCompatible, "Twinbane compatible"),
           tbc ? LanguageText(tid::kYes, "Yes") : LanguageText(tid::kNo, "No"), false);
  } else {
    AddRow(LanguageText(tid::kPluginExtensions, "Extensions"), PluginExtensions(plugin), false);
  }
  AddRow(LanguageText(tid::kPluginDescription, "Description"), PluginInfo(plugin, "description"),
         false);
  // An empty last row takes the spare height, which keeps the details together at the top.
  info_grid_->setRowStretch(info_grid_->rowCount(), 1);
  // Turns the resize check in eventFilter off while showing the panel changes the viewport's size.
  info_width_ = -1;
  scb_info_->show();
  // The values wrap within the column left of the panel's edge; the file name is broken
  // by characters to that width.
  const int width = ValueWidth();
  for (int row = 0; row < info_grid_->rowCount(); ++row) {
    QLayoutItem* item = info_grid_->itemAtPosition(row, 1);
    auto* value = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (value == nullptr) continue;
    const QString raw = value->property("rawText").toString();
    if (value->property("breakByCharacters").toBool()) {
      value->setText(BreakByCharacters(raw, *value, width));
    }
    // Wrapping also applies to the file name, on top of its inserted breaks.
    value->setWordWrap(true);
  }
  // Remembers the width the values were fitted to and turns the resize check on again.
  info_width_ = scb_info_->viewport()->width();
}

bool TfrmPlugins::eventFilter(QObject* watched, QEvent* event) {
  // A new panel width breaks the file name anew.
  if (watched == scb_info_->viewport() && event->type() == QEvent::Resize && info_width_ >= 0 &&
      scb_info_->viewport()->width() != info_width_) {
    // Rebuilding deletes the labels and the grid, so it waits until the resize event has been
    // delivered. A change of height alone does not get here.
    QTimer::singleShot(0, this, &TfrmPlugins::ShowInformation);
  }
  return QDialog::eventFilter(watched, event);
}

TViewerPlugins::TViewerPlugins(TPlugins& plugins, TfrmViewerPlugins& dialog,
                               std::function<bool()> use_plugins)
    : plugins_(plugins), dialog_(dialog), use_plugins_(std::move(use_plugins)) {}

// Gives the file to the first match and reports whether it was shown. With plug-ins switched off
// it returns before touching current_.
bool TViewerPlugins::ViewFile(const QString& file_name, QWidget* panel) {
  if (!use_plugins_()) return false;
  current_ = -1;
  const QString name = NameOf(file_name);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // The extension keeps its dot: "a.tar.gz" gives ".gz", and a name without a dot gives an empty
  // string.
  const QString extension = dot >= 0 ? name.mid(dot) : QString();
  const TPluginCheckList* list = dialog_.List();
  for (int entry = 0; entry < list->Count(); ++entry) {
    if (!list->IsChecked(entry)) continue;
    const QString entry_name = list->ItemText(entry);
    // The list holds names, not indexes, and several plug-ins may share a name, so the search goes
    // on past one whose extensions do not fit.
    for (int i = 0; i < plugins_.Count(); ++i) {
      const TPlugin& plugin = plugins_.At(i);
      if (plugin.Name != entry_name) continue;
      if (!ExtensionInList(extension, PluginExtensions(plugin))) continue;
      // Set before the call, so Resize and CurrentPluginName already mean this plug-in while it
      // opens the file. If it fails, the search ends here and no plug-in is current.
      current_ = i;
      const bool shown = PluginViewFile(plugin, panel, file_name);
      if (!shown) current_ = -1;
      return shown;
    }
  }
  return false;
}

QString TViewerPlugins::CurrentPluginName() const {
  return current_ >= 0 && current_ < plugins_.Count() ? plugins_.At(current_).Name : QString();
}

void TViewerPlugins::Resize() {
  if (current_ >= 0) PluginResize(plugins_.At(current_));
}

void TViewerPlugins::StopView() {
  // The plug-in shows nothing from here on.
  if (current_ >= 0) PluginStopView(plugins_.At(current_));
  // After this, Resize and a second StopView do nothing until ViewFile succeeds again.
  current_ = -1;
}

}  // namespace twinbane
