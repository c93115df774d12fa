/*
 * Builds the main window and routes its commands: a navigator beside a stack of scrolling pages,
 * the menu bar, the duplicate list's context menu and the status bar. Navigator rows, Window menu
 * items and the previous and next commands trigger the page's action in nav_buttons_, and that
 * action leads to ShowPage, which brings the other views into step. Controls and commands carry
 * object names, by which FindControl looks them up. The build order matters, since later steps use
 * what earlier ones made. A 100 ms timer then keeps control states current, while key, drag and
 * wheel handlers check for a running scan where it matters.
 */
#include "app/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/ui/dropped_paths.h"
#include "app/ui/language_mapping.h"
#include "app/ui/drop_on_lists.h"
#include "app/ui/list_grid.h"
#include "app/ui/message_box_dialog.h"
#include "app/ui/own_controls.h"
#include "app/ui/page_exclusions.h"
#include "app/ui/page_files_folders.h"
#include "app/ui/page_list.h"
#include "app/ui/page_other_settings.h"
#include "app/ui/page_removal.h"
#include "app/ui/page_scan_drives.h"
#include "app/ui/page_search_settings.h"
#include "app/ui/page_statistics.h"
#include "app/ui/status_bar.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/list_file.h"
#include "platform/file_ops.h"
#include "settings/settings_file.h"

namespace twinbane {

namespace {

// Asks the icon theme for the name first and falls back to the widget style's standard icon, so a
// desktop whose theme lacks the name still gets a picture.
QIcon ThemeIcon(const QWidget* widget, const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), widget->style()->standardIcon(fallback));
}

// One navigator item with its page button and Window menu item.
struct TNavEntry {
  // The object name of the page action that BuildNavigator creates; menu_item below names its
  // counterpart in the Window menu.
  const char* button;
  const char* menu_item;
  const char* caption;
  // Also the text under the page title, which ShowPage passes through HintAfterFirstLineBreak.
  const char* hint;
  const char* icon;
  QStyle::StandardPixmap fallback;
};

// A row's position is the page index, so the order must match the pages array in BuildPages.
// Moving a row in one place alone would pair a caption with the wrong page. The texts are read as
// Latin-1, and a row left out would still compile, as null pointers.
constexpr TNavEntry kNavigator[kPageCount] = {
    {"btnScanDrives", "mniScanDrives", "Scan drives",
     "Choose the drives to search for duplicate files", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {"btnFilesFolders", "mniFilesFolders", "Files and folders",
     "Choose the files and folders to search, besides the drives", "folder", QStyle::SP_DirIcon},
    {"btnExclusions", "mniExclusions", "Exclusions",
     "Choose the files and folders to leave out of every scan", "list-remove",
     QStyle::SP_DialogCancelButton},
    {"btnSearchSettings", "mniSearchSettings", "Search settings",
     "Decide what makes two files duplicates", "edit-find", QStyle::SP_FileDialogContentsView},
    {"btnOtherSettings", "mniOtherSettings", "Other settings",
     "Priority, list, viewer, file types and other options", "configure",
     QStyle::SP_FileDialogDetailedView},
    {"btnRemoval", "mniRemoval", "Removal", "Choose how files are removed and what is confirmed",
     "edit-delete", QStyle::SP_TrashIcon},
    {"btnStatistics", "mniStatistics", "Statistics", "The activity log of scans and removals",
     "view-statistics", QStyle::SP_FileDialogInfoView},
    {"btnDFList", "mniList", "List", "The duplicate files found by the last scan",
     "view-list-details", QStyle::SP_FileDialogListView},
};

// A menu command: its name, built-in English caption, icon, key and whether it
// works now. Commands of work still to come exist and stay disabled.
struct TCommandEntry {
  const char* name;
  const char* caption;
  // An empty string means no theme icon. With kNoIcon as the fallback as well, the command has no
  // icon at all.
  const char* icon;
  QStyle::StandardPixmap fallback;
  // Key text as QKeySequence reads it, such as "Ctrl+O"; an empty string means no shortcut.
  const char* key;
  bool enabled;
};

// SP_CustomBase is where Qt lets styles begin their own values, so it cannot be mistaken for one
// of the standard pixmaps used as fallbacks.
constexpr QStyle::StandardPixmap kNoIcon = QStyle::SP_CustomBase;

// Creates one command from its entry and appends it to the menu. The menu is the action's parent,
// so both are deleted together. The action is returned for callers that connect it or change it
// further.
QAction* MakeCommand(QWidget* owner, QMenu* menu, const TCommandEntry& entry) {
  auto* action = new QAction(QString::fromLatin1(entry.caption), menu);
  action->setObjectName(QString::fromLatin1(entry.name));
  if (entry.fallback != kNoIcon || entry.icon[0] != '\0') {
    // There are three cases. With a fallback, ThemeIcon picks theme or style. With a theme name
    // alone, as for mniFind, the icon stays empty if the theme lacks it. With neither, this block
    // is skipped and no icon is set.
    action->setIcon(entry.fallback == kNoIcon ? QIcon::fromTheme(QString::fromLatin1(entry.icon))
                                              : ThemeIcon(owner, entry.icon, entry.fallback));
  }
  if (entry.key[0] != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(entry.key)));
  action->setEnabled(entry.enabled);
  menu->addAction(action);
  return action;
}

