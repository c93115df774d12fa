#pragma once

#include <QWidget>
#include <memory>

#include "text/message_box.h"

namespace twinbane {

// The message box host of the windows: every box, folder question and rename question
// of the program, modal to parent.
std::unique_ptr<TMessageBoxHost> CreateWindowMessageBoxHost(QWidget* parent);

}  // namespace twinbane
