#pragma once

#include <QString>

class QWidget;

namespace twinbane {

// What the file viewer needs of the viewer plug-ins: the last step of its dispatch, and
// the calls a plug-in gets while it shows the viewer's current file. The viewer knows
// nothing else of plug-ins.
class TViewerPluginHost {
 public:
  virtual ~TViewerPluginHost() = default;
  // Looks for an enabled viewer plug-in for the file's extension and lets the first one
  // found show the file inside panel. True when a plug-in now shows the file; false when
  // none was found, viewer plug-ins are switched off, or the plug-in refused it.
  virtual bool ViewFile(const QString& file_name, QWidget* panel) = 0;
  // The name of the plug-in that shows the current file, empty when none does.
  virtual QString CurrentPluginName() const = 0;
  // The panel was resized while a plug-in shows the file (failures are contained).
  virtual void Resize() = 0;
  // The viewer closes while a plug-in shows the file (failures are contained).
  virtual void StopView() = 0;
};

}  // namespace twinbane