QMenu* MakeMenu(QWidget* parent, const char* name, const char* caption) {
  auto* menu = new QMenu(QString::fromLatin1(caption), parent);
  menu->setObjectName(QString::fromLatin1(name));
  // The menu and the action that stands for it in its parent menu get the same name, so a lookup
  // by either type finds its object. The caller still has to add the menu to a bar or another
  // menu.
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

// The page header shows the part of a navigator hint after its first line break:
// the caption stands before it once a language has been applied.
QString HintAfterFirstLineBreak(const QString& hint) {
  // The text "Removal\nChoose how files are removed" gives "Choose how files are removed". The
  // built-in hints hold no line break and come back whole.
  const int line_break = hint.indexOf(QLatin1Char('\n'));
  if (line_break < 0) return hint;
  // Trimming also drops a carriage return or blanks left around the remaining text.
  return hint.mid(line_break + 1).trimmed();
}

}  // namespace

// The steps depend on each other. BuildMenus connects to btn_exit_ from BuildNavigator,
// BuildListMenu needs the grid of page_list_ from BuildPages, and the tools below need the actions
// of BuildListMenu. ShowPage comes near the end because it touches the navigator, both action
// groups and the page stack.
TfrmTwinbaneMain::TfrmTwinbaneMain(TRegistryStore& store, const QStringList& arguments,
                                   QWidget* parent)
    : QMainWindow(parent), store_(store), arguments_(arguments) {
  setObjectName(QStringLiteral("frmTwinbaneMain"));
  setWindowTitle(QStringLiteral("Twinbane"));
  boxes_ = CreateWindowMessageBoxHost(this);
  list_model_ = std::make_unique<TDupListModel>(list_);

  BuildPages();
  BuildNavigator();

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splSplitter"));
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(FindControl<QWidget>(this, "pnlNavigator"));
  splitter->addWidget(pages_panel_);
  // Factor 0 here and 1 for the pages give the extra width of a growing window to the pages, and
  // the navigator keeps its size.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  // Takes the larger of a scaled 109 pixels and the room the widest item needs with the frame and
  // a scroll bar. A column hint of 150, a frame of 1 and a scroll bar of 14 give 150 + 2 + 14 =
  // 166. The items must already exist, or the hint would not cover them.
  const int nav_width = std::max(ScaledPixels(this, 109),
                                 navigator_->sizeHintForColumn(0) + 2 * navigator_->frameWidth() +
                                     style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  splitter->setSizes({nav_width, ScaledPixels(this, 600)});
  setCentralWidget(splitter);

  BuildMenus();
  BuildListMenu();
  BuildStatusBar();
  BindSettingsCommands();
  BindListFileCommands();
  BindScanCommands();
  BindPrintCommands();

  page_list_->SetModel(list_model_.get());
  BindListHost();
  BindFindCommands();
  BindAutoselectCommands();
  BindFileCommands();
  BindViewer();
  BindHelpCommands();
  BindPlugins();
  // The menu key's event goes to the grid itself, and this filter lets eventFilter answer it.
  page_list_->Grid()->installEventFilter(this);
  // The tools are handed the list menu's own actions, found by name, so BuildListMenu must have
  // run before this point.
  page_list_->BindTool("tlbDelete", FindControl<QAction>(this, "mniDelete"));
  page_list_->BindTool("tlbDeleteSelected", FindControl<QAction>(this, "mniDeleteSelected"));
  page_list_->BindTool("tlbAutoselect", FindControl<QAction>(this, "mniAutoselect"));
  page_list_->BindTool("tlbExcludeFolder", FindControl<QAction>(this, "mniExcludeFromCurrentList"));
  page_list_->BindTool("tlbExcludeExt",
                       FindControl<QAction>(this, "mniExcludeFilesFromCurrentList"));
  page_list_->BindTool("tlbViewer", FindControl<QAction>(this, "mniViewer"));
  // No list yet: its tools wait for one.
  page_list_->SetListToolsEnabled(false);

  setAcceptDrops(true);

  tmr_check_buttons_ = new QTimer(this);
  tmr_check_buttons_->setObjectName(QStringLiteral("tmrCheckButtons"));
  tmr_check_buttons_->setInterval(100);
  connect(tmr_check_buttons_, &QTimer::timeout, this, &TfrmTwinbaneMain::tmrCheckButtonsTimer);
  // The first tick needs the event loop, so it cannot arrive before ShowPage below has chosen a
  // page.
  tmr_check_buttons_->start();

  ShowPage(kPageScanDrives);
  resize(ScaledPixels(this, 760), ScaledPixels(this, 540));
}

TfrmTwinbaneMain::~TfrmTwinbaneMain() {
  // The list outlives its host and measure, which go first.
  list_.SetHost(nullptr);
  list_.SetMetrics(nullptr);
}

// Builds the right-hand side: a header with picture, title and hint, a line, and the stack of
// pages below. The header stays empty until ShowPage fills it.
void TfrmTwinbaneMain::BuildPages() {
  pages_panel_ = new QWidget(this);
  pages_panel_->setObjectName(QStringLiteral("pnlPages"));
  // Without its own background fill the panel would not show the background role that ShowPage and
  // the timer switch between.
  pages_panel_->setAutoFillBackground(true);

  auto* header = new QWidget(pages_panel_);
  header->setObjectName(QStringLiteral("pnlPageHeader"));
  header_picture_ = new QLabel(header);
  header_picture_->setObjectName(QStringLiteral("imgPageHeader"));
  header_picture_->setAccessibleName(QStringLiteral("Page picture"));
  header_title_ = new QLabel(header);
  header_title_->setObjectName(QStringLiteral("lblPageHeader"));
  // By default a label guesses whether its text is markup. Plain text shows a translated caption
  // exactly as it is written.
  header_title_->setTextFormat(Qt::PlainText);
  QFont title_font = header_title_->font();
  title_font.setBold(true);
  // The title is 30 percent larger than the label's normal font, so 10 points become 13.
  title_font.setPointSizeF(title_font.pointSizeF() * 1.3);
  header_title_->setFont(title_font);
  header_hint_ = new QLabel(header);
  header_hint_->setObjectName(QStringLiteral("lblPageHint"));
  header_hint_->setTextFormat(Qt::PlainText);
  header_hint_->setWordWrap(true);
  auto* header_texts = new QVBoxLayout;
  header_texts->setSpacing(2);
  header_texts->addWidget(header_title_);
  header_texts->addWidget(header_hint_);
  auto* header_layout = new QHBoxLayout(header);
  header_layout->addWidget(header_picture_, 0, Qt::AlignTop);
  header_layout->addLayout(header_texts, 1);
  auto* header_line = new QFrame(pages_panel_);
  header_line->setFrameShape(QFrame::HLine);
  header_line->setFrameShadow(QFrame::Sunken);

  pages_ = new QStackedWidget(pages_panel_);
  pages_->setObjectName(QStringLiteral("pgcPages"));
  // The pages are created without a parent. Each gets one below, when setWidget hands it to its
  // scroll area, which from then on owns it.
  page_scan_drives_ = new TPageScanDrives;
  page_files_folders_ = new TPageFilesFolders;
  page_exclusions_ = new TPageExclusions;
  page_search_settings_ = new TPageSearchSettings;
  page_other_settings_ = new TPageOtherSettings;
  page_removal_ = new TPageRemoval;
  page_statistics_ = new TPageStatistics;
  page_list_ = new TPageList;
  // The order here fixes the page indexes. It must agree with kNavigator and with the page
  // constants such as kPageList and kPageFilesFolders.
  QWidget* pages[kPageCount] = {
      page_scan_drives_,    page_files_folders_, page_exclusions_, page_search_settings_,
      page_other_settings_, page_removal_,       page_statistics_, page_list_};
  for (int i = 0; i < kPageCount; ++i) {
    // Each page scrolls in its own box, so a small window or a large font never cuts
    // a page off.
    auto* scroll = new QScrollArea;
    // Swaps the first three characters of the page's object name for "scb", so a page called
    // abcDemo would get a box called scbDemo. Page names therefore need a three-letter prefix.
    scroll->setObjectName(QStringLiteral("scb") + pages[i]->objectName().mid(3));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the box. Otherwise it would stay at its own size and leave the rest
    // of a large window empty.
    scroll->setWidgetResizable(true);
    scroll->setWidget(pages[i]);
    // The wheel moves a fifth of this step per turn (one line of text).
    scroll->verticalScrollBar()->setSingleStep(5 * fontMetrics().height());
    // Wheel events reach the viewport rather than the scroll area, so the filter has to sit there.
    scroll->viewport()->installEventFilter(this);
    page_scrolls_[i] = scroll;
    pages_->addWidget(scroll);
  }

  auto* layout = new QVBoxLayout(pages_panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header);
  layout->addWidget(header_line);
  // The stretch gives spare height to the pages, while header and line keep their natural height.
  layout->addWidget(pages_, 1);
}

// Builds the left-hand side: the caption, the list of pages, and the Scan, Exit and Stop buttons.
// It also creates the page actions through which page changes are routed.
void TfrmTwinbaneMain::BuildNavigator() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnlNavigator"));

  auto* top = new QWidget(panel);
  top->setObjectName(QStringLiteral("pnlNavTop"));
  top->setToolTip(QStringLiteral("Choose a page"));
  auto* caption = new QLabel(QStringLiteral("Twinbane"), top);
  caption->setObjectName(QStringLiteral("lblNavigator"));
  QFont caption_font = caption->font();
  caption_font.setBold(true);
  caption->setFont(caption_font);
  auto* top_layout = new QHBoxLayout(top);
  top_layout->setContentsMargins(4, 4, 4, 0);
  top_layout->addWidget(caption);

  navigator_ = new QListWidget(panel);
  navigator_->setObjectName(QStringLiteral("xpbNavigator"));
  navigator_->setAccessibleName(QStringLiteral("Pages"));
  navigator_->setViewMode(QListView::ListMode);
  navigator_->setIconSize(QSize(ScaledPixels(this, 22), ScaledPixels(this, 22)));
  navigator_->setSpacing(1);
  navigator_->setUniformItemSizes(true);
  navigator_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // An exclusive group keeps one page action checked at a time, so ShowPage needs only to check
  // the new one.
  nav_buttons_ = new QActionGroup(this);
  nav_buttons_->setExclusive(true);
  for (int i = 0; i < kPageCount; ++i) {
    const TNavEntry& entry = kNavigator[i];
    const QIcon icon = ThemeIcon(this, entry.icon, entry.fallback);
    // An item made with the list as its parent appends itself and belongs to the list, so row i
    // stands for page i.
    new QListWidgetItem(icon, QString::fromLatin1(entry.caption), navigator_);
    SetNavigatorHint(navigator_, i, QString::fromLatin1(entry.hint));
    // The page buttons carry the page index as their tag; they are not shown, the
    // navigator and the Window menu click them.
    auto* button = new QAction(icon, QString::fromLatin1(entry.caption), nav_buttons_);
    // An action whose parent is an action group joins that group by itself, in order of creation.
    // That is why nav_buttons_->actions().at(i) is the action of page i.
    button->setObjectName(QString::fromLatin1(entry.button));
    button->setCheckable(true);
    button->setData(i);
    connect(button, &QAction::triggered, this, [this, button] { NavButtonClick(button); });
  }
  // Connected only after the loop, so filling the list cannot switch pages. It fires for mouse and
  // keyboard alike, but not for a click on the row that is already current. A list without a
  // current row reports -1, which the range test drops.
  connect(navigator_, &QListWidget::currentRowChanged, this, [this](int row) {
    // xpbNavigatorItemsClick: the item's page button.
    if (row >= 0 && row < kPageCount) nav_buttons_->actions().at(row)->trigger();
  });

  auto* bottom = new QWidget(panel);
  bottom->setObjectName(QStringLiteral("pnlNavBottom"));
  bottom->setToolTip(QStringLiteral("Choose a page"));
  btn_scan_ = new QPushButton(ThemeIcon(this, "system-search", QStyle::SP_MediaPlay),
                              QStringLiteral("Scan"), bottom);
  btn_scan_->setObjectName(QStringLiteral("btnScan"));
  btn_exit_ = new QPushButton(ThemeIcon(this, "application-exit", QStyle::SP_DialogCloseButton),
                              QStringLiteral("Exit"), bottom);
  btn_exit_->setObjectName(QStringLiteral("btnExit"));
  connect(btn_exit_, &QPushButton::clicked, this, &TfrmTwinbaneMain::btnExitClick);
  btn_break_ = new QPushButton(ThemeIcon(this, "process-stop", QStyle::SP_BrowserStop),
                               QStringLiteral("Stop"), bottom);
  btn_break_->setObjectName(QStringLiteral("btnBreak"));
  btn_break_->hide();
  connect(btn_break_, &QPushButton::clicked, this, [this] {
    // btnBreakClick: breaking off an operation that would leave the list half built
    // empties it, so that one is asked first.
    if (list_.ClearOnAbort()) {
      // The button's own caption serves as the title of the question, without the ampersand that
      // marks its access key.
      const int answer = boxes_->ShowMessageBox(
          Text(tid::kBreakClearsList) + QStringLiteral("\r\n") + Text(tid::kBreakAnyway),
          btn_break_->text().remove(QLatin1Char('&')), mb::kYes | mb::kNo | mb::kIconWarning,
          mr::kYes, mr::kNo);
      // An answer other than Yes leaves the operation running and the list untouched.
      if (answer != mr::kYes) return;
    }
    list_.Abort();
  });
  // The break button lies over the Exit button: one cell holds both.
  auto* bottom_layout = new QGridLayout(bottom);
  bottom_layout->setContentsMargins(4, 4, 4, 4);
  // Scan stands in row 0, with Exit and Stop sharing row 1.
  bottom_layout->addWidget(btn_scan_, 0, 0);
  bottom_layout->addWidget(btn_exit_, 1, 0);
  bottom_layout->addWidget(btn_break_, 1, 0);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(top);
  layout->addWidget(navigator_, 1);
  layout->addWidget(bottom);
}

