// The windows of the list commands and the viewer can be read by a screen reader and found by name.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>

#include "app/ui/autoselect_dialog.h"
#include "app/ui/main_window.h"
#include "app/ui/open_with_dialog.h"
#include "app/ui/progress_window.h"
#include "app/ui/properties_window.h"
#include "app/ui/viewer_window.h"
#include "gui/gui_app.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// The controls a user works: buttons, edits, lists, combo boxes, spin boxes and pickers.
bool IsWorkedControl(QWidget* control) {
  return qobject_cast<QAbstractButton*>(control) != nullptr ||
         qobject_cast<QLineEdit*>(control) != nullptr ||
         qobject_cast<QAbstractItemView*>(control) != nullptr ||
         qobject_cast<QComboBox*>(control) != nullptr ||
         qobject_cast<QAbstractSpinBox*>(control) != nullptr;
}

// Part of another control (a combo box's edit or its pop-up list, a spin box's edit,
// a tab bar's scroll buttons): named through the control it belongs to.
bool IsPartOfAnother(QWidget* control, QWidget* dialog) {
  for (QWidget* up = control->parentWidget(); up != nullptr && up != dialog;
       up = up->parentWidget()) {
    if (qobject_cast<QComboBox*>(up) != nullptr || qobject_cast<QAbstractSpinBox*>(up) != nullptr ||
        qobject_cast<QAbstractItemView*>(up) != nullptr || up->inherits("QTabBar")) {
      return true;
    }
  }
  return false;
}

TEST(ListDialogs, EveryControlHasANameAndAnAccessibleName) {
  GuiApp();
  testing::TempHome home;
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  TfrmProgress progress(&window);
  std::vector<QWidget*> dialogs = {&window.AutoselectDialog(),
                                   &window.OpenWithDialog(),
                                   &window.PropertiesWindow(),
                                   &progress,
                                   FindControl<QDialog>(&window, "frmFind"),
                                   &window.Viewer()};
  int checked = 0;
  for (QWidget* dialog : dialogs) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->objectName().isEmpty());
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      if (!IsWorkedControl(control) || IsPartOfAnother(control, dialog)) continue;
      const std::string where =
          dialog->objectName().toStdString() + "/" + control->metaObject()->className();
      EXPECT_FALSE(control->objectName().isEmpty()) << where;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(accessible, nullptr) << where;
      const QString name = accessible->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed();
      const bool labelled = !accessible->relations(QAccessible::Label).isEmpty();
      EXPECT_TRUE(!name.isEmpty() || labelled)
          << where << " " << control->objectName().toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace twinbane
