/*
 * Finds the installed applications that declare a file's type, turns an Exec= value or a typed
 * line into an argument list, and shows the chooser that starts it. SetFile works out the type,
 * scans the desktop entries and fills the list in the order of applications_, so a row number is
 * also an index into that vector. ChosenCommand then builds the command from the typed text or the
 * current row. Both the OK button's state and accept() go through it, so they agree on what can be
 * started. The start itself is left to starter_, which SetStarter can replace.
 */
#include "app/ui/open_with_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/accessible_names.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/processes.h"

namespace twinbane {

namespace {

// The fallback stands in only for an empty variable, not for one whose entries are all rejected.
// "/a::b:/c" gives /a and /c, since the empty part fails the slash test as well.
QStringList EnvFolders(const char* name, const QString& fallback) {
  const QString value = PathFromEnvironment(name);
  QStringList folders;
  for (const QString& folder : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'))) {
    // Relative entries are invalid and ignored.
    if (folder.startsWith(QLatin1Char('/'))) folders << folder;
  }
  return folders;
}

// The general escapes of a desktop entry value: \s \n \t \r \\.
QString UnescapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (int i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
      out += c;
      continue;
    }
    // Stepping over the escaped character keeps it from starting an escape of its own: two
    // backslashes followed by n become one backslash and an n, not a line break.
    const QChar next = value.at(++i);
    switch (next.unicode()) {
      case 's':
        out += QLatin1Char(' ');
        break;
      case 'n':
        out += QLatin1Char('\n');
        break;
      case 't':
        out += QLatin1Char('\t');
        break;
      case 'r':
        out += QLatin1Char('\r');
        break;
      default:
        // Keeps "\\" and the quoting escapes of Exec= ("\"", "\$", ...) for the
        // command-line splitting, which undoes them.
        if (next != QLatin1Char('\\')) out += QLatin1Char('\\');
        out += next;
        break;
    }
  }
  return out;
}

// The keys of the [Desktop Entry] group; localized keys ("Name[de]") are skipped.
QHash<QString, QString> ReadDesktopEntry(const QString& path) {
  QHash<QString, QString> keys;
  const std::optional<QByteArray> bytes = ReadFileBytes(path);
  // An unreadable file gives no keys, and the caller then drops the entry for its missing Exec.
  if (!bytes) return keys;
  bool in_entry = false;
  for (const QByteArray& raw : bytes->split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      // Other groups, such as those of desktop actions, can have their own Name and Exec, so their
      // lines must not mix with the main entry's.
      in_entry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!in_entry) continue;
    const int equals = line.indexOf(QLatin1Char('='));
    // Drops lines without an equals sign and lines with nothing before it.
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    if (key.contains(QLatin1Char('['))) continue;
    // The first value of a repeated key wins, also when the group itself appears twice.
    if (!keys.contains(key)) keys.insert(key, UnescapeValue(line.mid(equals + 1).trimmed()));
  }
  return keys;
}

// The desktop entries below a folder, links followed and every folder visited once;
// hidden names are skipped, as menus skip them.
void CollectDesktopFiles(const QString& folder, QSet<QString>* visited, QStringList* files) {
  // Recording the canonical path ends the recursion when a link leads back to a parent folder. A
  // folder reachable under two names is collected only under the name met first.
  const QString canonical = CanonicalPath(folder);
  if (canonical.isEmpty() || visited->contains(canonical)) return;
  visited->insert(canonical);
  for (const QString& name : FolderNames(folder)) {
    if (name.startsWith(QLatin1Char('.'))) continue;
    // The path keeps the spelling of the starting folder rather than the canonical one, because
    // ApplicationsForMimeType cuts that prefix off by its length to form the ID.
    const QString path = folder + QLatin1Char('/') + name;
    if (IsFolder(path)) {
      CollectDesktopFiles(path, visited, files);
    } else if (name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive) &&
               IsRegularFile(path)) {
      *files << path;
    }
  }
}

