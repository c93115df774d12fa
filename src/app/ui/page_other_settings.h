#pragma once

#include <QMetaType>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "settings/activity_log.h"
#include "settings/settings_target.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace twinbane {

class TColorBox;
class TMessageBoxHost;
class TNumberEdit;
class TRegistryStore;
class TZuCheckBox;

// Everything else: priority, list colours, viewer, file types, saving settings.
//
// The settings buttons run the settings commands on the page's settings context (the
// main window unless set): the user-defaults and program-defaults buttons (each asks
// first), "load default colors", "clean MRU"; a colour chosen in a box becomes the
// list colour and is shown. "Restore associations now" needs nothing else.
class TPageOtherSettings : public QWidget {
  Q_OBJECT
 public:
  explicit TPageOtherSettings(QWidget* parent = nullptr);

  // The seven list colour boxes, in the order of the list colours (ColorSelection
  // to ColorNotFound); nullptr for another setting.
  TColorBox* ColorBox(TSetting id) const;

  // The "scan start/finish" options as the scan reads them.
  TStatisticsOptions StatisticsOptions() const;

  // Whether a viewer plug-in exists: chbUseViewerPlugins can be used only then. The
  // plug-in loader sets it.
  void SetViewerPluginsPresent(bool present);
  bool ViewerPluginsPresent() const { return viewer_plugins_present_; }

  // Where the settings buttons and the colour boxes work: the settings store, the
  // settings' working copies and the boxes that ask and report. Without one set here,
  // the main window the page sits in; with neither, the buttons do nothing.
  void SetSettingsContext(TRegistryStore* store, TSettingsTarget* target, TMessageBoxHost* boxes);

 Q_SIGNALS:
  void ViewerPluginsClicked();  // btnUseViewerPlugins: the viewer plug-in dialog is wanted
  // The user chose a colour in one of the seven boxes (id: ColorSelection ...); it is
  // already the list colour then.
  void ListColorChosen(twinbane::TSetting id, int32_t stored);

 private:
  QWidget* BuildGeneralGroup();
  QWidget* BuildSettingsGroup();
  QWidget* BuildPriorityGroup();
  QWidget* BuildStatisticsGroup();
  QWidget* BuildListGroup();
  QWidget* BuildColorsGroup();
  QWidget* BuildFileTypesGroup();
  void EnableViewerClicked();
  void ViewerMaxSizeClicked();
  void UseViewerPluginsClicked();
  void StatisticsFinishClicked();
  void ListFinishClicked();
  // Runs a settings command when the page has a settings context.
  void RunSettingsCommand(
      const std::function<void(TRegistryStore&, TSettingsTarget&, TMessageBoxHost&)>& command);

  TRegistryStore* store_ = nullptr;
  TSettingsTarget* target_ = nullptr;
  TMessageBoxHost* boxes_ = nullptr;

  bool viewer_plugins_present_ = false;

  // "General"
  QGroupBox* grbOtherSettings = nullptr;
  TZuCheckBox* chbAutosave = nullptr;
  TZuCheckBox* chbTip = nullptr;
  TZuCheckBox* chbAutoCheckUpdates = nullptr;
  TZuCheckBox* chbUseHashCache = nullptr;
  TZuCheckBox* chbResolveShortcuts = nullptr;
  TZuCheckBox* chbCheckMRU = nullptr;
  QPushButton* btnCleanMRU = nullptr;
  // Settings
  QGroupBox* grbSaveSettings = nullptr;
  TZuCheckBox* chbSaveSettings = nullptr;
  QPushButton* btnSaveUserSettings = nullptr;
  QPushButton* btnRestoreUserSettings = nullptr;
  QPushButton* btnRestoreSettings = nullptr;
  // Priority
  QGroupBox* grbPriority = nullptr;
  QComboBox* cbxPriority = nullptr;
  // Scan start/finish
  QGroupBox* grbShowStatistics = nullptr;
  TZuCheckBox* chbStatisticsStart = nullptr;
  TZuCheckBox* chbStatisticsFinish = nullptr;
  TZuCheckBox* chbListFinish = nullptr;
  // The list and the viewer
  QGroupBox* grbList = nullptr;
  TZuCheckBox* chbTruncate32000 = nullptr;
  TZuCheckBox* chbSimplifySizes = nullptr;
  TZuCheckBox* chbListCheckFiles = nullptr;
  TZuCheckBox* chbShowIcons = nullptr;
  TZuCheckBox* chbDeleteAfterCopy = nullptr;
  TZuCheckBox* chbEnableViewer = nullptr;
  QLabel* lblPlainTextExts = nullptr;
  QLineEdit* edtPlainTextExts = nullptr;
  TZuCheckBox* chbViewerMaxSize = nullptr;
  TNumberEdit* edtViewerMaxSize = nullptr;
  QLabel* lblViewerMaxSize = nullptr;
  TZuCheckBox* chbUseViewerPlugins = nullptr;
  QPushButton* btnUseViewerPlugins = nullptr;
  // List colours
  QGroupBox* grbListColors = nullptr;
  std::array<TColorBox*, 7> color_boxes_{};
  QPushButton* btnLoadDefaultColors = nullptr;
  // File types
  QGroupBox* grbFileTypes = nullptr;
  QWidget* grbTypes = nullptr;
  TZuCheckBox* chbDupFileList = nullptr;
  TZuCheckBox* chbTWSettings = nullptr;
  TZuCheckBox* chbRestoreAssociations = nullptr;
  QPushButton* btnRestoreAssociations = nullptr;
};

}  // namespace twinbane

Q_DECLARE_METATYPE(twinbane::TSetting)
