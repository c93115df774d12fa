// The plug-in loader over real libraries in temporary plug-in folders: which libraries
// are accepted and in which order, the entry points a library lacks, the comparers of a
// scan, the calls to every plug-in and the failures of a plug-in that throws.
#include <gtest/gtest.h>
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/scan_thread.h"
#include "gui/window_test_support.h"
#include "platform/registry_store.h"
#include "plugins/plugin_layout.h"
#include "plugins/plugins.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::CallsNamed;
using testing::InstallPlugin;
using testing::PluginCalls;
using testing::TempHome;

QStringList Names(const TPlugins& plugins) {
  QStringList names;
  for (int i = 0; i < plugins.Count(); ++i) names.append(plugins.At(i).Name);
  return names;
}

class LoaderTest : public ::testing::Test {
 protected:
  QString Folder(const QString& relative) const { return dir_.filePath(relative); }

  TempHome home_;
  QTemporaryDir dir_;
  TRegistryStore store_;
};

// Subfolders in name order, each one's libraries in name order; the program's folder
// before the user's; nothing lying in "Plugins" itself or deeper than a subfolder; an
// empty subfolder, a file that is no library, a library without the entry, one that
// refuses, one that throws there and ones written for an older interface are skipped.
TEST_F(LoaderTest, AcceptsTheLibrariesOfSubfoldersInNameOrder) {
  const QString program = Folder(QStringLiteral("program/Plugins"));
  const QString user = Folder(QStringLiteral("user/Plugins"));
  InstallPlugin(program, QStringLiteral("tp_label_viewer"), QStringLiteral("loose.so"));
  QDir().mkpath(program + QStringLiteral("/A_empty"));
  InstallPlugin(program + QStringLiteral("/B_good"), QStringLiteral("tp_first_byte"));
  for (const char* target : {"tp_version_0_9", "tp_version_0_8_10", "tp_no_version", "tp_no_entry",
                             "tp_refuses", "tp_throws_on_entry", "tp_no_properties"}) {
    InstallPlugin(program + QStringLiteral("/C_mixed"), QString::fromLatin1(target));
  }
  testing::WriteFile(program + QStringLiteral("/C_mixed/broken.so"), "not a library");
  testing::WriteFile(program + QStringLiteral("/C_mixed/readme.txt"), "text");
  InstallPlugin(program + QStringLiteral("/D_deep/inner"), QStringLiteral("tp_both"));
  InstallPlugin(user + QStringLiteral("/A_user"), QStringLiteral("tp_label_viewer"));

  TPlugins plugins;
  plugins.Load({program, user}, store_);

  // C_mixed in name order: tp_no_entry, tp_no_properties, tp_no_version, tp_refuses,
  // tp_throws_on_entry, tp_version_0_8_10, tp_version_0_9.
  EXPECT_EQ(Names(plugins),
            (QStringList{QStringLiteral("First byte"), QStringLiteral("No properties"),
                         QStringLiteral("Version 0.9"), QStringLiteral("Label viewer")}));
  ASSERT_EQ(plugins.Count(), 4);
  EXPECT_EQ(plugins.At(0).FileName, program + QStringLiteral("/B_good/tp_first_byte.so"));
  EXPECT_EQ(plugins.At(3).FileName, user + QStringLiteral("/A_user/tp_label_viewer.so"));
  EXPECT_NE(plugins.At(0).ShowPluginProperties, nullptr);
  EXPECT_EQ(plugins.At(1).ShowPluginProperties, nullptr);
  EXPECT_TRUE(plugins.ComparersPresent());
  EXPECT_TRUE(plugins.ViewerPluginsPresent());
}

// The interface version is compared byte-wise with "0.8.2".
TEST_F(LoaderTest, RefusesOlderInterfaceVersionsByteWise) {
  const struct {
    const char* target;
    bool accepted;
  } cases[] = {
      {"tp_first_byte", true},       // "0.8.2"
      {"tp_version_0_9", true},      // "0.9"
      {"tp_version_0_8_10", false},  // "0.8.10": "1" sorts before "2"
      {"tp_no_version", false},      // no GetTwinbaneVersion: an empty answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const QString folder = Folder(QStringLiteral("v/%1/Plugins").arg(QLatin1String(c.target)));
    InstallPlugin(folder + QStringLiteral("/Only"), QString::fromLatin1(c.target));
    TPlugins plugins;
    plugins.Load({folder}, store_);
    EXPECT_EQ(plugins.Count(), c.accepted ? 1 : 0);
  }
}

