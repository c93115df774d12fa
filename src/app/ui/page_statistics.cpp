#include "app/ui/page_statistics.h"

namespace twinbane {

TPageStatistics::TPageStatistics(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsStatistics"));
}

void TPageStatistics::UpdateControlStates() {}

}  // namespace twinbane
