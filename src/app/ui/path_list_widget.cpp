#include "app/ui/path_list_widget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/edit_list_dialog.h"
#include "platform/dirs.h"

namespace twinbane {

namespace {

constexpr int kItemTextRole = Qt::UserRole;

QIcon FolderIcon(const QStyle* style, bool with_subfolders) {
  // A folder with everything below it, or the folder's own files only.
  if (with_subfolders) {
    return QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
  }
  return QIcon::fromTheme(QStringLiteral("document-multiple"),
                          style->standardIcon(QStyle::SP_FileIcon));
}

}  // namespace

TPathListWidget::TPathListWidget(const QString& name, TKind kind, QWidget* parent)
    : QListWidget(parent), kind_(kind) {
  setObjectName(name);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

QString TPathListWidget::ItemText(int index) const {
  return item(index)->data(kItemTextRole).toString();
}

void TPathListWidget::ShowItem(QListWidgetItem* entry) {
  const QString text = entry->data(kItemTextRole).toString();
  if (kind_ == TKind::kFolders) {
    entry->setText(ItemPath(text));
    entry->setIcon(FolderIcon(style(), HasSubfolders(text)));
  } else {
    entry->setText(text);
  }
}

void TPathListWidget::SetItemText(int index, const QString& text) {
  QListWidgetItem* entry = item(index);
  entry->setData(kItemTextRole, text);
  ShowItem(entry);
}

void TPathListWidget::SetChecked(int index, bool checked) {
  item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TPathListWidget::Append(const QString& text, bool checked) {
  auto* entry = new QListWidgetItem;
  entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  entry->setData(kItemTextRole, text);
  entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  addItem(entry);
  ShowItem(entry);
  return count() - 1;
}

void TPathListWidget::SelectOnly(int index) {
  if (index < 0 || index >= count()) {
    clearSelection();
    return;
  }
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  scrollToItem(item(index));
}

bool TPathListWidget::IsChecked(int index) const {
  return item(index)->checkState() == Qt::Checked;
}

int TPathListWidget::SelectedIndex() const {
  for (int i = 0; i < count(); ++i) {
    if (item(i)->isSelected()) return i;
  }
  return -1;
}

void TPathListWidget::Remove(int index) {
  const int selected = SelectedIndex();
  delete takeItem(index);
  // The view moves the selection to a neighbour of a removed selected entry; the
  // entries that stay keep their own marks instead.
  clearSelection();
  if (selected >= 0 && selected != index) {
    const int row = selected > index ? selected - 1 : selected;
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
}

void TPathListWidget::Swap(int a, int b) {
  if (a == b) return;
  if (a > b) std::swap(a, b);
  const bool a_selected = item(a)->isSelected();
  const bool b_selected = item(b)->isSelected();
  QListWidgetItem* second = takeItem(b);
  QListWidgetItem* first = takeItem(a);
  insertItem(a, second);
  insertItem(b, first);
  second->setSelected(b_selected);
  first->setSelected(a_selected);
}

std::vector<TCheckItem> TPathListWidget::CheckItems() const {
  std::vector<TCheckItem> items;
  for (int i = 0; i < count(); ++i) items.push_back({ItemText(i), IsChecked(i)});
  return items;
}

void TPathListWidget::contextMenuEvent(QContextMenuEvent* event) {
  ToggleMenuOf(this)->PopupFor(this, event->globalPos());
  event->accept();
}

TPathListButtons::TPathListButtons(TPathListWidget* list, QPushButton* add, QPushButton* edit,
                                   QPushButton* remove, TEntryDialogTexts texts)
    : QObject(list), list_(list), add_(add), edit_(edit), remove_(remove), texts_(texts) {
  connect(add_, &QPushButton::clicked, this, &TPathListButtons::AddClick);
  connect(edit_, &QPushButton::clicked, this, &TPathListButtons::EditClick);
  connect(remove_, &QPushButton::clicked, this, &TPathListButtons::RemoveClick);
  connect(list_, &QListWidget::itemDoubleClicked, this, &TPathListButtons::EditClick);
}

void TPathListButtons::AddClick() {
  const int selected = list_->SelectedIndex();
  QString initial;
  if (selected >= 0) {
    initial = list_->ItemText(selected);
  } else if (IsFolder()) {
    initial = ProgramDir();
  }
  QString value;
  if (!EditListDialogOf(list_)->EditListEntry(texts_.add_caption, texts_.add_label, &value, true,
                                              IsFolder(), initial)) {
    return;
  }
  AddPathItem(*list_, value, IsFolder(), true, true);
}

void TPathListButtons::EditClick() {
  const int selected = list_->SelectedIndex();
  if (selected < 0 || !list_->isEnabled()) return;
  QString value;
  if (!EditListDialogOf(list_)->EditListEntry(texts_.edit_caption, texts_.edit_label, &value, false,
                                              IsFolder(), list_->ItemText(selected))) {
    return;
  }
  ReplaceSelectedPathItem(*list_, value);
}

void TPathListButtons::RemoveClick() {
  const int selected = list_->SelectedIndex();
  if (selected >= 0) DeleteEntry(*list_, selected);
}

void TPathListButtons::UpdateStates() {
  const bool usable = list_->isEnabled() && list_->SelectedIndex() >= 0;
  edit_->setEnabled(usable);
  remove_->setEnabled(usable);
}

QBoxLayout* TPathListButtons::MakeLayout() {
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(edit_);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(list_, 1);
  row->addLayout(buttons);
  return row;
}

TToggleMenu::TToggleMenu(QWidget* parent) : QMenu(parent) {
  setObjectName(QStringLiteral("pumToggle"));
  auto add = [this](const char* name, const char* caption, void (*command)(TEditablePathList&)) {
    QAction* action = addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    return action;
  };
  mniToggleAll = add("mniToggleAll", "toggle all",
                     [](TEditablePathList& l) { SetCheckMarks(l, TCheckMarks::kToggleAll); });
  mniCheckAll = add("mniCheckAll", "check all",
                    [](TEditablePathList& l) { SetCheckMarks(l, TCheckMarks::kCheckAll); });
  mniUncheckAll = add("mniUncheckAll", "uncheck all",
                      [](TEditablePathList& l) { SetCheckMarks(l, TCheckMarks::kUncheckAll); });
  mniSort = add("mniSort", "sort list", [](TEditablePathList& l) { SortPathItems(l); });
  mniRemoveMissingPaths = add("mniRemoveMissingPaths", "remove missing paths",
                              [](TEditablePathList& l) { RemoveMissingPaths(l); });
}

void TToggleMenu::PrepareFor(TPathListWidget* list) {
  target_ = list;
  mniRemoveMissingPaths->setVisible(list != nullptr &&
                                    list->Kind() == TPathListWidget::TKind::kFolders);
}

void TToggleMenu::PopupFor(TPathListWidget* list, const QPoint& global_pos) {
  PrepareFor(list);
  popup(global_pos);
}

void TToggleMenu::Run(void (*command)(TEditablePathList&)) {
  if (!target_) return;
  command(*target_);
  target_->viewport()->update();
  Q_EMIT target_->EntriesChanged();
}

TToggleMenu* ToggleMenuOf(QWidget* anchor) {
  QWidget* window = anchor->window();
  if (auto* menu = window->findChild<TToggleMenu*>(QStringLiteral("pumToggle"))) return menu;
  return new TToggleMenu(window);
}

}  // namespace twinbane
