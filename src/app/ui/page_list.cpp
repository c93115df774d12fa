#include "app/ui/page_list.h"

namespace twinbane {

TPageList::TPageList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tbsList"));
}

void TPageList::UpdateControlStates() {}

}  // namespace twinbane