// Creates the menu bar. Of the commands made by MakeCommand here, just Exit and the previous and
// next window items start enabled. The others are created disabled, with names by which they can
// be found.
void TfrmTwinbaneMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mnuMain"));

  QMenu* file = MakeMenu(this, "mniFile", "File");
  for (const TCommandEntry& entry : {
           TCommandEntry{"mniLoadListMain", "Load list...", "document-open",
                         QStyle::SP_DialogOpenButton, "Ctrl+O", false},
           TCommandEntry{"mniSaveListMain", "Save list...", "document-save",
                         QStyle::SP_DialogSaveButton, "Ctrl+S", false},
       }) {
    MakeCommand(this, file, entry);
  }
  file->addSeparator();
  for (const TCommandEntry& entry : {
           TCommandEntry{"mniHtmlPreview", "HTML preview...", "text-html", kNoIcon, "", false},
           TCommandEntry{"mniPrintPreview", "Print preview...", "document-print-preview", kNoIcon,
                         "", false},
           TCommandEntry{"mniPrint", "Print...", "document-print", kNoIcon, "Ctrl+P", false},
       }) {
    MakeCommand(this, file, entry);
  }
  file->addSeparator();
  MakeCommand(this, file,
              {"mniLoadSettings", "Load settings...", "document-import", kNoIcon, "", false});
  MakeCommand(this, file,
              {"mniSaveSettings", "Save settings...", "document-export", kNoIcon, "", false});
  QAction* save_on_exit = MakeCommand(
      this, file, {"mniSaveSettingsOnExit", "Save settings on exit", "", kNoIcon, "", false});
  save_on_exit->setCheckable(true);
  // Qt has already flipped the item's own check mark when this runs. The mark is not used as the
  // source; it is read afresh from the box the next time the menu opens. TZuCheckBox is tried
  // first because it has its own SetChecked.
  connect(save_on_exit, &QAction::triggered, this, [this] {
    // The item inverts the option; the option's box stays the one working copy.
    if (auto* own = FindControl<TZuCheckBox>(this, "chbSaveSettings")) {
      own->SetChecked(!own->isChecked());
    } else if (auto* box = FindControl<QAbstractButton>(this, "chbSaveSettings")) {
      box->setChecked(!box->isChecked());
    }
  });
  // Runs just before the menu appears, so a change made to the box on its page needs no signal to
  // reach this item. If the box does not exist, the item is disabled and unchecked.
  connect(file, &QMenu::aboutToShow, this, [this, save_on_exit] {
    auto* box = FindControl<QAbstractButton>(this, "chbSaveSettings");
    save_on_exit->setEnabled(box != nullptr);
    save_on_exit->setChecked(box != nullptr && box->isChecked());
    ShowRecentFiles();
  });
  file->addSeparator();
  QAction* exit = MakeCommand(
      this, file,
      {"mniExit", "Exit", "application-exit", QStyle::SP_DialogCloseButton, "Ctrl+Q", true});
  // Going through the button gives the menu item the same double role: during a scan it stops the
  // scan instead of closing the window. A click on a disabled button does nothing, so disabling
  // btn_exit_ also silences this item.
  connect(exit, &QAction::triggered, btn_exit_, &QPushButton::click);
  // The recent list files stand at the foot of the menu, shown when there are any.
  QAction* recent_separator = file->addSeparator();
  // ShowRecentFiles finds the separator by this name to show or hide it.
  recent_separator->setObjectName(QStringLiteral("mniSep5"));
  recent_separator->setVisible(false);
  // The numbers start at 1 because recent_files_ is indexed from 1. They also become the access
  // keys, "&1" to "&9", and the end of the object names that ShowRecentFiles puts together again.
  for (int i = 1; i <= 9; ++i) {
    auto* recent = new QAction(QStringLiteral("&%1").arg(i), file);
    recent->setObjectName(QStringLiteral("mniMRU%1").arg(i));
    recent->setData(i);
    recent->setVisible(false);
    file->addAction(recent);
    connect(recent, &QAction::triggered, this, [this, i] {
      // The count is tested at the time of the click, so a number beyond the end of a list that
      // has become shorter opens nothing.
      if (i <= recent_files_.count) OpenListFile(recent_files_[i]);
    });
  }
  bar->addMenu(file);

  QMenu* edit = MakeMenu(this, "mniEdit", "Edit");
  MakeCommand(this, edit, {"mniFindMain", "Find...", "edit-find", kNoIcon, "Ctrl+F", false});
  MakeCommand(this, edit, {"mniFindNextMain", "Find next", "go-down-search", kNoIcon, "F3", false});
  bar->addMenu(edit);

  QMenu* action = MakeMenu(this, "mniAction", "Action");
  MakeCommand(this, action, {"mniScan", "Scan", "system-search", QStyle::SP_MediaPlay, "", false});
  QAction* stop = MakeCommand(
      this, action, {"mniStop", "Stop", "process-stop", QStyle::SP_BrowserStop, "", false});
  // Shown only while a scan runs.
  stop->setVisible(false);
  bar->addMenu(action);

  // The languages are inserted above the separator when they are loaded.
  QMenu* language = MakeMenu(this, "mniLanguage", "Language");
  language->addSeparator();
  MakeCommand(this, language, {"mniMoreLanguages", "More languages", "", kNoIcon, "", false});
  bar->addMenu(language);

  QMenu* window_menu = MakeMenu(this, "mniWindow", "Window");
  // The items join this group through their parent, in page order, so ShowPage can check the right
  // one by page index.
  window_items_ = new QActionGroup(window_menu);
  window_items_->setExclusive(true);
  for (int i = 0; i < kPageCount; ++i) {
    const TNavEntry& entry = kNavigator[i];
    auto* item = new QAction(ThemeIcon(this, entry.icon, entry.fallback),
                             QString::fromLatin1(entry.caption), window_items_);
    item->setObjectName(QString::fromLatin1(entry.menu_item));
    item->setCheckable(true);
    item->setData(i);
    // Being in the group does not put the item into the menu; this call does.
    window_menu->addAction(item);
    // mniWindowItemsClick: the page button of the item's index.
    connect(item, &QAction::triggered, this,
            [this, i] { nav_buttons_->actions().at(i)->trigger(); });
  }
  window_menu->addSeparator();
  QAction* prev = MakeCommand(
      this, window_menu,
      {"mniPrevWindow", "Previous window", "go-previous", QStyle::SP_ArrowBack, "Ctrl+PgUp", true});
  connect(prev, &QAction::triggered, this, &TfrmTwinbaneMain::mniPrevWindowClick);
  QAction* next = MakeCommand(
      this, window_menu,
      {"mniNextWindow", "Next window", "go-next", QStyle::SP_ArrowForward, "Ctrl+PgDown", true});
  connect(next, &QAction::triggered, this, &TfrmTwinbaneMain::mniNextWindowClick);
  bar->addMenu(window_menu);

  QMenu* help = MakeMenu(this, "mniHelpMenu", "Help");
  MakeCommand(this, help,
              {"mniHelp", "Help", "help-contents", QStyle::SP_DialogHelpButton, "F1", false});
  MakeCommand(this, help, {"mniTip", "Tip of the day...", "help-hint", kNoIcon, "", false});
  help->addSeparator();
  MakeCommand(this, help, {"mniHistory", "Version history...", "", kNoIcon, "", false});
  MakeCommand(this, help, {"mniLicense", "License agreement...", "", kNoIcon, "", false});
  MakeCommand(this, help, {"mniBugs", "Known bugs...", "", kNoIcon, "", false});
  help->addSeparator();
  MakeCommand(this, help, {"mniHomePage", "Home page", "go-home", kNoIcon, "", false});
  MakeCommand(this, help,
              {"mniDownload", "Download the latest version", "download", kNoIcon, "", false});
  MakeCommand(this, help, {"mniMorePlugins", "More plug-ins", "", kNoIcon, "", false});
  MakeCommand(
      this, help,
      {"mniCheckUpdates", "Check for updates", "system-software-update", kNoIcon, "", false});
  QMenu* feedback = MakeMenu(help, "mniFeedback", "Feedback");
  MakeCommand(this, feedback, {"mniBugReport", "Bug report", "", kNoIcon, "", false});
  MakeCommand(this, feedback,
              {"mniInformationRequest", "Information request", "", kNoIcon, "", false});
  help->addMenu(feedback);
  help->addSeparator();
  MakeCommand(this, help,
              {"mniAbout", "About...", "help-about", QStyle::SP_MessageBoxInformation, "", false});
  bar->addMenu(help);
}

