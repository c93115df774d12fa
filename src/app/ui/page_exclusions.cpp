#include "app/ui/page_exclusions.h"

namespace twinbane {

TPageExclusions::TPageExclusions(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsExclusions"));
}

void TPageExclusions::UpdateControlStates() {}

}  // namespace twinbane
