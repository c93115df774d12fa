#pragma once

#include <QMetaType>
#include <QWidget>
#include <array>
#include <cstdint>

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
class TRegistryStore;
class TZuCheckBox;

// Everything else: priority, list colours, viewer, file types, saving settings.
//
// The buttons whose work needs the settings store or the window's settings only
// signal; ConnectSettingsCommands (below) connects them to the settings commands.
// "Restore associations now" works alone.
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

  // Called every 100 ms: enables and shows the page's controls by the options.
  void UpdateControlStates();

 Q_SIGNALS:
  void SaveUserSettingsClicked();        // btnSaveUserSettings
  void RestoreUserSettingsClicked();     // btnRestoreUserSettings
  void RestoreProgramDefaultsClicked();  // btnRestoreSettings
  void LoadDefaultColorsClicked();       // btnLoadDefaultColors
  void CleanRecentFilesClicked();        // btnCleanMRU
  void ViewerPluginsClicked();           // btnUseViewerPlugins
  // The user chose a colour in one of the seven boxes (id: ColorSelection ...).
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

  bool viewer_plugins_present_ = false;

  // "General"
  QGroupBox* grbOtherSettings = nullptr;
  TZuCheckBox* chbAutosave = nullptr;
  TZuCheckBox* chbTip = nullptr;
  TZuCheckBox* chbAutoCheckUpdates = nullptr;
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
  QLineEdit* edtViewerMaxSize = nullptr;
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

// Connects the page's settings buttons to the settings commands on the given store
// and target (the main window): the user-defaults and program-defaults buttons (each
// asks first), "load default colors", "clean MRU", and a colour chosen in a box,
// which becomes the list colour and is shown.
void ConnectSettingsCommands(TPageOtherSettings& page, TRegistryStore& store,
                             TSettingsTarget& target, TMessageBoxHost& boxes);

}  // namespace twinbane

Q_DECLARE_METATYPE(twinbane::TSetting)