// Builds the context menu of the duplicate list in three sections: current file, checked files and
// whole list. The commands start disabled, and the same actions are also attached to the grid so
// that their keys work there.
void TfrmTwinbaneMain::BuildListMenu() {
  pum_dup_files_ = new QMenu(this);
  pum_dup_files_->setObjectName(QStringLiteral("pumDupFiles"));
  QMenu* menu = pum_dup_files_;
  // The section captions are never access keys: a caption beginning with "::" is
  // left alone when access keys are assigned.
  auto caption = [&](const char* name, const char* text) {
    // A section caption is an ordinary command that starts disabled, so it reads as a heading and
    // cannot be chosen. The bold font sets it apart.
    QAction* item = MakeCommand(this, menu, {name, text, "", kNoIcon, "", false});
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
  };
  auto command = [&](const TCommandEntry& entry) { return MakeCommand(this, menu, entry); };

  caption("mniCurrentFileCap", ":: CURRENT FILE ::");
  command({"mniRun", "Open", "system-run", kNoIcon, "Return", false});
  command({"mniOpenWith", "Open with...", "document-open", kNoIcon, "", false});
  // Checkable, so the item can show an on or off state like a switch.
  command({"mniViewer", "Viewer", "view-preview", kNoIcon, "", false})->setCheckable(true);
  command({"mniReveal", "Show in file manager", "folder-open", QStyle::SP_DirOpenIcon, "", false});
  command({"mniProperties", "Properties", "document-properties", kNoIcon, "", false});
  menu->addSeparator();
  command({"mniRename", "Rename...", "edit-rename", kNoIcon, "F2", false});
  command({"mniCopyToFolder", "Copy to folder...", "edit-copy", kNoIcon, "", false});
  command({"mniMoveToFolder", "Move to folder...", "go-jump", kNoIcon, "", false});
  command({"mniDelete", "Delete", "user-trash", QStyle::SP_TrashIcon, "Del", false});
  command({"mniPermDelete", "Delete permanently", "edit-delete", kNoIcon, "Shift+Del", false});
  menu->addSeparator();
  command({"mniExcludeFromCurrentList", "Exclude this folder from the list...", "list-remove",
           kNoIcon, "Ctrl+E", false});
  command({"mniExcludeFilesFromCurrentList", "Exclude files of this type from the list...",
           "list-remove", kNoIcon, "Ctrl+Alt+E", false});
  command({"mniRemoveCurrentGroup", "Remove current group from list", "", kNoIcon, "", false});

  caption("mniSelectedFilesCap", ":: CHECKED FILES ::");
  command({"mniAutoselect", "Autoselect...", "edit-select-all", kNoIcon, "", false});
  command({"mniDFListCheckAll", "Check all", "", kNoIcon, "Ctrl+A", false});
  command({"mniDFListUnCheckAll", "Uncheck all", "", kNoIcon, "", false});
  command({"mniDFListToggleAll", "Toggle all", "", kNoIcon, "", false});
  command({"mniUncheckFirst", "Uncheck first files", "", kNoIcon, "", false});
  command({"mniUncheckFirstSelected", "Uncheck first files in fully checked groups", "", kNoIcon,
           "", false});
  menu->addSeparator();
  command({"mniCopySelectedToFolder", "Copy checked files to folder...", "edit-copy", kNoIcon, "",
           false});
  command({"mniMoveSelectedToFolder", "Move checked files to folder...", "go-jump", kNoIcon, "",
           false});
  command({"mniReplaceWShortcuts", "Replace checked files with links to the current file",
           "insert-link", kNoIcon, "", false});
  command({"mniDeleteSelected", "Delete checked files", "edit-delete", kNoIcon, "", false});
  command({"mniExcludeSelected", "Exclude checked files from list", "", kNoIcon, "", false});

  caption("mniListCap", ":: LIST ::");
  // Find and Find next carry no key here. With Ctrl+F and F3 also on the Edit menu, Qt would find
  // two enabled actions for one key while the grid has the focus, call it ambiguous and trigger
  // neither.
  command({"mniFind", "Find...", "edit-find", kNoIcon, "", false});
  command({"mniFindNext", "Find next", "go-down-search", kNoIcon, "", false});
  command(
      {"mniRescanList", "Rescan files of the current list", "view-refresh", kNoIcon, "F5", false});
  command(
      {"mniFilterFolders", "Filter folders in list using the exclusions", "", kNoIcon, "", false});
  command({"mniFilterFiles", "Filter files in list using the exclusions", "", kNoIcon, "", false});
  command({"mniRemoveMissing", "Remove missing files from list", "", kNoIcon, "", false});
  command({"mniClearList", "Clear list...", "edit-clear-all", kNoIcon, "", false});

  // The list's keys work while the grid has the focus; the Edit menu holds Find and
  // Find next for the whole window.
  QTableView* grid = page_list_->Grid();
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    // The default context covers the whole window, and then Del or Return typed into a field on
    // another page could act on the list.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This context looks at the widgets an action was added to, so the action must belong to the
    // grid and not to the menu alone. Captions are added as well, which has no effect since they
    // have no key.
    grid->addAction(item);
  }
}