// Which kinds the accepted plug-ins bring decides what the window offers.
TEST_F(LoaderTest, KindsPresent) {
  const struct {
    const char* target;
    bool comparers;
    bool viewers;
  } cases[] = {
      {nullptr, false, false},
      {"tp_first_byte", true, false},
      {"tp_label_viewer", false, true},
      {"tp_both", true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target != nullptr ? c.target : "none");
    const QString folder = Folder(QStringLiteral("k%1/Plugins").arg(n++));
    QDir().mkpath(folder);
    if (c.target != nullptr)
      InstallPlugin(folder + QStringLiteral("/X"), QString::fromLatin1(c.target));
    TPlugins plugins;
    plugins.Load({folder}, store_);
    EXPECT_EQ(plugins.ComparersPresent(), c.comparers);
    EXPECT_EQ(plugins.ViewerPluginsPresent(), c.viewers);
  }
}

// A library without most exports still answers every call through the program's own
// routines; a viewer asked to compare says "no".
TEST_F(LoaderTest, MissingExportsAnswerNothing) {
  const QString folder = Folder(QStringLiteral("m/Plugins"));
  InstallPlugin(folder + QStringLiteral("/V"), QStringLiteral("tp_label_viewer"));
  InstallPlugin(folder + QStringLiteral("/W"), QStringLiteral("tp_first_byte"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  ASSERT_EQ(plugins.Count(), 2);
  const TPlugin& viewer = plugins.At(0);
  const TPlugin& comparer = plugins.At(1);
  testing::WriteFile(Folder(QStringLiteral("a.txt")), "same");
  const QByteArray a = Folder(QStringLiteral("a.txt")).toUtf8();
  EXPECT_FALSE(viewer.PluginCompare(a.constData(), a.constData()));
  EXPECT_TRUE(comparer.PluginCompare(a.constData(), a.constData()));
  EXPECT_EQ(PluginExtensions(comparer), QString());
  EXPECT_EQ(PluginExtensions(viewer), QStringLiteral("txt lbl"));
  EXPECT_FALSE(PluginViewFile(comparer, nullptr, Folder(QStringLiteral("a.txt"))));
  PluginResize(comparer);
  PluginStopView(comparer);
  EXPECT_EQ(PluginInfo(comparer, "no such key"), QString());
  EXPECT_EQ(PluginInfo(comparer, "tbc"), QStringLiteral("1"));
}

TEST_F(LoaderTest, KindsText) {
  LoadEnglishTexts(home_.Path());
  const QString folder = Folder(QStringLiteral("t/Plugins"));
  InstallPlugin(folder + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(folder + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  InstallPlugin(folder + QStringLiteral("/C"), QStringLiteral("tp_both"));
  InstallPlugin(folder + QStringLiteral("/D"), QStringLiteral("tp_twin_first"));
  InstallPlugin(folder + QStringLiteral("/E"), QStringLiteral("tp_twin_second"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"First byte", "Comparer"},
      {"Label viewer", "Viewer"},
      {"Both kinds", "Comparer, Viewer"},
      {"Twin", "Comparer"},  // the first of the name: the second is a viewer too
      {"Nobody", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plugins.KindsText(QString::fromUtf8(c.name)), QString::fromUtf8(c.text)) << c.name;
  }
}

// The comparers of a scan: enabled names in order, each once, only the first plug-in of
// a name, any kind of plug-in, exact names only.
TEST_F(LoaderTest, ActiveComparers) {
  const QString folder = Folder(QStringLiteral("a/Plugins"));
  InstallPlugin(folder + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(folder + QStringLiteral("/B"), QStringLiteral("tp_twin_first"));
  InstallPlugin(folder + QStringLiteral("/C"), QStringLiteral("tp_twin_second"));
  InstallPlugin(folder + QStringLiteral("/D"), QStringLiteral("tp_label_viewer"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  ASSERT_EQ(plugins.Count(), 4);
  const struct {
    bool use;
    QStringList enabled;
    QStringList names;
  } cases[] = {
      {false, {QStringLiteral("First byte")}, {}},
      {true, {}, {}},
      {true,
       {QStringLiteral("First byte"), QStringLiteral("First byte")},
       {QStringLiteral("First byte")}},
      {true, {QStringLiteral("Twin")}, {QStringLiteral("Twin")}},
      {true,
       {QStringLiteral("Label viewer"), QStringLiteral("First byte")},
       {QStringLiteral("Label viewer"), QStringLiteral("First byte")}},
      {true,
       {QStringLiteral("first byte"), QStringLiteral(" First byte"), QStringLiteral("Nobody")},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enabled.join(QLatin1Char('|')).toStdString());
    const std::vector<TComparer*> active = plugins.ActiveComparers(c.use, c.enabled);
    QStringList names;
    for (TComparer* comparer : active) names.append(comparer->Name());
    EXPECT_EQ(names, c.names);
  }
  // "Twin" reaches the first one loaded: it is no viewer and compares by first bytes.
  const std::vector<TComparer*> twin = plugins.ActiveComparers(true, {QStringLiteral("Twin")});
  ASSERT_EQ(twin.size(), 1u);
  testing::WriteFile(Folder(QStringLiteral("x1")), "x1");
  testing::WriteFile(Folder(QStringLiteral("x2")), "x2");
  EXPECT_TRUE(twin[0]->PluginCompare(Folder(QStringLiteral("x1")).toStdString(),
                                     Folder(QStringLiteral("x2")).toStdString()));
  const QString twin_folder = folder + QStringLiteral("/B");
  EXPECT_EQ(CallsNamed(PluginCalls(twin_folder), QStringLiteral("PluginCompare")).size(), 1);
  EXPECT_TRUE(
      CallsNamed(PluginCalls(folder + QStringLiteral("/C")), QStringLiteral("PluginCompare"))
          .isEmpty());
}

// Settings calls reach every plug-in with the key path it is given; the plug-in keeps
// its values in the store through the host table.
TEST_F(LoaderTest, SettingsRoundTripThroughTheHostTable) {
  const QString folder = Folder(QStringLiteral("s/Plugins"));
  InstallPlugin(folder + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(folder + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  ASSERT_EQ(plugins.Count(), 2);
  const QString live = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Plugins");
  const QString other = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Temp\\Plugins");
  const QString mine = live + QStringLiteral("\\First byte");
  store_.SetDword(mine, QStringLiteral("Threshold"), 42);
  store_.SetString(mine, QStringLiteral("Label"), QStringLiteral("Größe ✓"));
  store_.SetBinary(mine, QStringLiteral("Blob"), QByteArray("\x00\xff\x10", 3));

  plugins.LoadDefaultSettingsAll();
  plugins.LoadSettingsAll(live);
  plugins.SaveSettingsAll(other);
  const QString copied = other + QStringLiteral("\\First byte");
  EXPECT_EQ(store_.Value(copied, QStringLiteral("Threshold"))->dword, 42);
  EXPECT_EQ(store_.Value(copied, QStringLiteral("Label"))->text, QStringLiteral("Größe ✓"));
  EXPECT_EQ(store_.Value(copied, QStringLiteral("Blob"))->data, QByteArray("\x00\xff\x10", 3));
  // The viewer had nothing stored: it saves its defaults.
  EXPECT_EQ(
      store_.Value(other + QStringLiteral("\\Label viewer"), QStringLiteral("Threshold"))->dword,
      7);

  plugins.LoadDefaultSettingsAll();
  plugins.SaveSettingsAll(other);
  EXPECT_EQ(store_.Value(copied, QStringLiteral("Threshold"))->dword, 7);
  EXPECT_EQ(store_.Value(copied, QStringLiteral("Label"))->text, QStringLiteral("default"));

  const QStringList calls = PluginCalls(folder + QStringLiteral("/A"));
  EXPECT_EQ(
      calls,
      (QStringList{QStringLiteral("HostInit [main]"), QStringLiteral("LoadDefaultSettings [main]"),
                   QStringLiteral("LoadSettings ") + live + QStringLiteral(" [main]"),
                   QStringLiteral("SaveSettings ") + other + QStringLiteral(" [main]"),
                   QStringLiteral("LoadDefaultSettings [main]"),
                   QStringLiteral("SaveSettings ") + other + QStringLiteral(" [main]")}));
}

// The host table itself: sizes, truncation, types, deletion, and no other thread.
TEST_F(LoaderTest, HostTable) {
  const TwinbaneHostApi* host = PluginHostApi(store_);
  ASSERT_EQ(host->struct_size, sizeof(TwinbaneHostApi));
  const char* key = "Software\\Test\\Plug";
  ASSERT_TRUE(host->WriteString(key, "Text", "abcdef"));
  ASSERT_TRUE(host->WriteInteger(key, "Number", -5));
  ASSERT_TRUE(host->WriteBinary(key, "Bytes", "\x01\x02\x03", 3));
  char buffer[8];
  const struct {
    int32_t capacity;
    int32_t result;
    const char* copied;
  } strings[] = {{0, 6, nullptr}, {1, 6, ""}, {4, 6, "abc"}, {7, 6, "abcdef"}, {8, 6, "abcdef"}};
  for (const auto& c : strings) {
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(host->ReadString(key, "Text", buffer, c.capacity), c.result) << c.capacity;
    if (c.copied != nullptr) {
      EXPECT_STREQ(buffer, c.copied) << c.capacity;
    } else {
      EXPECT_EQ(buffer[0], 'x');
    }
  }
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  EXPECT_EQ(host->ReadBinary(key, "Bytes", buffer, 2), 3);
  EXPECT_EQ(QByteArray(buffer, 3), QByteArray("\x01\x02x", 3));
  int32_t number = 0;
  EXPECT_TRUE(host->ReadInteger(key, "Number", &number));
  EXPECT_EQ(number, -5);
  // Another type or a missing value: nothing.
  EXPECT_FALSE(host->ReadInteger(key, "Text", &number));
  EXPECT_EQ(host->ReadString(key, "Number", buffer, 8), -1);
  EXPECT_EQ(host->ReadBinary(key, "Missing", buffer, 8), -1);
  EXPECT_EQ(number, -5);
  EXPECT_TRUE(host->DeleteValue(key, "Number"));
  EXPECT_FALSE(host->DeleteValue(key, "Number"));
  EXPECT_FALSE(store_.ValueExists(QString::fromLatin1(key), QStringLiteral("Number")));
  // The store belongs to the main thread.
  bool wrote = true;
  int32_t read = 0;
  std::thread other([&] {
    wrote = host->WriteInteger(key, "FromThread", 1);
    read = host->ReadString(key, "Text", nullptr, 0);
  });
  other.join();
  EXPECT_FALSE(wrote);
  EXPECT_EQ(read, -1);
  EXPECT_FALSE(store_.ValueExists(QString::fromLatin1(key), QStringLiteral("FromThread")));
}

// Every plug-in's Prepare, Terminate and settings calls, and a plug-in that throws from
// its viewer calls, which the program contains.
TEST_F(LoaderTest, CallsReachEveryPluginAndFailuresAreContained) {
  const QString folder = Folder(QStringLiteral("c/Plugins"));
  InstallPlugin(folder + QStringLiteral("/A"), QStringLiteral("tp_thrower"));
  InstallPlugin(folder + QStringLiteral("/B"), QStringLiteral("tp_label_viewer"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  ASSERT_EQ(plugins.Count(), 2);
  plugins.PrepareAll();
  plugins.TerminateAll();
  PluginResize(plugins.At(0));
  PluginStopView(plugins.At(0));
  for (const char* sub : {"/A", "/B"}) {
    const QStringList calls = PluginCalls(folder + QLatin1String(sub));
    EXPECT_TRUE(calls.contains(QStringLiteral("Prepare [main]"))) << sub;
    EXPECT_TRUE(calls.contains(QStringLiteral("Terminate [main]"))) << sub;
  }
  const QStringList thrower = PluginCalls(folder + QStringLiteral("/A"));
  EXPECT_TRUE(thrower.contains(QStringLiteral("Resize [main]")));
  EXPECT_TRUE(thrower.contains(QStringLiteral("StopView [main]")));
}

// A comparer that really splits the groups of a scan on the scanning thread: files of one
// size are duplicates by the plug-in when their first bytes are equal. Prepare comes
// before the scan, the comparisons on the scanning thread, where the host table refuses.
TEST_F(LoaderTest, ComparerSplitsTheGroupsOfARealScan) {
  const QString folder = Folder(QStringLiteral("r/Plugins"));
  InstallPlugin(folder + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  const QString files = Folder(QStringLiteral("files"));
  for (const auto& [name, bytes] :
       std::vector<std::pair<const char*, const char*>>{{"a1", "a-one"},
                                                        {"b1", "b-one"},
                                                        {"a2", "a-two"},
                                                        {"b2", "b-two"},
                                                        {"c1", "c-one"},
                                                        {"a3", "a-333"},
                                                        {"long", "different size"}}) {
    testing::WriteFile(files + QLatin1Char('/') + QLatin1String(name), bytes);
  }
  TEngineState state;
  state.ScanSettings = testing::BareSettings({files.toStdString()});
  state.ScanSettings.SameSize = true;
  state.ScanSettings.ActiveComparers =
      plugins.ActiveComparers(true, {QStringLiteral("First byte")});
  plugins.PrepareAll();
  TSilentReporter reporter;
  TFindSimilarThread thread(state, reporter);
  thread.Start();
  ASSERT_TRUE(testing::WaitUntil([&] { return thread.Finished(); }));
  thread.Wait();

  auto groups = testing::Groups(state);
  for (auto& group : groups) std::sort(group.begin(), group.end());
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"a1", "a2", "a3"}, {"b1", "b2"}}));
  const QStringList calls = PluginCalls(folder + QStringLiteral("/A"));
  ASSERT_GE(calls.size(), 3);
  EXPECT_EQ(calls[1], QStringLiteral("Prepare [main]"));
  const QStringList compares = CallsNamed(calls, QStringLiteral("PluginCompare"));
  EXPECT_FALSE(compares.isEmpty());
  for (const QString& line : compares) {
    EXPECT_TRUE(line.endsWith(QStringLiteral(" [other]"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("host-answered"))) << line.toStdString();
  }
  EXPECT_TRUE(CallsNamed(calls, QStringLiteral("Terminate")).isEmpty());
}

// A comparer that throws fails its pass: the scan ends with the grouping failure, no
// result, and every plug-in is told to terminate, from the scanning thread.
TEST_F(LoaderTest, ThrowingComparerFailsTheScanAndTerminatesEveryPlugin) {
  LoadEnglishTexts(home_.Path());
  const QString folder = Folder(QStringLiteral("f/Plugins"));
  InstallPlugin(folder + QStringLiteral("/A"), QStringLiteral("tp_first_byte"));
  InstallPlugin(folder + QStringLiteral("/B"), QStringLiteral("tp_thrower"));
  TPlugins plugins;
  plugins.Load({folder}, store_);
  const QString files = Folder(QStringLiteral("files"));
  testing::WriteFile(files + QStringLiteral("/x1"), "same");
  testing::WriteFile(files + QStringLiteral("/x2"), "same");
  TEngineState state;
  state.ScanSettings = testing::BareSettings({files.toStdString()});
  state.ScanSettings.SameSize = true;
  state.ScanSettings.ActiveComparers =
      plugins.ActiveComparers(true, {QStringLiteral("First byte"), QStringLiteral("Thrower")});
  ASSERT_EQ(state.ScanSettings.ActiveComparers.size(), 2u);
  TSilentReporter reporter;
  TFindSimilarThread thread(state, reporter);
  thread.Start();
  ASSERT_TRUE(testing::WaitUntil([&] { return thread.Finished(); }));
  thread.Wait();

  EXPECT_EQ(QString::fromStdString(state.ScanMessage),
            QStringLiteral("An internal error occurred (group)"));
  EXPECT_TRUE(state.ScanSettings.ScanInterrupted);
  EXPECT_TRUE(testing::Groups(state).empty());
  for (const char* sub : {"/A", "/B"}) {
    EXPECT_TRUE(
        PluginCalls(folder + QLatin1String(sub)).contains(QStringLiteral("Terminate [other]")))
        << sub;
  }
}

}  // namespace
}  // namespace twinbane