// The type itself, its aliases and every type it is a kind of.
QSet<QString> TypeAndAncestors(const QString& mime_type) {
  // The given name stays in the set even when the database does not know it, so an entry that
  // declares exactly this type still matches.
  QSet<QString> names{mime_type};
  const QMimeDatabase database;
  const QMimeType type = database.mimeTypeForName(mime_type);
  if (type.isValid()) {
    names.insert(type.name());
    for (const QString& alias : type.aliases()) names.insert(alias);
    for (const QString& ancestor : type.allAncestors()) names.insert(ancestor);
  }
  return names;
}

// Splits a command line into words; false when a quote does not close.
bool SplitCommandLine(const QString& line, QStringList* words) {
  // Whether a word has begun is tracked apart from its text, so that an empty pair of quotes
  // counts as an argument: a "" b gives three words, the second one empty.
  QString word;
  bool in_word = false;
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (quoted) {
      if (c == QLatin1Char('\\') && i + 1 < line.size()) {
        word += line.at(++i);
      } else if (c == QLatin1Char('"')) {
        // A closing quote does not end the word, only a blank or the end of the line does: a"b c"d
        // is the single word ab cd.
        quoted = false;
      } else {
        word += c;
      }
      continue;
    }
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      if (in_word) *words << word;
      word.clear();
      in_word = false;
    } else if (c == QLatin1Char('"')) {
      quoted = true;
      in_word = true;
    } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
      word += line.at(++i);
      in_word = true;
    } else {
      word += c;
      in_word = true;
    }
  }
  // Words found before the open quote are already in the list by now, so a caller must discard the
  // list on false.
  if (quoted) return false;
  if (in_word) *words << word;
  return true;
}

bool IsFileCode(QChar code) {
  return code == QLatin1Char('f') || code == QLatin1Char('F') || code == QLatin1Char('u') ||
         code == QLatin1Char('U');
}

QString TypeOfFile(const QString& path) {
  const QMimeType type = MimeTypeOfFile(path);
  return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

}  // namespace

// The order matters: ApplicationsForMimeType lets the first folder that holds an ID decide, so the
// user's own folder has to come before the system ones.
QStringList ApplicationFolders() {
  QStringList folders = EnvFolders("XDG_DATA_HOME", HomeDir() + QStringLiteral("/.local/share"));
  folders << EnvFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
  for (QString& folder : folders) folder += QStringLiteral("/applications");
  return folders;
}

std::vector<TDesktopApplication> ApplicationsForMimeType(const QString& mime_type,
                                                         const QStringList& folders) {
  const QSet<QString> wanted = TypeAndAncestors(mime_type);
  std::vector<TDesktopApplication> found;
  QSet<QString> seen_ids;
  for (const QString& folder : folders) {
    QStringList files;
    // Starts empty for each folder, so a directory linked from two of them is scanned under both.
    QSet<QString> visited;
    CollectDesktopFiles(folder, &visited, &files);
    // Makes the result independent of the order the folder is listed in. That order counts when
    // two files share an ID: a-b.desktop and a/b.desktop both give a-b.desktop, and the first,
    // which sorts earlier, wins.
    files.sort();
    for (const QString& file : files) {
      // The extra one skips the slash after the folder: kde/foo.desktop below it becomes
      // kde-foo.desktop.
      const QString id = file.mid(folder.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
      // The first folder that holds an ID decides for it, even when that entry is
      // hidden: that is how a user hides a system application.
      if (seen_ids.contains(id)) continue;
      seen_ids.insert(id);
      const QHash<QString, QString> keys = ReadDesktopEntry(file);
      // A missing Type counts as an application. A missing or empty Exec leaves nothing to start.
      if (keys.value(QStringLiteral("Type"), QStringLiteral("Application")) !=
              QLatin1String("Application") ||
          keys.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
          keys.value(QStringLiteral("Exec")).isEmpty()) {
        continue;
      }
      bool declares = false;
      for (const QString& type :
           keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (wanted.contains(type.trimmed())) {
          declares = true;
          break;
        }
      }
      if (!declares) continue;
      TDesktopApplication application;
      application.id = id;
      // The ID stands in only when the Name key is absent; an empty Name stays empty.
      application.name = keys.value(QStringLiteral("Name"), id);
      application.exec = keys.value(QStringLiteral("Exec"));
      application.icon = keys.value(QStringLiteral("Icon"));
      application.file = file;
      found.push_back(application);
    }
  }
  // Stable, so entries with equal names keep the folder order, the more important folder first.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return QString::localeAwareCompare(a.name, b.name) < 0;
  });
  return found;
}

