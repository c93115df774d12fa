#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace twinbane {

// A file the user chose, and which of the dialog's filters (from 1) was selected.
struct TChosenFile {
  QString file;
  int filter_index = 1;
};

// The program's open dialog ("opdOpenList": the file must exist) or save dialog
// ("svdSaveList"), set up anew for each use as lists and settings files share them.
// default_suffix is added to a name typed without an extension; empty adds none.
std::optional<TChosenFile> ChooseFile(QWidget* parent, bool save, const QString& title,
                                      const QStringList& filters, const QString& default_suffix);

}  // namespace twinbane
