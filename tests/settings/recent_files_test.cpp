/*
 * Tests the recently used files in three places: the program's own list of up to nine paths, the
 * desktop's recently-used.xbel and the state of the menu. PushRecentFile reorders the program's
 * list and also records the file for the desktop, while AddToRecentDocuments does only the latter.
 * The helpers read both results back as plain lists. Entries are numbered from 1, and the count,
 * not the content of a slot, decides what is in use.
 */
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "settings/recent_files.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

QStringList Entries(const TRecentFiles& r) {
  QStringList out;
  for (int k = 1; k <= r.count; ++k) out.append(r[k]);
  return out;
}

TEST(RecentFiles, PushKeepsTheNewestFirstWithoutDuplicates) {
  // Needed although the test never reads it: each push also writes the desktop's list, which must
  // land in a throwaway home.
  TempHome home;
  // Spaces around a pushed path are trimmed. In the last case /9 falls out first to make room,
  // then the old /3 goes as a duplicate, which leaves eight entries.
  const struct {
    QStringList before;
    QString pushed;
    QStringList after;
  } cases[] = {
      {{}, QStringLiteral("/a.twl"), {"/a.twl"}},
      {{"/a.twl"}, QStringLiteral("  /b.twl "), {"/b.twl", "/a.twl"}},
      // Paths compare exactly: these are two different files here.
      {{"/C/A.twl"}, QStringLiteral("/C/a.twl"), {"/C/a.twl", "/C/A.twl"}},
      {{"/x.twl", "/y.twl", "/z.twl"}, QStringLiteral("/z.twl"), {"/z.twl", "/x.twl", "/y.twl"}},
      // A new file pushes the oldest of nine out.
      {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"},
       QStringLiteral("/new"),
       {"/new", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
      // The third of nine again: to the top, and the count was limited before the
      // duplicate went, so eight remain.
      {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"},
       QStringLiteral("/3"),
       {"/3", "/1", "/2", "/4", "/5", "/6", "/7", "/8"}},
  };
  for (const auto& c : cases) {
    TRecentFiles r;
    r.count = c.before.size();
    // The list counts from 1, the QStringList from 0.
    for (int k = 1; k <= r.count; ++k) r[k] = c.before[k - 1];
    PushRecentFile(r, c.pushed);
    EXPECT_EQ(Entries(r), c.after) << c.pushed.toStdString();
  }
}

// One bookmark element of the file. The count is kept as the attribute's text and stays empty when
// our application is not among those listed.
struct TBookmark {
  QString href;
  QStringList applications;
  QString count;  // our application's
};

std::vector<TBookmark> Bookmarks(const QByteArray& xbel) {
  std::vector<TBookmark> out;
  QXmlStreamReader r(xbel);
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    // name() is the local name without its prefix, so "application" below matches the element
    // written as bookmark:application.
    if (r.name() == QLatin1String("bookmark")) {
      out.push_back({r.attributes().value(QStringLiteral("href")).toString(), {}, {}});
    } else if (r.name() == QLatin1String("application") && !out.empty()) {
      const QString name = r.attributes().value(QStringLiteral("name")).toString();
      // Belongs to the bookmark opened last. The empty() test above keeps back() valid if an
      // application element comes before any bookmark.
      out.back().applications.append(name);
      if (name == QLatin1String("Twinbane")) {
        out.back().count = r.attributes().value(QStringLiteral("count")).toString();
      }
    }
  }
  // The loop also ends at a parse error, so this tells a complete file from a broken one.
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return out;
}

TEST(RecentFiles, DesktopRecentListKeepsOtherApplications) {
  TempHome home;
  const QString xbel = home.DataHome() + QStringLiteral("/recently-used.xbel");
  const QByteArray others =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\"\n"
      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <bookmark href=\"file:///home/u/notes.txt\" added=\"2020-01-01T00:00:00Z\" "
      "modified=\"2020-01-01T00:00:00Z\" visited=\"2020-01-01T00:00:00Z\">\n"
      "    <info><metadata owner=\"http://freedesktop.org\">\n"
      "      <mime:mime-type type=\"text/plain\"/>\n"
      "      <bookmark:groups><bookmark:group>gedit</bookmark:group></bookmark:groups>\n"
      "      <bookmark:applications><bookmark:application name=\"gedit\" exec=\"&apos;gedit "
      "%u&apos;\" modified=\"2020-01-01T00:00:00Z\" count=\"3\"/></bookmark:applications>\n"
      "    </metadata></info>\n"
      "  </bookmark>\n"
      "</xbel>\n";
  WriteFile(xbel, others);

  // The space and the # have to be escaped in the href, as %20 and %23. An unescaped # would start
  // a fragment and cut the file name short.
  const QString list = home.Path() + QStringLiteral("/my lists/dups #1.twl");
  TRecentFiles r;
  PushRecentFile(r, list);
  // The second push must raise our count to 2 and not add another bookmark.
  PushRecentFile(r, list);
  const QByteArray written = ReadFile(xbel);
  const auto marks = Bookmarks(written);
  // The other application's bookmark stays first and ours is appended, so the indexes below depend
  // on the order in the file.
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].href, QStringLiteral("file:///home/u/notes.txt"));
  EXPECT_EQ(marks[0].applications, QStringList{QStringLiteral("gedit")});
  EXPECT_TRUE(written.contains("<bookmark:group>gedit</bookmark:group>"));
  // The count of the other application must keep its value while ours is raised.
  EXPECT_TRUE(written.contains("count=\"3\""));
  EXPECT_EQ(marks[1].href, QStringLiteral("file://") + home.Path() +
                               QStringLiteral("/my%20lists/dups%20%231.twl"));
  EXPECT_EQ(marks[1].count, QStringLiteral("2"));
}