// The line is split before the codes are filled in, so blanks in a path or a name never break an
// argument apart: viewer --new %U with "/a b.txt" gives viewer, --new and "/a b.txt".
QStringList CommandForFile(const QString& command_line, const QString& file,
                           const TDesktopApplication* application) {
  QStringList words;
  if (!SplitCommandLine(command_line, &words)) return {};
  QStringList command;
  bool file_placed = false;
  for (const QString& word : words) {
    if (word.size() == 2 && word.at(0) == QLatin1Char('%') && IsFileCode(word.at(1))) {
      // Several files are never handed over, so a second code gets nothing.
      if (!file_placed) command << file;
      file_placed = true;
      continue;
    }
    // Only a word of its own can become two arguments; inside a longer word %i is dropped by the
    // loop below.
    if (word == QLatin1String("%i")) {
      if (application != nullptr && !application->icon.isEmpty())
        command << QStringLiteral("--icon") << application->icon;
      continue;
    }
    QString out;
    for (int i = 0; i < word.size(); ++i) {
      const QChar c = word.at(i);
      // A percent sign at the end of a word has no code after it and stays, so 50% is passed on
      // unchanged.
      if (c != QLatin1Char('%') || i + 1 >= word.size()) {
        out += c;
        continue;
      }
      const QChar code = word.at(++i);
      // A code inside a word is replaced in place: --file=%f becomes --file=/a.txt, still one
      // argument.
      if (IsFileCode(code)) {
        if (!file_placed) out += file;
        file_placed = true;
      } else if (code == QLatin1Char('%')) {
        out += QLatin1Char('%');
      } else if (code == QLatin1Char('c') && application != nullptr) {
        out += application->name;
      } else if (code == QLatin1Char('k') && application != nullptr) {
        out += application->file;
      }
    }
    // A word that held only a code that gives nothing is no argument at all.
    if (!out.isEmpty() || !word.startsWith(QLatin1Char('%'))) command << out;
  }
  // Must come before the file is appended; otherwise a line without words would make the file
  // itself the program.
  if (command.isEmpty() || command.first().isEmpty()) return {};
  if (!file_placed) command << file;
  return command;
}

TfrmOpenWith::TfrmOpenWith(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmOpenWith"));
  setWindowTitle(QStringLiteral("Open with"));
  setModal(true);

  lblFile_ = new QLabel(this);
  lblFile_->setObjectName(QStringLiteral("lblFile"));
  // Plain text keeps a file name that contains markup from being rendered as such.
  lblFile_->setTextFormat(Qt::PlainText);
  lblFile_->setWordWrap(true);

  lstApplications_ = new QListWidget(this);
  lstApplications_->setObjectName(QStringLiteral("lstApplications"));
  lstApplications_->setAccessibleName(QStringLiteral("Applications"));
  lstApplications_->setSelectionMode(QAbstractItemView::SingleSelection);

  lblCommand_ = new QLabel(QStringLiteral("&Other command:"), this);
  lblCommand_->setObjectName(QStringLiteral("lblCommand"));
  edtCommand_ = new QLineEdit(this);
  edtCommand_->setObjectName(QStringLiteral("edtCommand"));
  edtCommand_->setToolTip(
      QStringLiteral("A program and its arguments; %f stands for the file, which is added at "
                     "the end when the line does not name it"));
  lblCommand_->setBuddy(edtCommand_);
  NameAfter(edtCommand_, lblCommand_);

  lblError_ = new QLabel(this);
  lblError_->setObjectName(QStringLiteral("lblError"));
  lblError_->setTextFormat(Qt::PlainText);
  lblError_->setWordWrap(true);
  lblError_->hide();

  auto* buttons = new QDialogButtonBox(this);
  btnOk_ = buttons->addButton(QDialogButtonBox::Ok);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnCancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOpenWith::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOpenWith::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFile_);
  layout->addWidget(lstApplications_, 1);
  auto* command_row = new QHBoxLayout;
  command_row->addWidget(lblCommand_);
  command_row->addWidget(edtCommand_, 1);
  layout->addLayout(command_row);
  layout->addWidget(lblError_);
  layout->addWidget(buttons);

  connect(lstApplications_, &QListWidget::currentRowChanged, this, [this] { UpdateOkButton(); });
  // Activating a row starts it only while no command is typed. ChosenCommand prefers the typed
  // line, so accept() would otherwise start something other than the activated application.
  connect(lstApplications_, &QListWidget::itemActivated, this, [this] {
    if (edtCommand_->text().trimmed().isEmpty()) accept();
  });
  connect(edtCommand_, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });

  starter_ = [](const QStringList& command) { return StartDetachedProgram(command); };
  // The size follows the font: a height of 16 pixels gives 448 by 384.
  const int line = fontMetrics().height();
  resize(line * 28, line * 24);
}

