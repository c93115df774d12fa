#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace twinbane {

// An installed application as its desktop entry describes it.
struct TDesktopApplication {
  QString id;    // desktop file ID: the path below "applications/", "/" turned into "-"
  QString name;  // Name=
  QString exec;  // Exec=
  QString icon;  // Icon=
  QString file;  // the desktop entry itself
};

// The folders desktop entries are looked up in, the most important first:
// $XDG_DATA_HOME/applications, then the applications folder of every $XDG_DATA_DIRS
// entry (with the usual defaults when the variables are unset).
QStringList ApplicationFolders();

// The applications whose entries declare mime_type, one of its aliases or a type it
// is a kind of (a C source is also plain text). An entry found in an earlier folder
// hides one of the same ID in a later folder; hidden entries and entries without an
// Exec= line are left out. Sorted by name.
std::vector<TDesktopApplication> ApplicationsForMimeType(
    const QString& mime_type, const QStringList& folders = ApplicationFolders());

// Splits an Exec= line or a typed command line into the program and its arguments
// (desktop entry quoting: double quotes, backslash escapes inside them) and puts the
// file in for the field codes: %f %F %u %U become the file's path as one argument,
// %i the icon option, %c the name, %k the entry's file, %% a percent sign; other codes
// go. A line without a file code gets the path as its last argument. Empty when the
// line names no program or its quotes do not close.
QStringList CommandForFile(const QString& command_line, const QString& file,
                           const TDesktopApplication* application = nullptr);

// The chooser of the program that opens one file: the applications that declare the
// file's type, and a line for a command of the user's own. The chosen program is
// started directly with the file as one argument, never through a shell.
class TfrmOpenWith : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOpenWith(QWidget* parent = nullptr);

  // Readies the dialog for a file: its name, its type and the applications for it.
  void SetFile(const QString& path, const QStringList& folders = ApplicationFolders());
  QString File() const { return file_; }
  QString MimeType() const { return mime_type_; }
  const std::vector<TDesktopApplication>& Applications() const { return applications_; }

  // What starts a command (the program and its arguments); true when it started. By
  // default a detached process.
  void SetStarter(std::function<bool(const QStringList& command)> starter) {
    starter_ = std::move(starter);
  }
  // The command OK starts now: the typed command when there is one, else the
  // selected application's.
  QStringList ChosenCommand() const;

 public Q_SLOTS:
  // Starts the chosen command and closes; a command that does not start keeps the
  // dialog open and says so.
  void accept() override;

 private:
  void UpdateOkButton();

  QLabel* lblFile_ = nullptr;
  QListWidget* lstApplications_ = nullptr;
  QLabel* lblCommand_ = nullptr;
  QLineEdit* edtCommand_ = nullptr;
  QLabel* lblError_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QString file_;
  QString mime_type_;
  std::vector<TDesktopApplication> applications_;
  std::function<bool(const QStringList&)> starter_;
};

}  // namespace twinbane
