/*
 * Builds the page with the duplicate grid, the tool bar above it, a waiting panel and a dock for
 * the viewer. The table kTools drives the tool buttons: the constructor creates them from it, and
 * BindTool, SetListToolsEnabled and UpdateControlStates find them again by object name. A click
 * goes through BindTool's handler to a menu action, while a change of the grid's current row
 * switches the tools on or off. The periodic UpdateControlStates takes the viewer button's state
 * from a check box elsewhere in the window and the dock's visibility from its children.
 */
#include "app/ui/page_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "list/dup_list_model.h"

namespace twinbane {

namespace {

// One tool button. The name is the key for later lookups, so it must be unique on the page and
// match the string given to BindTool. The texts are plain Latin-1 literals; an empty hint sets no
// tool tip.
struct TToolEntry {
  const char* name;
  const char* caption;
  const char* hint;
  const char* icon;
  QStyle::StandardPixmap fallback;
  bool checkable;
};

// The list tool buttons with their built-in English captions and hints.
constexpr TToolEntry kTools[] = {
    {"tlbDelete", "Delete", "", "user-trash", QStyle::SP_TrashIcon, false},
    {"tlbDeleteSelected", "Delete checked files", "", "edit-delete", QStyle::SP_DialogDiscardButton,
     false},
    {"tlbAutoselect", "Autoselect...", "", "edit-select-all", QStyle::SP_DialogApplyButton, false},
    {"tlbExcludeFolder", "Exclude folder...", "Exclude this folder from the list", "list-remove",
     QStyle::SP_DirClosedIcon, false},
    {"tlbExcludeExt", "Exclude type...", "Exclude files of this type from the list", "list-remove",
     QStyle::SP_FileIcon, false},
    {"tlbViewer", "Viewer", "", "view-preview", QStyle::SP_FileDialogContentsView, true},
};

}  // namespace

TPageList::TPageList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsList"));

