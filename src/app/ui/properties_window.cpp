/*
 * Reads the metadata of one path and shows it as text in a form of read-only fields.
 * ReadFileProperties does the system calls and formatting, and ShowFile copies its strings into
 * the fields. The fields are made once in the constructor, so ShowFile can be called again for
 * another path. Their object names serve as keys for Value.
 */
#include "app/ui/properties_window.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "app/ui/accessible_names.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "text/number_texts.h"

namespace twinbane {

namespace {

// Widened to 64 bits before the multiplication, so the milliseconds cannot overflow a smaller time
// type. The text is in local time and leaves out the fraction of a second.
QString TimeText(const struct timespec& when) {
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(when.tv_sec) * 1000 +
                                                        when.tv_nsec / 1000000);
  return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Mode 0644 of a plain file gives "-rw-r--r-- (644)", and 04755 gives "-rwsr-xr-x (4755)". The
// number is octal, at least three digits wide and without the file type bits.
QString PermissionText(mode_t mode) {
  QString text;
  if (S_ISDIR(mode)) {
    text += QLatin1Char('d');
  } else if (S_ISLNK(mode)) {
    text += QLatin1Char('l');
  } else {
    text += QLatin1Char('-');
  }
  const char* const kLetters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) {
    // The mask moves from the owner's read bit (0400) down to the others' execute bit (0001), in
    // step with the letters.
    text += (mode & (0400 >> bit)) ? QLatin1Char(kLetters[bit]) : QLatin1Char('-');
  }
  // The set-id and sticky bits show in the execute places, as ls shows them.
  auto mark = [&](int index, mode_t flag, mode_t exec, char with, char without) {
    // Index 0 holds the type letter, so the execute places are 3, 6 and 9. A small letter means
    // the execute bit is set as well: 04755 shows "s" for the owner, 04644 shows "S".
    if (mode & flag) text[index] = QLatin1Char((mode & exec) ? with : without);
  };
  mark(3, S_ISUID, S_IXUSR, 's', 'S');
  mark(6, S_ISGID, S_IXGRP, 's', 'S');
  mark(9, S_ISVTX, S_IXOTH, 't', 'T');
  return text + QStringLiteral(" (%1)").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

QString UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* result = nullptr;
  // A user without an entry gives 0 with a null result, so both are tested; the number is shown
  // then, as after an error. The name lies in buffer and is copied before that goes away.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr)
    return QString::fromUtf8(result->pw_name);
  return QString::number(uid);
}

QString GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* result = nullptr;
  // Works like UserName. The group's member list has to fit in the buffer too; a group too large
  // for it shows as its number.
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr)
    return QString::fromUtf8(result->gr_name);
  return QString::number(gid);
}

}  // namespace

TFileProperties ReadFileProperties(const QString& path) {
  TFileProperties properties;
  properties.path = DisplayPath(path);
  struct stat info {};
  // lstat describes a symbolic link itself, not its target. On failure the result has its path but
  // is not marked valid, and the other texts are not filled in.
  if (::lstat(NativePath(path).constData(), &info) != 0) return properties;
  properties.valid = true;
  const int64_t size = info.st_size;
  properties.size =
      FormatSize(size) + QStringLiteral(" (") + SimplifySize(size) + QStringLiteral(")");
  properties.modified = TimeText(info.st_mtim);
  properties.accessed = TimeText(info.st_atim);
  // This is the time of the last status change, not of creation.
  properties.changed = TimeText(info.st_ctim);
  properties.permissions = PermissionText(info.st_mode);
  properties.owner = UserName(info.st_uid) + QLatin1Char(':') + GroupName(info.st_gid);
  const QMimeType type = MimeTypeOfFile(path);
  if (type.isValid()) {
    properties.mime_type = type.name();
    // The description is added when it says more than the name, as in "text/plain (plain text
    // document)".
    if (!type.comment().isEmpty() && type.comment() != type.name())
      properties.mime_type += QStringLiteral(" (") + type.comment() + QStringLiteral(")");
  }
  return properties;
}

TfrmProperties::TfrmProperties(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmProperties"));
  setWindowTitle(QStringLiteral("Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  edtPath_ = AddRow(form, "lblPath", QStringLiteral("Path:"), "edtPath");
  edtSize_ = AddRow(form, "lblSize", QStringLiteral("Size:"), "edtSize");
  edtModified_ = AddRow(form, "lblModified", QStringLiteral("Modified:"), "edtModified");
  edtAccessed_ = AddRow(form, "lblAccessed", QStringLiteral("Accessed:"), "edtAccessed");
  edtChanged_ = AddRow(form, "lblChanged", QStringLiteral("Changed:"), "edtChanged");
  edtPermissions_ =
      AddRow(form, "lblPermissions", QStringLiteral("Permissions:"), "edtPermissions");
  edtOwner_ = AddRow(form, "lblOwner", QStringLiteral("Owner:"), "edtOwner");
  edtType_ = AddRow(form, "lblType", QStringLiteral("Type:"), "edtType");
  edtChanged_->setToolTip(QStringLiteral("The last change of the name, the rights or the owner"));
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
  // The Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmProperties::reject);
  layout->addWidget(buttons);
  const int line = fontMetrics().height();
  resize(line * 30, sizeHint().height());
}

QLineEdit* TfrmProperties::AddRow(QFormLayout* form, const char* caption_name,
                                  const QString& caption, const char* value_name) {
  // Read-only edits: a long path scrolls instead of widening the window, and every
  // value can be selected and copied.
  auto* value = new QLineEdit(this);
  value->setObjectName(QString::fromLatin1(value_name));
  value->setReadOnly(true);
  value->setFrame(false);
  // Tab passes over the fields, while a click still allows selecting and copying.
  value->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = value->palette();
  // The field takes the window's colour, so that without a frame it looks like plain text.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  value->setPalette(palette);
  auto* label = new QLabel(caption, this);
  label->setObjectName(QString::fromLatin1(caption_name));
  // The value is named after its caption, in whatever language that shows.
  NameAfter(value, label);
  label->setBuddy(value);
  form->addRow(label, value);
  return value;
}

// Fills the fields but does not open the window. For a path that cannot be read, the path is shown
// without the details.
void TfrmProperties::ShowFile(const QString& path) {
  const TFileProperties properties = ReadFileProperties(path);
  edtPath_->setText(properties.path);
  edtSize_->setText(properties.size);
  edtModified_->setText(properties.modified);
  edtAccessed_->setText(properties.accessed);
  edtChanged_->setText(properties.changed);
  edtPermissions_->setText(properties.permissions);
  edtOwner_->setText(properties.owner);
  edtType_->setText(properties.mime_type);
  // Setting a text leaves the cursor at its end, which would scroll a long path to its tail; this
  // shows its beginning.
  for (QLineEdit* value : {edtPath_, edtSize_, edtModified_, edtAccessed_, edtChanged_,
                           edtPermissions_, edtOwner_, edtType_})
    value->setCursorPosition(0);
}

// An unknown name gives an empty string, just as an empty field does.
QString TfrmProperties::Value(const char* value_name) const {
  const auto* value = findChild<QLineEdit*>(QString::fromLatin1(value_name));
  return value != nullptr ? value->text() : QString();
}

}  // namespace twinbane