void TfrmTwinbaneMain::BuildStatusBar() {
  status_bar_ = new TStatusBar(this);
  setStatusBar(status_bar_);
}

// The tag is the page index that BuildNavigator stored in the action.
void TfrmTwinbaneMain::NavButtonClick(QAction* button) { ShowPage(button->data().toInt()); }

// Shows a page and brings the stack, both action groups, the navigator row, the header and the
// background into step. Checking an action emits toggled but not triggered, so these updates do
// not start another page change. An index out of range changes nothing.
void TfrmTwinbaneMain::ShowPage(int index) {
  if (index < 0 || index >= kPageCount) return;
  pages_->setCurrentIndex(index);
  nav_buttons_->actions().at(index)->setChecked(true);
  window_items_->actions().at(index)->setChecked(true);
  {
    // Setting the row would emit currentRowChanged, whose handler triggers the page action and so
    // enters ShowPage a second time from within itself.
    const QSignalBlocker blocker(navigator_);
    navigator_->setCurrentRow(index);
  }
  QListWidgetItem* item = navigator_->item(index);
  const int picture_size = ScaledPixels(this, 32);
  QPixmap picture =
      nav_buttons_->actions().at(index)->icon().pixmap(QSize(picture_size, picture_size));
  // A theme without a large picture gives a small one: the header keeps its size.
  if (!picture.isNull() && picture.height() < picture_size) {
    // An icon 22 pixels high is enlarged to 32 here. An empty picture is left alone, as there is
    // nothing to scale.
    picture =
        picture.scaled(picture_size, picture_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // Title and hint are read from the navigator item rather than from kNavigator, so translated
  // texts placed in the item appear in the header too.
  header_picture_->setPixmap(picture);
  header_title_->setText(item->text());
  header_hint_->setText(HintAfterFirstLineBreak(item->data(kNavigatorHintRole).toString()));
  pages_panel_->setBackgroundRole(index == kPageList ? QPalette::Window : QPalette::Base);
}

int TfrmTwinbaneMain::PageIndex() const { return pages_->currentIndex(); }

// Wraps round at the start: from page 0 the index becomes -1 and the last page is chosen.
// Triggering the page action takes the same path as a click in the navigator.
void TfrmTwinbaneMain::mniPrevWindowClick() {
  const int index = PageIndex() - 1;
  nav_buttons_->actions().at(index < 0 ? kPageCount - 1 : index)->trigger();
}

// Wraps round at the end: from page 7 of 8 the index becomes 8 and page 0 follows.
void TfrmTwinbaneMain::mniNextWindowClick() {
  const int index = PageIndex() + 1;
  nav_buttons_->actions().at(index >= kPageCount ? 0 : index)->trigger();
}

// Serves the Exit button, the Exit menu item and a confirmed Escape during a scan. Callers that
// mean to stop a scan must check that one is still running, because otherwise this closes the
// window.
void TfrmTwinbaneMain::btnExitClick() {
  // During a scan this button stops it.
  if (ScanRunning()) {
    StopScan();
  } else {
    // close() sends a close event first, so the window can still refuse to go.
    close();
  }
}

void TfrmTwinbaneMain::SetStatusText(int panel, const QString& text) {
  status_bar_->SetPanelText(panel, text);
}

QString TfrmTwinbaneMain::StatusText(int panel) const { return status_bar_->PanelText(panel); }

void TfrmTwinbaneMain::SetProgress(int percent) { status_bar_->SetProgress(percent); }

void TfrmTwinbaneMain::tmrCheckButtonsTimer() {
  // Quick comparison only means something while contents are compared.
  auto* same_content = FindControl<QAbstractButton>(this, "chbSameContent");
  auto* quick_compare = FindControl<QWidget>(this, "chbQuickCompare");
  // Both boxes are looked up by name, and the rule is skipped if either is missing.
  if (same_content != nullptr && quick_compare != nullptr) {
    quick_compare->setEnabled(same_content->isChecked());
  }

  // The states are polled rather than pushed by signals. This runs ten times a second on the user
  // interface thread, so whatever is called from here has to stay quick.
  page_files_folders_->UpdateControlStates();
  page_exclusions_->UpdateControlStates();
  page_search_settings_->UpdateControlStates();
  page_statistics_->UpdateControlStates();
  page_list_->UpdateControlStates();
  UpdateListFileCommands();
  UpdateListMenuItems();

  // The list sits on the button face, the settings pages on the window colour.
  const QPalette::ColorRole role = PageIndex() == kPageList ? QPalette::Window : QPalette::Base;
  // Compared first, so the panel is left alone on the ticks when nothing has changed. The rule is
  // the same as at the end of ShowPage, and both places must be changed together.
  if (pages_panel_->backgroundRole() != role) pages_panel_->setBackgroundRole(role);
}

// Gives plain Escape one meaning at a time, in this order: stop the running scan, break off
// another operation, or switch off the viewer's preview. Other keys, and Escape with a modifier,
// go to the base class.
void TfrmTwinbaneMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  if (ScanRunning()) {
    // Without the second ScanRunning test below, a Yes given after the scan had finished would
    // reach close() in btnExitClick and shut the window.
    const int answer =
        boxes_->ShowMessageBox(Text(tid::kConfirmStopScan), Text(tid::kStopScanCaption),
                               mb::kYes | mb::kNo | mb::kIconQuestion, mr::kYes, mr::kNo);
    // The scan may have ended while the question was open.
    if (answer == mr::kYes && ScanRunning()) btnExitClick();
  } else if (busy_) {
    // Clicking the button, instead of calling Abort directly, keeps the question asked before a
    // half-built list is emptied.
    btn_break_->click();
  } else {
    // The viewer's own button switches its preview off.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // The viewer is a top-level window of its own, so it is searched for among the application's
      // windows by object name. A hidden viewer is passed over.
      if (top->objectName() != QLatin1String("frmViewer") || !top->isVisible()) continue;
      if (auto* off = FindControl<QAbstractButton>(top, "btnDisablePreview")) off->click();
    }
  }
  // Accepting the event keeps Escape from travelling on to a parent, even when there was nothing
  // to stop or switch off.
  event->accept();
}

