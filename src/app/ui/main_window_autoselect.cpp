#include <QAbstractItemView>

#include "app/ui/accessible_names.h"
#include "app/ui/autoselect_dialog.h"
#include "app/ui/language_mapping.h"
#include "app/ui/list_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/page_list.h"
#include "i18n/string_table.h"

namespace twinbane {

void TfrmTwinbaneMain::BindAutoselectCommands() {
  BindListCommand("mniAutoselect", [this] { mniAutoselectClick(); });
  // Each of these opens its own list operation (break button, elapsed time, status).
  BindListCommand("mniDFListCheckAll",
                  [this] { list_.CheckAllRows(TDupList::TCheckCommand::kCheck); });
  BindListCommand("mniDFListUnCheckAll",
                  [this] { list_.CheckAllRows(TDupList::TCheckCommand::kUncheck); });
  BindListCommand("mniDFListToggleAll",
                  [this] { list_.CheckAllRows(TDupList::TCheckCommand::kToggle); });
  BindListCommand("mniUncheckFirst", [this] { list_.UncheckFirstFiles(false, Boxes()); });
  BindListCommand("mniUncheckFirstSelected", [this] { list_.UncheckFirstFiles(true, Boxes()); });
}

TfrmAutoselect& TfrmTwinbaneMain::AutoselectDialog() {
  if (frm_autoselect_ == nullptr) {
    frm_autoselect_ = new TfrmAutoselect(list_, Boxes(), this);
    // Made after a language was put on the windows: it takes the texts now.
    const TStringTable& table = Strings();
    if (table.LanguageCount > 0) {
      ApplyLanguageTexts({frm_autoselect_}, [&table](int id) { return table.Text(id); });
      RefreshAccessibleNames(frm_autoselect_);
    }
  }
  return *frm_autoselect_;
}

void TfrmTwinbaneMain::mniAutoselectClick() {
  TfrmAutoselect& dialog = AutoselectDialog();
  if (dialog.ShowAutoselect() == mr::kOk) {
    dialog.Autoselect().Run(list_, dialog.Page(), Boxes());
  }
  // The tool button hands the focus back to the list.
  if (QAbstractItemView* grid = page_list_->ListGrid()) grid->setFocus();
}

}  // namespace twinbane
