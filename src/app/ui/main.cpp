#include <QApplication>

#include "app/ui/main_window.h"
#include "platform/registry_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  twinbane::TfrmTwinbaneMain window(twinbane::Registry(), arguments);
  window.show();
  return app.exec();
}
