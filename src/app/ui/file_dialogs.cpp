/*
 * Runs a modal Qt file dialog made for one call and hands back the chosen path with the number of
 * the chosen filter, or nothing when the user cancels.
 */
#include "app/ui/file_dialogs.h"

#include <QFileDialog>

namespace twinbane {

std::optional<TChosenFile> ChooseFile(QWidget* parent, bool save, const QString& title,
                                      const QStringList& filters, const QString& default_suffix) {
  QFileDialog dialog(parent, title, QString(), filters.join(QStringLiteral(";;")));
  dialog.setObjectName(save ? QStringLiteral("svdSaveList") : QStringLiteral("opdOpenList"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!default_suffix.isEmpty()) dialog.setDefaultSuffix(default_suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // indexOf gives -1 for a filter text that is not in the list, so the sum is 0 and the result
  // falls back to 1.
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return TChosenFile{dialog.selectedFiles().constFirst(), index > 0 ? index : 1};
}

}  // namespace twinbane