void TfrmTwinbaneMain::dragEnterEvent(QDragEnterEvent* event) {
  // A scan works on the lists a drop would change.
  if (!ScanRunning() && event->mimeData()->hasFormat(QStringLiteral("text/uri-list")) &&
      !LocalPathsFromUriList(event->mimeData()->data(QStringLiteral("text/uri-list"))).isEmpty()) {
    // Reached only if the data yields at least one local path, so a drag of nothing but web links
    // is turned down at the edge of the window.
    event->acceptProposedAction();
  }
}

void TfrmTwinbaneMain::dragMoveEvent(QDragMoveEvent* event) {
  // The data was checked on entry, so only the scan is tested again, as one can start while the
  // drag is under way.
  if (!ScanRunning()) event->acceptProposedAction();
}

void TfrmTwinbaneMain::dropEvent(QDropEvent* event) {
  // Tested once more, because the state may have changed since the last move.
  if (ScanRunning()) return;
  const QStringList paths =
      LocalPathsFromUriList(event->mimeData()->data(QStringLiteral("text/uri-list")));
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // The event gives a position inside the window, while FilesDropped expects a point on the
  // screen.
  FilesDropped(paths, mapToGlobal(event->pos()));
}

// Takes the paths by value because links may be replaced by their targets in this copy. When no
// list accepts the drop, just the first path is opened: of three files dropped on an empty area,
// the second and third are ignored.
void TfrmTwinbaneMain::FilesDropped(QStringList paths, const QPoint& cursor) {
  if (paths.isEmpty()) return;
  auto* resolve = FindControl<QAbstractButton>(this, "chbResolveShortcuts");
  // If the option's box is missing or unchecked, links are passed on as they are.
  if (resolve != nullptr && resolve->isChecked()) {
    // A link with no target stays the link itself.
    for (QString& path : paths) {
      const QString target = ResolveShortcut(path);
      if (!target.isEmpty()) path = target;
    }
  }
  // The path and mask list under the cursor takes the drop first; only a drop no list
  // took opens the file.
  if (!DropOnLists(this, cursor, paths)) OpenDroppedFile(paths.first());
}