void TfrmOpenWith::SetFile(const QString& path, const QStringList& folders) {
  file_ = path;
  mime_type_ = TypeOfFile(path);
  applications_ = ApplicationsForMimeType(mime_type_, folders);
  lblFile_->setText(DisplayPath(path) + QStringLiteral("\n") + mime_type_);
  lstApplications_->clear();
  for (const TDesktopApplication& application : applications_) {
    // Constructing the item with the list as its parent appends it and makes the list its owner.
    auto* item = new QListWidgetItem(lstApplications_);
    item->setText(application.name);
    item->setToolTip(application.exec);
    // Icon= can hold a theme name or a path, so the theme is asked first, then the file system,
    // then a generic program icon is used.
    QIcon icon = QIcon::fromTheme(application.icon);
    if (icon.isNull() && ExistsFollowingLinks(application.icon)) icon = QIcon(application.icon);
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    item->setIcon(icon);
  }
  if (lstApplications_->count() > 0) lstApplications_->setCurrentRow(0);
  edtCommand_->clear();
  lblError_->hide();
  // Needed even though the signals also lead here: with no applications and an edit that was
  // already empty, neither signal has to fire.
  UpdateOkButton();
}

QStringList TfrmOpenWith::ChosenCommand() const {
  const QString typed = edtCommand_->text().trimmed();
  // No application is passed for a typed line, so %i, %c and %k in it give nothing.
  if (!typed.isEmpty()) return CommandForFile(typed, file_);
  const int row = lstApplications_->currentRow();
  // The current row is -1 when nothing is selected, for example in an empty list.
  if (row < 0 || row >= static_cast<int>(applications_.size())) return {};
  return CommandForFile(applications_[row].exec, file_, &applications_[row]);
}

// Building the whole command on each change greys OK out while a typed quote is still open and
// enables it again once the quote closes.
void TfrmOpenWith::UpdateOkButton() { btnOk_->setEnabled(!ChosenCommand().isEmpty()); }

void TfrmOpenWith::accept() {
  const QStringList command = ChosenCommand();
  // Activating a list row gets here without the OK button, so its disabled state alone does not
  // rule out an empty command.
  if (command.isEmpty()) return;
  // A program gets its arguments as text; a name that is not readable text would
  // reach it as another name, maybe another file's.
  if (HasEscapedBytes(file_)) {
    lblError_->setText(Text(tid::kOpenWithNameNotText));
    lblError_->show();
    return;
  }
  if (!starter_(command)) {
    lblError_->setText(FormatText(Text(tid::kOpenWithNotStarted), {command.first()}));
    lblError_->show();
    return;
  }
  // Calls the base class to close the dialog, and only once the starter has reported success.
  QDialog::accept();
}

}  // namespace twinbane
