#pragma once

#include <QString>

class QWidget;

namespace twinbane {

// The accessible name a caption gives the control it labels: without its access-key
// mark and its closing colon.
QString NameFromCaption(QString caption);

// A control without a caption of its own (a list, an edit, a slider) is named after the
// caption of the control that labels it on screen: its group box, the check box or label
// before it, or its window. The name is set now and again by RefreshAccessibleNames, so
// it follows the language. An edit followed by its unit ("bytes") may name the unit too:
// "caption (unit)".
void NameAfter(QWidget* control, QWidget* source, QWidget* unit = nullptr);

// Gives every control below root that is named after another its name anew.
void RefreshAccessibleNames(QWidget* root);

}  // namespace twinbane