// Runs each time the File menu is about to open. RecentMenuState decides visibility, enabling and
// captions, and this method copies the result to the actions. During a scan the items keep the
// state they had.
void TfrmTwinbaneMain::ShowRecentFiles() {
  // The recent items follow the list only while no scan runs.
  if (ScanRunning()) return;
  auto* check = FindControl<QAbstractButton>(this, "chbCheckMRU");
  const TRecentMenu menu = RecentMenuState(recent_files_, check != nullptr && check->isChecked());
  if (auto* separator = FindControl<QAction>(this, "mniSep5")) {
    separator->setVisible(menu.separator_visible);
  }
  for (int i = 1; i <= TRecentFiles::kMaxCount; ++i) {
    auto* item = findChild<QAction*>(QStringLiteral("mniMRU%1").arg(i));
    // The loop follows kMaxCount, while BuildMenus creates nine items, so a number without an item
    // is skipped.
    if (item == nullptr) continue;
    const TRecentMenu::Item& state = menu.items[i];
    item->setVisible(state.visible);
    item->setEnabled(state.enabled);
    // A hidden item keeps its old caption, which nobody sees; it is set again when the item is
    // next shown.
    if (state.visible) item->setText(state.caption);
  }
}

void TfrmTwinbaneMain::OpenDroppedFile(const QString& path) { OpenPassedParameter(path); }

