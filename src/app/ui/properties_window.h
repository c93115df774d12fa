#pragma once

#include <QDialog>
#include <QString>

class QFormLayout;
class QLabel;
class QLineEdit;

namespace twinbane {

// What the properties window shows of a file, read with lstat (a link shows itself,
// not its target). valid is false when the file cannot be read.
struct TFileProperties {
  bool valid = false;
  QString path;
  QString size;         // bytes, with the short form: "1,024 (1 KB)"
  QString modified;     // the contents' last change
  QString accessed;     // the last read
  QString changed;      // the last change of the name, rights or owner (status change)
  QString permissions;  // "-rw-r--r-- (644)"
  QString owner;        // "user:group", numbers for unknown ones
  QString mime_type;    // "text/plain (Plain text document)"
};
TFileProperties ReadFileProperties(const QString& path);

// The program's own small properties window of one file, for desktops whose file
// manager does not show one on request.
class TfrmProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProperties(QWidget* parent = nullptr);

  // Reads the file and shows what was read.
  void ShowFile(const QString& path);
  // The value shown beside a caption label (lblPath, lblSize, ...): the text of the
  // read-only edit "edt..." of the same row.
  QString Value(const char* value_name) const;

 private:
  QLineEdit* AddRow(QFormLayout* form, const char* caption_name, const QString& caption,
                    const char* value_name);

  QLineEdit* edtPath_ = nullptr;
  QLineEdit* edtSize_ = nullptr;
  QLineEdit* edtModified_ = nullptr;
  QLineEdit* edtAccessed_ = nullptr;
  QLineEdit* edtChanged_ = nullptr;
  QLineEdit* edtPermissions_ = nullptr;
  QLineEdit* edtOwner_ = nullptr;
  QLineEdit* edtType_ = nullptr;
};

}  // namespace twinbane
