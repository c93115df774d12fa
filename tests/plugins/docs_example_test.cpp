// The example plug-in of docs/plugins.md: the page shows the file that is built, and
// the built library works as the page says.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/registry_store.h"
#include "plugins/plugin_layout.h"
#include "plugins/plugins.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

// The match is byte for byte, including the line break before the closing fence, so any edit to
// the source must be copied to the page.
TEST(DocsExampleTest, ThePageShowsTheBuiltSource) {
  const QByteArray source = testing::ReadFile(
      QStringLiteral(TWINBANE_SOURCE_ROOT "/docs/plugin_example/same_extension.cpp"));
  const QByteArray page =
      testing::ReadFile(QStringLiteral(TWINBANE_SOURCE_ROOT "/docs/plugins.md"));
  ASSERT_FALSE(source.isEmpty());
  EXPECT_TRUE(page.contains("```cpp\n" + source + "```")) << "docs/plugins.md shows an old copy";
}

TEST(DocsExampleTest, TheExampleLoadsComparesAndKeepsItsSetting) {
  testing::TempHome home;
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("Plugins"));
  testing::InstallPlugin(folder + QStringLiteral("/SameExtension"),
                         QStringLiteral("same_extension"));
  TRegistryStore store;
  TPlugins plugins;
  plugins.Load({folder}, store);
  ASSERT_EQ(plugins.Count(), 1);
  EXPECT_EQ(plugins.At(0).Name, QStringLiteral("Same extension"));
  EXPECT_TRUE(plugins.ComparersPresent());
  // Fetched once and used in both rounds below, so changed settings must reach the comparer that
  // is already active.
  const std::vector<TComparer*> active =
      plugins.ActiveComparers(true, {QStringLiteral("Same extension")});
  ASSERT_EQ(active.size(), 1u);
  // The first row is the one that the setting decides: TXT and txt match only while case is
  // ignored. In the third, the dot in the folder name x.d must not count as the start of an
  // extension.
  const struct {
    const char* a;
    const char* b;
    bool insensitive;
    bool sensitive;
  } cases[] = {
      {"/x/a.TXT", "/y/b.txt", true, false},
      {"/x/a.txt", "/y/b.txt", true, true},
      {"/x.d/a", "/y/b", true, true},  // neither has an extension
      {"/x/a.txt", "/y/b.pdf", false, false},
  };
  const QString key = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Plugins");
  for (bool sensitive : {false, true}) {
    store.SetDword(key + QStringLiteral("\\Same extension"), QStringLiteral("CaseSensitive"),
                   sensitive ? 1 : 0);
    // Defaults come first, so that the stored value has the last word.
    plugins.LoadDefaultSettingsAll();
    plugins.LoadSettingsAll(key);
    for (const auto& c : cases) {
      EXPECT_EQ(active[0]->PluginCompare(c.a, c.b), sensitive ? c.sensitive : c.insensitive)
          << c.a << " " << c.b << " sensitive " << sensitive;
    }
  }
  // The last round left the setting at 1. Saving under a different key shows that the value comes
  // from the plug-in, not from the entry this test wrote.
  plugins.SaveSettingsAll(QStringLiteral("Elsewhere"));
  EXPECT_EQ(
      store.Value(QStringLiteral("Elsewhere\\Same extension"), QStringLiteral("CaseSensitive"))
          ->dword,
      1);
}

}  // namespace
}  // namespace twinbane
