#include "app/ui/page_files_folders.h"

namespace twinbane {

TPageFilesFolders::TPageFilesFolders(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsFilesFolders"));
}

void TPageFilesFolders::UpdateControlStates() {}

}  // namespace twinbane
