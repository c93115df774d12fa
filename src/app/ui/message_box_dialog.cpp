#include "app/ui/message_box_dialog.h"

namespace twinbane {

// Placeholder until the dialog lands: nobody is asked.
std::unique_ptr<TMessageBoxHost> CreateWindowMessageBoxHost(QWidget* parent) {
  (void)parent;
  return std::make_unique<TNoUserHost>();
}

}  // namespace twinbane
