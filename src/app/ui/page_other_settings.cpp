#include "app/ui/page_other_settings.h"

namespace twinbane {

TPageOtherSettings::TPageOtherSettings(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsOtherSettings"));
}

void TPageOtherSettings::UpdateControlStates() {}

}  // namespace twinbane
