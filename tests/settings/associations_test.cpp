/*
 * Runs the association code against a temporary home and reads back the three files it leaves
 * there: the MIME package, the desktop entry and mimeapps.list. The fixture gives the paths of
 * these files and fills the two menu texts that end up in the desktop entry. The helpers turn the
 * written files into maps and lines, so the tests compare content rather than whole files. The
 * last test needs no files and checks only how a program path is quoted.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <tuple>

#include <sys/stat.h>

#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "settings/associations.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

// type -> its glob patterns, from a MIME package file.
std::map<QString, QStringList> PackageGlobs(const QByteArray& xml) {
  std::map<QString, QStringList> out;
  QString type;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == QLatin1String("mime-type")) {
      type = r.attributes().value(QStringLiteral("type")).toString();
      // Naming the key is enough to create it, so a type without a glob still counts in the size
      // of the map.
      out[type];
    } else if (r.name() == QLatin1String("glob")) {
      // A glob belongs to the mime-type element opened last, so type must keep its value between
      // tokens.
      out[type].append(r.attributes().value(QStringLiteral("pattern")).toString());
    }
  }
  // atEnd() also becomes true at a parse error, so without this check a truncated package would
  // pass for a short one.
  EXPECT_FALSE(r.hasError());
  return out;
}

// The split removes the newline, so expected lines are written without one. Only the start of a
// line is compared: "Exec=" would not find "TryExec=".
QStringList LinesStartingWith(const QByteArray& text, const char* prefix) {
  QStringList out;
  for (const QByteArray& line : text.split('\n')) {
    if (line.startsWith(prefix)) out.append(QString::fromUtf8(line));
  }
  return out;
}

class Associations : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string table outlives the fixture object, so it is emptied before and after each test.
    Strings().Reset();
    Strings().Slot(1, tid::kLoadIntoProgram) = QStringLiteral("Load settings");
    Strings().Slot(1, tid::kOpenWithProgram) = QStringLiteral("Open list");
  }
  void TearDown() override { Strings().Reset(); }

  QString Package() const {
    return home_.DataHome() + QStringLiteral("/mime/packages/twinbane.xml");
  }
  QString Desktop() const {
    return home_.DataHome() + QStringLiteral("/applications/twinbane.desktop");
  }
  QString MimeApps() const { return home_.ConfigHome() + QStringLiteral("/mimeapps.list"); }

  TempHome home_;
};

TEST_F(Associations, BothTypesGoToTheUsersDesktopFiles) {
  // Seeds three things to tell apart afterwards: a foreign default that must stay, a default for
  // our own list type that must be replaced, and a later group that must survive.
  WriteFile(MimeApps(),
            "[Default Applications]\n"
            "text/plain=gedit.desktop;\n"
            "application/x-twinbane-list=other.desktop;\n"
            "\n[Added Associations]\nimage/png=eog.desktop;\n");
  RestoreAssociations(true, true);

  const auto globs = PackageGlobs(ReadFile(Package()));
  // An ASSERT, because at() throws for a missing key.
  ASSERT_EQ(globs.size(), 2u);
  EXPECT_EQ(globs.at(QStringLiteral("application/x-twinbane-list")), QStringList{"*.twl"});
  EXPECT_EQ(globs.at(QStringLiteral("application/x-twinbane-settings")), QStringList{"*.tws"});
  EXPECT_TRUE(ReadFile(Package()).contains("<comment>Twinbane File List</comment>"));
  EXPECT_TRUE(ReadFile(Package()).contains("<comment>Twinbane Settings</comment>"));

  const QByteArray desktop = ReadFile(Desktop());
  EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
  EXPECT_EQ(LinesStartingWith(desktop, "MimeType="),
            QStringList{"MimeType=application/x-twinbane-list;application/x-twinbane-settings;"});
  // Built with the function under test elsewhere, so this checks only that the line is used, not
  // how it quotes.
  const QString exec = QStringLiteral("Exec=") + DesktopExecLine(ProgramExecutable());
  EXPECT_EQ(LinesStartingWith(desktop, "Exec=").size(), 3);
  EXPECT_EQ(LinesStartingWith(desktop, "Exec=").first(), exec);
  // The field code stands outside the closing quote, as the desktop entry format wants it.
  EXPECT_TRUE(exec.endsWith(QStringLiteral("\" %f")));
  EXPECT_TRUE(desktop.contains("Name=Open list\n"));
  EXPECT_TRUE(desktop.contains("Name=Load settings\n"));

  const QByteArray apps = ReadFile(MimeApps());
  EXPECT_TRUE(apps.contains("text/plain=gedit.desktop;\n"));
  EXPECT_TRUE(apps.contains("image/png=eog.desktop;\n"));
  EXPECT_EQ(LinesStartingWith(apps, "application/x-twinbane-list="),
            QStringList{"application/x-twinbane-list=twinbane.desktop;"});
  EXPECT_EQ(LinesStartingWith(apps, "application/x-twinbane-settings="),
            QStringList{"application/x-twinbane-settings=twinbane.desktop;"});
  // Both defaults are in the default group, before the next group.
  EXPECT_LT(apps.indexOf("application/x-twinbane-settings="), apps.indexOf("[Added Associations]"));

  // At the next start nothing has changed, so nothing is rewritten.
  const auto inode = [](const QString& path) {
    // A file written anew and renamed into place gets another inode, so the numbers show a
    // replacement even when the bytes are equal. The struct starts zeroed, so a failed stat gives
    // 0 and not garbage.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
  };
  const auto before = std::make_tuple(inode(Package()), inode(Desktop()), inode(MimeApps()));
  RestoreAssociations(true, true);
  EXPECT_EQ(std::make_tuple(inode(Package()), inode(Desktop()), inode(MimeApps())), before);

  // With the desktop's tools installed, the user's MIME database knows the types.
  if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
    // Without the tool on the PATH this part is skipped and the test still passes.
    EXPECT_TRUE(QFileInfo::exists(home_.DataHome() +
                                  QStringLiteral("/mime/application/x-twinbane-list.xml")));
  }
}

TEST_F(Associations, OneTypeAtATimeKeepsTheOtherAndNeverDuplicates) {
  // A false flag adds nothing for its type but does not remove it either: one type after this
  // call, two after the next.
  RestoreAssociations(false, true);
  EXPECT_EQ(PackageGlobs(ReadFile(Package())).size(), 1u);
  RestoreAssociations(true, false);
  // The same call again, so that the counts of 1 below would catch a second line.
  RestoreAssociations(true, false);
  const auto globs = PackageGlobs(ReadFile(Package()));
  EXPECT_EQ(globs.size(), 2u);
  EXPECT_EQ(globs.at(QStringLiteral("application/x-twinbane-list")), QStringList{"*.twl"});
  const QByteArray desktop = ReadFile(Desktop());
  EXPECT_EQ(LinesStartingWith(desktop, "MimeType=").size(), 1);
  EXPECT_TRUE(LinesStartingWith(desktop, "MimeType=")
                  .first()
                  .contains(QStringLiteral("application/x-twinbane-settings;")));
  EXPECT_TRUE(desktop.contains("Name=Load settings\n"));
  EXPECT_EQ(desktop.count("Name=Open list\n"), 1);
  EXPECT_EQ(ReadFile(MimeApps()).count("application/x-twinbane-list="), 1);
  // An extension associated again under a new description replaces the old one.
  ASSERT_TRUE(SetFileAssociation(QStringLiteral(".TWL"), QStringLiteral("Lists"), 1,
                                 QStringLiteral("Open"), QStringLiteral("Open")));
  // The upper-case ".TWL" has to find the type stored as *.twl; otherwise there would be three
  // types here.
  EXPECT_EQ(PackageGlobs(ReadFile(Package())).size(), 2u);
  EXPECT_TRUE(ReadFile(Package()).contains("<comment>Lists</comment>"));
  EXPECT_FALSE(ReadFile(Package()).contains("<comment>Twinbane File List</comment>"));
}

TEST_F(Associations, ProgramPathIsQuotedForTheDesktopEntry) {
  // Two layers of escaping add up. Inside quotes a backslash goes before $, `, \" and the
  // backslash itself, and then the file's string rules double every backslash. So $ becomes \\\\$
  // in C++ source, which is two backslashes and $ in the file, and one backslash in the path
  // becomes four. A percent sign is doubled because a single one starts a field code. A path with
  // a newline gives an empty line.
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/usr/bin/twinbane", "\"/usr/bin/twinbane\" %f"},
      {"/opt/My Apps/twinbane", "\"/opt/My Apps/twinbane\" %f"},
      {"/opt/$HOME/`x`/\"q\"/twinbane", "\"/opt/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"/twinbane\" %f"},
      {"/opt/back\\slash/100%/tb", "\"/opt/back\\\\\\\\slash/100%%/tb\" %f"},
      {"/opt/new\nline/tb", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopExecLine(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec))
        << c.program;
  }
}

}  // namespace
}  // namespace twinbane
