#include <gtest/gtest.h>

#include <QApplication>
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

}  // namespace
}  // namespace twinbane