// Moves a page by one fixed step for each wheel event. Only the sign of the angle counts, so a
// turn of 120 and one of 240 scroll equally far.
void TfrmTwinbaneMain::PagesWheel(QWheelEvent* event, int page) {
  QScrollBar* bar = page_scrolls_[page]->verticalScrollBar();
  const int direction = event->angleDelta().y();
  // A purely sideways wheel movement has no vertical part and leaves the page where it is.
  if (direction == 0) return;
  // With a line height of 16, BuildPages set the single step to 80, and 80 / 5 gives back 16
  // pixels. The lower limit of 1 keeps the page moving even if the step is tiny.
  const int step = std::max(1, static_cast<int>(std::lround(bar->singleStep() / 5.0)));
  // A positive angle means the wheel was turned away from the user, which moves towards the top.
  // The scroll bar itself holds the value within its range.
  bar->setValue(bar->value() + (direction > 0 ? -step : step));
}

// Watches the viewports of the page boxes and the grid of the list. Returning true ends the
// handling of an event, so Qt's own scrolling or menu handling does not follow.
bool TfrmTwinbaneMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Pages 1 to 7 scroll by a fixed step per wheel turn; page 0 scrolls as usual.
    for (int page = kPageFilesFolders; page < kPageCount; ++page) {
      if (page_scrolls_[page] != nullptr && watched == page_scrolls_[page]->viewport()) {
        // The event is consumed even when PagesWheel finds no vertical movement, so the page
        // cannot also scroll by Qt's default step.
        PagesWheel(static_cast<QWheelEvent*>(event), page);
        return true;
      }
    }
  }
  if (event->type() == QEvent::ContextMenu && watched == page_list_->Grid()) {
    auto* menu_event = static_cast<QContextMenuEvent*>(event);
    // The menu key opens the list's menu at the mouse, as a right click does; the
    // menu is for the current file.
    if (menu_event->reason() == QContextMenuEvent::Keyboard) {
      const QModelIndex current = page_list_->Grid()->currentIndex();
      // Needs a current row that stands for a file; without one, or on a row of another kind, no
      // menu opens.
      if (current.isValid() && current.data(TDupListModel::kIsFileRowRole).toBool()) {
        // The item states are prepared just before the menu is shown. The second argument tells
        // whether a search text exists.
        PrepareListMenu(pum_dup_files_, !list_.Search().text.isEmpty());
        pum_dup_files_->popup(QCursor::pos());
      }
      // Also returned when no menu was opened, so the key press does not fall through to the
      // grid's default handling.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace twinbane
