#pragma once

#include <QDialog>
#include <QStringList>

#include "i18n/language_files.h"
#include "i18n/string_table.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace twinbane {

// frmLanguages: the language of the help pages and of the tips. It shows the choice
// kept in a TLanguageChoice and, whenever it closes (by its button, Esc or the close
// box), makes the selected help folder and tips file those of the current language.
class TfrmLanguages : public QDialog {
  Q_OBJECT
 public:
  // help_root: the folder whose subfolders hold the help pages; tip_folders: the folders
  // searched for tips files.
  TfrmLanguages(TLanguageChoice& choice, TStringTable& table, const QString& help_root,
                const QStringList& tip_folders, QWidget* parent = nullptr);

  // Lists the help folders and tips files and selects the remembered ones, else those
  // of the current language, else "English", else the first.
  void FillLists();
  // Takes the selections into the current language and remembers them.
  void CommitChoice();

  void done(int result) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  TLanguageChoice& choice_;
  TStringTable& table_;
  QString help_root_;
  QStringList tip_folders_;

  QGroupBox* gbxHelp = nullptr;
  QComboBox* cbxHelp = nullptr;
  QGroupBox* gbxTips = nullptr;
  QComboBox* cbxTips = nullptr;
  QPushButton* btnOk = nullptr;
};

}  // namespace twinbane
