#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "app/ui/path_list_widget.h"
#include "app/ui/viewer_plugin_host.h"
#include "settings/settings_target.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace twinbane {

class TPlugins;

// The check list of a plug-in dialog: the plug-ins by name, with the main window's
// check pop-up menu.
class TPluginCheckList : public TPathListWidget {
  Q_OBJECT
 public:
  TPluginCheckList(const QString& name, QWidget* menu_window, QWidget* parent);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QWidget* menu_window_;
};

// The dialog that chooses the plug-ins of one kind (comparers or viewers), shows the
// details of the selected one and opens its own settings. The checked names are kept in
// the main window's stored list of that kind; OK stores the checks, Cancel puts back
// the stored ones.
class TfrmPlugins : public QDialog {
  Q_OBJECT
 public:
  enum class TKind { kComparer, kViewer };

  // main_window: the parent, whose check pop-up menu the list uses; settings: where the
  // stored list lives; scan_running: whether a scan runs now (no plug-in settings then).
  TfrmPlugins(TKind kind, TPlugins& plugins, TSettingsTarget& settings,
              std::function<bool()> scan_running, QWidget* main_window);

  TKind Kind() const { return kind_; }

  // Showing the dialog: fills the list, then runs it modally. QDialog::Accepted when
  // closed with OK.
  int ShowPlugins();
  // Empties the list and adds the plug-ins of the dialog's kind in load order, selects
  // the first, shows its details and checks the stored names.
  void FillList();
  // OK: the stored list becomes the checked names in list order.
  void StoreChecks();
  // Cancel: each entry checked exactly when its name is stored.
  void RestoreChecks();
  // The Settings button: the selected plug-in's own settings dialog.
  void SettingsClick();
  // The plug-in (index into the plug-ins) of the first selected entry; -1 when none.
  int SelectedPlugin() const;
  // The details of the selected plug-in in the information panel (hidden without one).
  void ShowInformation();
  // The 200 ms timer: Settings needs a selected plug-in that has settings of its own,
  // and no running scan.
  void tmrCheckControlsTimer();

  TPluginCheckList* List() const { return list_; }
  QPushButton* SettingsButton() const { return btn_settings_; }
  QScrollArea* InformationPanel() const { return scb_info_; }
  // The width a value of the information panel may take.
  int ValueWidth() const;

  // A text broken into lines (joined by "\n") by characters: each line as long as it
  // can be without passing width in the font of metrics_of.
  static QString BreakByCharacters(const QString& text, const QWidget& metrics_of, int width);

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TLineList StoredList() const;
  QStringList StoredNames();
  void AddRow(const QString& label, const QString& value, bool break_by_characters);

  TKind kind_;
  TPlugins& plugins_;
  TSettingsTarget& settings_;
  std::function<bool()> scan_running_;
  QLabel* lbl_plugins_ = nullptr;
  TPluginCheckList* list_ = nullptr;
  QPushButton* btn_settings_ = nullptr;
  QGroupBox* grb_info_ = nullptr;
  QScrollArea* scb_info_ = nullptr;
  QWidget* info_ = nullptr;
  QGridLayout* info_grid_ = nullptr;
  QPushButton* btn_ok_ = nullptr;
  QPushButton* btn_cancel_ = nullptr;
  QTimer* tmr_check_controls_ = nullptr;
  int info_width_ = -1;
};

class TfrmScanPlugins : public TfrmPlugins {
  Q_OBJECT
 public:
  TfrmScanPlugins(TPlugins& plugins, TSettingsTarget& settings, std::function<bool()> scan_running,
                  QWidget* main_window)
      : TfrmPlugins(TKind::kComparer, plugins, settings, std::move(scan_running), main_window) {}
};

class TfrmViewerPlugins : public TfrmPlugins {
  Q_OBJECT
 public:
  TfrmViewerPlugins(TPlugins& plugins, TSettingsTarget& settings,
                    std::function<bool()> scan_running, QWidget* main_window)
      : TfrmPlugins(TKind::kViewer, plugins, settings, std::move(scan_running), main_window) {}
};

// The viewer's way to its plug-ins: the checked entries of the viewer plug-in dialog's
// list in list order, each reaching the first plug-in of its name whose extensions hold
// the file's extension (then the next plug-in of that name, then the next entry).
class TViewerPlugins : public TViewerPluginHost {
 public:
  // use_plugins: whether "use plug-ins" of the viewer is checked now.
  TViewerPlugins(TPlugins& plugins, TfrmViewerPlugins& dialog, std::function<bool()> use_plugins);

  bool ViewFile(const QString& file_name, QWidget* panel) override;
  QString CurrentPluginName() const override;
  void Resize() override;
  void StopView() override;

  // The plug-in showing the viewer's file, -1 when none.
  int CurrentViewerPlugin() const { return current_; }

 private:
  TPlugins& plugins_;
  TfrmViewerPlugins& dialog_;
  std::function<bool()> use_plugins_;
  int current_ = -1;
};

}  // namespace twinbane
