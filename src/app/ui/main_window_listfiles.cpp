// The File menu's list commands: loading and saving the duplicate list, and the HTML
// preview of it.
#include <QAction>
#include <QStringList>

#include "app/ui/color_box.h"
#include "app/ui/file_dialogs.h"
#include "app/ui/html_preview_window.h"
#include "app/ui/main_window.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "list/html_export.h"
#include "list/list_file.h"
#include "settings/recent_files.h"

namespace twinbane {

namespace {

// Texts of the list file dialogs and the preview.
constexpr int kCsvFilesType = 127;        // "CSV files"
constexpr int kLoadListTitle = 135;       // "Load list"
constexpr int kSaveListTitle = 161;       // "Save list"
constexpr int kHtmlPagesType = 257;       // "HTML pages"
constexpr int kHtmlPreviewCaption = 258;  // "HTML preview"
constexpr int kPreparingPreview = 259;    // "Preparing the preview"
constexpr int kListFilesType = 372;       // "Twinbane duplicate lists"

// The save dialog's filters, in the order whose 1-based index SaveTargetForFilter takes.
QStringList SaveFilters() {
  return {Text(kListFilesType) + QStringLiteral(" (*.twl)"),
          Text(kCsvFilesType) + QStringLiteral(" (*.csv)"),
          Text(kHtmlPagesType) + QStringLiteral(" (*.html)"),
          Text(tid::kAllFilesType) + QStringLiteral(" (*)")};
}

QStringList OpenFilters() {
  return {Text(kListFilesType) + QStringLiteral(" (*.twl)"),
          Text(kCsvFilesType) + QStringLiteral(" (*.csv)"),
          Text(tid::kAllFilesType) + QStringLiteral(" (*)")};
}

}  // namespace

void TfrmTwinbaneMain::BindListFileCommands() {
  if (auto* load = FindControl<QAction>(this, "mniLoadListMain"))
    connect(load, &QAction::triggered, this, [this] { mniLoadListMainClick(); });
  if (auto* save = FindControl<QAction>(this, "mniSaveListMain"))
    connect(save, &QAction::triggered, this, [this] { mniSaveListMainClick(); });
  if (auto* preview = FindControl<QAction>(this, "mniHtmlPreview"))
    connect(preview, &QAction::triggered, this, [this] { mniHtmlPreviewClick(); });
  UpdateListFileCommands();
}

void TfrmTwinbaneMain::UpdateListFileCommands() {
  const bool idle = !ScanRunning() && !Busy();
  TGroupBounds group;
  const bool has_group = idle && list_.NextGroup(0, &group);
  if (auto* load = FindControl<QAction>(this, "mniLoadListMain")) load->setEnabled(idle);
  if (auto* save = FindControl<QAction>(this, "mniSaveListMain")) save->setEnabled(has_group);
  if (auto* preview = FindControl<QAction>(this, "mniHtmlPreview")) preview->setEnabled(has_group);
}

void TfrmTwinbaneMain::mniLoadListMainClick() {
  if (ScanRunning() || Busy()) return;
  const auto chosen =
      ChooseFile(this, false, Text(kLoadListTitle), OpenFilters(), QStringLiteral("twl"));
  if (chosen) OpenListFile(chosen->file);
}

void TfrmTwinbaneMain::mniSaveListMainClick() {
  if (ScanRunning() || Busy()) return;
  // No default suffix here: the chosen filter decides the extension, and a ".twl"
  // added by the dialog would turn a CSV export into "name.twl.csv".
  const auto chosen = ChooseFile(this, true, Text(kSaveListTitle), SaveFilters(), QString());
  if (chosen) SaveListAs(chosen->file, chosen->filter_index);
}

void TfrmTwinbaneMain::SaveListAs(const QString& chosen_name, int filter_index) {
  // The dialog asked about replacing the name the user chose; when the filter adds an
  // extension, the file really written is another one, and it is not replaced unasked.
  const TSaveTarget target = SaveTargetForFilter(chosen_name, filter_index);
  if (target.file_name != chosen_name && PathExists(target.file_name)) {
    const int answer = Boxes().ShowMessageBox(
        FormatText(Text(tid::kFileExists), {DisplayPath(target.file_name)}) +
            QStringLiteral(".\r\n") + Text(tid::kConfirmOverwrite),
        QStringLiteral("Twinbane"), mb::kYes | mb::kNo | mb::kIconWarning, mr::kNo, mr::kNo);
    if (answer != mr::kYes) return;
  }
  // A list file the user saved goes to the recent files through the list's host; a
  // page does not, it cannot be opened again as a list.
  ShowResult(SaveWithFilter(list_file_, list_, chosen_name, filter_index, HtmlColors()), false);
}

THtmlColors TfrmTwinbaneMain::HtmlColors() const {
  const QPalette pal = palette();
  THtmlColors colors;
  colors.background = ResolveStoredColorRgb(list_colors_[2], pal);
  colors.caption = ResolveStoredColorRgb(list_colors_[3], pal);
  colors.text = ResolveStoredColorRgb(list_colors_[4], pal);
  colors.low_match = ResolveStoredColorRgb(list_colors_[5], pal);
  return colors;
}

TfrmHtmlPreview& TfrmTwinbaneMain::HtmlPreview() {
  if (frm_html_preview_ == nullptr) {
    frm_html_preview_ = new TfrmHtmlPreview(this);
    frm_html_preview_->setWindowTitle(Text(kHtmlPreviewCaption));
    if (auto* item = FindControl<QAction>(this, "mniHtmlPreview"))
      frm_html_preview_->setWindowIcon(item->icon());
  }
  return *frm_html_preview_;
}

void TfrmTwinbaneMain::mniHtmlPreviewClick() {
  if (ScanRunning() || Busy()) return;
  const QString page = PreviewFilePath();
  const TResult exported = ExportHtml(list_, page, Text(kPreparingPreview), HtmlColors());
  // An aborted page is not shown; neither is one that could not be written, since the
  // browser would show an older page or none in its place.
  if (!exported.Ok()) {
    ShowResult(exported, false);
    return;
  }
  TfrmHtmlPreview& preview = HtmlPreview();
  const TBounds bounds = GetBounds(TWindowKind::HtmlPreview);
  if (bounds.width > 0 && bounds.height > 0)
    preview.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
  preview.Browser()->Navigate(page);
  preview.exec();
  const QRect kept = preview.geometry();
  SetBounds(TWindowKind::HtmlPreview, {kept.x(), kept.y(), kept.width(), kept.height()});
  preview.Browser()->Navigate(QStringLiteral("about:blank"));
}

}  // namespace twinbane
