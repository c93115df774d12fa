#include "app/ui/page_search_settings.h"

namespace twinbane {

TPageSearchSettings::TPageSearchSettings(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsSearchSettings"));
}

void TPageSearchSettings::UpdateControlStates() {}

}  // namespace twinbane