TEST(RecentFiles, DesktopRecentListIsCreatedAndADamagedOneLeftAlone) {
  TempHome home;
  const QString xbel = home.DataHome() + QStringLiteral("/recently-used.xbel");
  // No file exists yet, so this call has to create it and still report success.
  ASSERT_TRUE(AddToRecentDocuments(home.Path() + QStringLiteral("/a.twl")));
  const auto marks = Bookmarks(ReadFile(xbel));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].count, QStringLiteral("1"));

  // Neither element is closed, so the parser reports an error. Writing the file again from what
  // could be read might lose other applications' entries, so the call must fail and leave each
  // byte as it was.
  const QByteArray damaged = "<xbel version=\"1.0\"><bookmark href=\"file:///x\">";
  WriteFile(xbel, damaged);
  EXPECT_FALSE(AddToRecentDocuments(home.Path() + QStringLiteral("/b.twl")));
  EXPECT_EQ(ReadFile(xbel), damaged);
}

}  // namespace
}  // namespace twinbane

namespace twinbane {
namespace {

TEST(RecentFiles, MenuShowsTheEntriesAndDisablesMissingFiles) {
  TempHome home;
  const QString present = WriteFile(home.Path() + QStringLiteral("/R&D.twl"), "x");
  TRecentFiles r;
  r.count = 2;
  r[1] = present;
  r[2] = home.Path() + QStringLiteral("/gone.twl");
  // Filled in but beyond the count of 2, so it must not appear in the menu.
  r[3] = QStringLiteral("/beyond/the/count.twl");
  // Without the check the missing file stays enabled; with it the item is still visible but
  // disabled.
  for (bool check : {false, true}) {
    const TRecentMenu menu = RecentMenuState(r, check);
    EXPECT_TRUE(menu.separator_visible);
    EXPECT_TRUE(menu.items[1].visible && menu.items[1].enabled);
    // "&1" makes the digit the access key. The ampersand in the file name is doubled, or the menu
    // would take it for another access key.
    EXPECT_EQ(menu.items[1].caption, QStringLiteral("&1 ") + home.Path() + "/R&&D.twl");
    EXPECT_TRUE(menu.items[2].visible);
    EXPECT_EQ(menu.items[2].enabled, !check);
    EXPECT_FALSE(menu.items[3].visible);
  }
  // The slots keep their paths, so the menu has to go by the count alone.
  r.count = 0;  // "clean MRU"
  const TRecentMenu cleaned = RecentMenuState(r, false);
  EXPECT_FALSE(cleaned.separator_visible);
  for (int tag = 1; tag <= 9; ++tag) EXPECT_FALSE(cleaned.items[tag].visible);
}

}  // namespace
}  // namespace twinbane