  upper_buttons_ = new QWidget(this);
  upper_buttons_->setObjectName(QStringLiteral("pnlUpperButtons"));
  tool_bar_ = new QToolBar(upper_buttons_);
  tool_bar_->setObjectName(QStringLiteral("tbrList"));
  tool_bar_->setAccessibleName(QStringLiteral("List tools"));
  tool_bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tool_bar_->setFloatable(false);
  tool_bar_->setMovable(false);
  for (const TToolEntry& entry : kTools) {
    auto* button = new QToolButton(tool_bar_);
    button->setObjectName(QString::fromLatin1(entry.name));
    button->setText(QString::fromLatin1(entry.caption));
    button->setToolTip(QString::fromLatin1(entry.hint));
    button->setAccessibleDescription(QString::fromLatin1(entry.hint));
    // The theme icon is used where the desktop theme has it; otherwise the style's standard icon
    // takes its place, so a button has a picture without an icon theme too.
    button->setIcon(
        QIcon::fromTheme(QString::fromLatin1(entry.icon), style()->standardIcon(entry.fallback)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(entry.checkable);
    tool_bar_->addWidget(button);
  }
  auto* upper_layout = new QHBoxLayout(upper_buttons_);
  upper_layout->setContentsMargins(0, 0, 0, 0);
  upper_layout->addWidget(tool_bar_);
  upper_layout->addStretch(1);

  info_panel_ = new QFrame(this);
  info_panel_->setObjectName(QStringLiteral("pnlInfoMessage"));
  info_panel_->setFrameShape(QFrame::StyledPanel);
  info_message_ = new QLabel(QStringLiteral("Please wait..."), info_panel_);
  info_message_->setObjectName(QStringLiteral("lblInfoMessage"));
  info_message_->setAlignment(Qt::AlignCenter);
  // The moving bar stands in for the animation: it shows that the program works.
  auto* busy_bar = new QProgressBar(info_panel_);
  busy_bar->setObjectName(QStringLiteral("aniInfoMessage"));
  busy_bar->setAccessibleName(QStringLiteral("Working"));
  // Equal minimum and maximum of 0 put a progress bar into its busy state, which moves without any
  // value being set.
  busy_bar->setRange(0, 0);
  busy_bar->setTextVisible(false);
  auto* info_layout = new QVBoxLayout(info_panel_);
  info_layout->addStretch(1);
  info_layout->addWidget(info_message_);
  info_layout->addWidget(busy_bar, 0, Qt::AlignHCenter);
  info_layout->addStretch(1);
  // Hidden at first, so that the panel and the grid are never shown together; ShowInfoMessage
  // keeps them exclusive.
  info_panel_->hide();

  grid_ = new TListGrid(this);
  grid_->setObjectName(QStringLiteral("stgDupFiles"));
  grid_->setAccessibleName(QStringLiteral("Duplicate files"));
  grid_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // A file row as the current row makes the list tools useful.
  connect(grid_, &TListGrid::CurrentRowChanged, this,
          [this](int, bool file_row) { SetListToolsEnabled(file_row); });

  viewer_dock_ = new QFrame(this);
  viewer_dock_->setObjectName(QStringLiteral("pnlViewerDock"));
  viewer_dock_->setAccessibleName(QStringLiteral("Viewer"));
  viewer_dock_->setFrameShape(QFrame::StyledPanel);
  auto* dock_layout = new QVBoxLayout(viewer_dock_);
  dock_layout->setContentsMargins(0, 0, 0, 0);
  viewer_dock_->hide();

  grid_split_ = new QSplitter(Qt::Horizontal, this);
  grid_split_->setObjectName(QStringLiteral("splViewerDock"));
  // Keeps the user from dragging the grid or the dock down to nothing.
  grid_split_->setChildrenCollapsible(false);
  grid_split_->addWidget(grid_);
  grid_split_->addWidget(viewer_dock_);
  // Spare width is shared 3 to 2: of 500 extra pixels the grid gets about 300 and a visible dock
  // about 200. A hidden dock takes none.
  grid_split_->setStretchFactor(0, 3);
  grid_split_->setStretchFactor(1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(upper_buttons_);
  layout->addWidget(info_panel_, 1);
  layout->addWidget(grid_split_, 1);
}

void TPageList::SetModel(TDupListModel* model) { grid_->SetListModel(model); }

QWidget* TPageList::ViewerDock() const { return viewer_dock_; }

// Call it once for each button: a second call adds another handler, and a click would then run
// both actions. An unknown name or a null action is ignored. The action is captured as a bare
// pointer and must outlive the button.
void TPageList::BindTool(const char* tool_name, QAction* action) {
  auto* button = FindControl<QToolButton>(this, tool_name);
  if (button == nullptr || action == nullptr) return;
  connect(button, &QToolButton::clicked, this, [this, action] {
    // A command that cannot run now does not run from its button either.
    if (!action->isEnabled()) return;
    action->trigger();
    // Done after the action, so that the keyboard returns to the list once the command has ended.
    grid_->setFocus(Qt::OtherFocusReason);
  });
}

void TPageList::SetListToolsEnabled(bool on) {
  for (const TToolEntry& entry : kTools) {
    if (auto* button = FindControl<QToolButton>(this, entry.name)) button->setEnabled(on);
  }
  tool_bar_->setEnabled(on);
}

void TPageList::ShowInfoMessage(bool on) {
  // Both widgets have the same stretch in the layout, so the visible one fills the space. Hiding
  // the splitter hides the grid and the dock together.
  grid_split_->setVisible(!on);
  info_panel_->setVisible(on);
}

void TPageList::ShowUpperButtons(bool on) { upper_buttons_->setVisible(on); }

void TPageList::UpdateControlStates() {
  // The viewer tool button is down exactly while the viewer is enabled.
  if (auto* viewer_button = FindControl<QToolButton>(this, "tlbViewer")) {
    QWidget* root = window();
    // The search starts at the window because the check box is on another page. If it is not
    // found, the button counts as up.
    auto* enable_viewer = FindControl<QAbstractButton>(root, "chbEnableViewer");
    const bool down = enable_viewer != nullptr && enable_viewer->isChecked();
    // A checkable button flips itself on a click, even if its action is disabled; this puts it
    // right at the next call. setChecked does not emit clicked, so the bound action is not run
    // again.
    if (viewer_button->isChecked() != down) viewer_button->setChecked(down);
  }
  // The dock panel takes room only while a window is docked in it.
  const bool docked =
      !viewer_dock_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
  // isVisibleTo ignores whether the page itself is shown; isVisible would be false on a page in
  // the background. The dock's own layout is not a widget and so does not count as a child above.
  if (viewer_dock_->isVisibleTo(this) != docked) viewer_dock_->setVisible(docked);
}

}  // namespace twinbane
