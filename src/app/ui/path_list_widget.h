#pragma once

#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <vector>

#include "settings/settings_target.h"
#include "text/path_items.h"

class QAction;
class QBoxLayout;
class QPushButton;

namespace twinbane {

// A check list of path items (the drive, folder and mask lists of the settings pages).
// The entry's text is the path item as stored; the folder lists show the path alone
// with a picture that says whether the subfolders belong to it. The context menu is
// the window's check pop-up menu.
class TPathListWidget : public QListWidget, public TEditablePathList {
  Q_OBJECT
 public:
  enum class TKind { kMasks, kFolders, kDrives };

  TPathListWidget(const QString& name, TKind kind, QWidget* parent = nullptr);

  TKind Kind() const { return kind_; }

  int Count() const override { return count(); }
  QString ItemText(int index) const override;
  void SetItemText(int index, const QString& text) override;
  void SetChecked(int index, bool checked) override;
  int Append(const QString& text, bool checked) override;
  void SelectOnly(int index) override;
  bool IsChecked(int index) const override;
  int SelectedIndex() const override;
  void Remove(int index) override;
  void Swap(int a, int b) override;

  // The entries with their marks, in list order.
  std::vector<TCheckItem> CheckItems() const;

 Q_SIGNALS:
  // A command of the check pop-up menu changed the entries or their marks.
  void EntriesChanged();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowItem(QListWidgetItem* item);

  TKind kind_;
};

// The check pop-up menu: one for all check lists of a window; its commands act on the
// list it was opened for.
class TToggleMenu : public QMenu {
  Q_OBJECT
 public:
  explicit TToggleMenu(QWidget* parent = nullptr);

  // Opens the menu for the list at the screen position (and returns at once).
  void PopupFor(TPathListWidget* list, const QPoint& global_pos);
  // Prepares the menu for the list without showing it (what PopupFor does first).
  void PrepareFor(TPathListWidget* list);
  TPathListWidget* Target() const { return target_; }

  QAction* mniToggleAll = nullptr;
  QAction* mniCheckAll = nullptr;
  QAction* mniUncheckAll = nullptr;
  QAction* mniSort = nullptr;
  QAction* mniRemoveMissingPaths = nullptr;

 private:
  void Run(void (*command)(TEditablePathList&));

  QPointer<TPathListWidget> target_;
};

// The text numbers of a list's entry dialog: caption and label for adding and editing.
struct TEntryDialogTexts {
  int add_caption = 0;
  int add_label = 0;
  int edit_caption = 0;
  int edit_label = 0;
};

// A list's Add, Edit and Remove buttons; double-clicking the list edits the entry.
class TPathListButtons : public QObject {
  Q_OBJECT
 public:
  TPathListButtons(TPathListWidget* list, QPushButton* add, QPushButton* edit, QPushButton* remove,
                   TEntryDialogTexts texts);

  void AddClick();
  void EditClick();
  void RemoveClick();

  // Edit and Remove work only on a selected entry, and only while the list works.
  void UpdateStates();

  // The list beside its buttons, as the pages lay them out.
  QBoxLayout* MakeLayout();

 private:
  bool IsFolder() const { return list_->Kind() == TPathListWidget::TKind::kFolders; }

  TPathListWidget* list_;
  QPushButton* add_;
  QPushButton* edit_;
  QPushButton* remove_;
  TEntryDialogTexts texts_;
};

// The window's check pop-up menu ("pumToggle" below anchor's window); made there when
// the window has none yet.
TToggleMenu* ToggleMenuOf(QWidget* anchor);

}  // namespace twinbane
