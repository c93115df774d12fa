#include "app/ui/main_window.h"

#include <QStackedWidget>

#include "app/ui/message_box_dialog.h"
#include "app/ui/page_exclusions.h"
#include "app/ui/page_files_folders.h"
#include "app/ui/page_list.h"
#include "app/ui/page_other_settings.h"
#include "app/ui/page_removal.h"
#include "app/ui/page_scan_drives.h"
#include "app/ui/page_search_settings.h"
#include "app/ui/page_statistics.h"

namespace twinbane {

TfrmTwinbaneMain::TfrmTwinbaneMain(TRegistryStore& store, const QStringList& arguments,
                                   QWidget* parent)
    : QMainWindow(parent), store_(store), arguments_(arguments) {
  setObjectName(QStringLiteral("frmTwinbaneMain"));
  setWindowTitle(QStringLiteral("Twinbane"));
  boxes_ = CreateWindowMessageBoxHost(this);
  list_model_ = std::make_unique<TDupListModel>(list_);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("pgcPages"));
  page_scan_drives_ = new TPageScanDrives;
  page_files_folders_ = new TPageFilesFolders;
  page_exclusions_ = new TPageExclusions;
  page_search_settings_ = new TPageSearchSettings;
  page_other_settings_ = new TPageOtherSettings;
  page_removal_ = new TPageRemoval;
  page_statistics_ = new TPageStatistics;
  page_list_ = new TPageList;
  for (QWidget* page :
       {static_cast<QWidget*>(page_scan_drives_), static_cast<QWidget*>(page_files_folders_),
        static_cast<QWidget*>(page_exclusions_), static_cast<QWidget*>(page_search_settings_),
        static_cast<QWidget*>(page_other_settings_), static_cast<QWidget*>(page_removal_),
        static_cast<QWidget*>(page_statistics_), static_cast<QWidget*>(page_list_)}) {
    pages_->addWidget(page);
  }
  setCentralWidget(pages_);
}

TfrmTwinbaneMain::~TfrmTwinbaneMain() = default;

void TfrmTwinbaneMain::ShowPage(int index) { pages_->setCurrentIndex(index); }

int TfrmTwinbaneMain::PageIndex() const { return pages_->currentIndex(); }

}  // namespace twinbane
