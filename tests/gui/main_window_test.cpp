#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>

#include "app/ui/main_window.h"
#include "gui/gui_app.h"
#include "platform/registry_store.h"

namespace twinbane {
namespace {

TEST(MainWindow, HasTheEightPagesInNavigatorOrder) {
  GuiApp();
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  auto* pages = FindControl<QStackedWidget>(&window, "pgcPages");
  ASSERT_NE(pages, nullptr);
  const char* names[] = {"tbsScanDrives",    "tbsFilesFolders", "tbsExclusions",
                         "tbsSearchSettings", "tbsOtherSettings", "tbsRemoval",
                         "tbsStatistics",    "tbsList"};
  ASSERT_EQ(pages->count(), kPageCount);
  for (int i = 0; i < kPageCount; ++i) {
    // Each page sits in its own scroll box.
    auto* scroll = qobject_cast<QScrollArea*>(pages->widget(i));
    ASSERT_NE(scroll, nullptr) << i;
    EXPECT_EQ(scroll->widget()->objectName(), QString::fromLatin1(names[i])) << i;
  }
}

// Every named control of the window, in either language, can be found by a screen
// reader: it has an accessible name.
TEST(MainWindow, EveryNamedControlHasAnAccessibleName) {
  GuiApp();
  TRegistryStore store;
  TfrmTwinbaneMain window(store);
  window.resize(1120, 780);
  window.show();
  const QRegularExpression control_name(
      QStringLiteral("^(btn|chb|clb|cbx|edt|grb|lbl|mem|rdb|sld|stg|xpb)[A-Z]"));
  int checked = 0;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // Dialogs get their texts when they are used; here the window's own controls.
    if (control->window() != &window) continue;
    if (!control_name.match(control->objectName()).hasMatch()) continue;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
    const QString name = accessible->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed();
    const bool labelled = !accessible->relations(QAccessible::Label).isEmpty();
    EXPECT_TRUE(!name.isEmpty() || labelled) << control->objectName().toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace twinbane
