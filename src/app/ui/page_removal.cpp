#include "app/ui/page_removal.h"

namespace twinbane {

TPageRemoval::TPageRemoval(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsRemoval"));
}

void TPageRemoval::UpdateControlStates() {}

}  // namespace twinbane
