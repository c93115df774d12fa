#pragma once

#include <QString>
#include <QStringList>

namespace twinbane {

// The characters already taken as access keys on one menu level, in lower case. A new
// set holds a blank and "-", so that blanks and dashes never become access keys.
class TAccessKeySet {
 public:
  TAccessKeySet();

  bool Contains(QChar c) const;
  void Add(QChar c);
  // Takes the access key a caption already carries ("&x"; "&&" is a plain "&").
  void Reserve(const QString& caption);

 private:
  QString used_;
};

// Gives a caption its access key on this menu level: the first character of the
// caption that is not yet used on the level (compared in lower case) is marked with
// "&" and taken. A caption that already holds "&", or whose trimmed form begins with
// "::" (a heading of a pop-up menu), is returned as it stands and takes nothing; so
// is a caption of which every character is taken.
QString AssignAccessKey(const QString& caption, TAccessKeySet& used);

// The captions of one menu level, in order, each with its access key. The keys that
// captions already carry are taken first, so that a level whose items kept their keys
// from an earlier language (items the language does not re-caption) gets no key twice.
QStringList AssignAccessKeys(const QStringList& captions);

}  // namespace twinbane
