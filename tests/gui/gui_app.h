#pragma once

#include <QApplication>

namespace twinbane {

// The one application object of a window test program (tests run on the offscreen
// platform, set by the test runner).
inline QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "tests_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace twinbane
