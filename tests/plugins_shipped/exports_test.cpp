// What the shipped modules show to the program: exactly the exports of the plug-in
// interface, and the answers the program reads while loading them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>

#include "plugin_library.h"

namespace twinbane::testing {
namespace {

// Each shipped module is checked twice, from outside by listing the symbols of its file with nm
// and from inside by loading it and calling its exports. A row of the table holds all that is
// expected of one module, and the test parameter is the index of that row. Both tests find the
// module by the row's folder and file.
struct TShipped {
  const char* folder;
  const char* file;
  const char* name;
  const char* comparer;
  const char* viewer;
  const char* extensions;
  // Kept in sorted order, since the names found by nm are sorted before the two lists are
  // compared.
  QStringList exports;
};

// The index is not checked, so only 0 and 1 may be passed. The table is static, so the reference
// stays valid after the call.
const TShipped& Shipped(int i) {
  static const TShipped kShipped[] = {
      {"SimilarImages",
       "similar_images.so",
       "Similar images",
       "1",
       "",
       "",
       {"GetPluginInfo", "GetTwinbaneVersion", "LoadDefaultSettings", "LoadSettings",
        "PluginCompare", "Prepare", "SaveSettings", "ShowPluginProperties", "Terminate",
        "TwinbaneHostInit", "TwinbanePlugin"}},
      {"PdfViewer",
       "pdf_viewer.so",
       "PDF",
       "",
       "1",
       "pdf",
       {"GetPluginExtensions", "GetPluginInfo", "GetTwinbaneVersion", "Resize", "StopView",
        "TwinbanePlugin", "ViewFile"}},
  };
  return kShipped[i];
}

class ShippedPluginTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedPluginTest, ShowsOnlyTheInterfaceFunctions) {
  const TShipped& plugin = Shipped(GetParam());
  TPluginLibrary library(QString::fromUtf8(plugin.folder), QString::fromUtf8(plugin.file));
  QProcess nm;
  // The dynamic symbol table is what a loader can look up; without --defined-only it would also
  // list the functions the module imports.
  nm.start(QStringLiteral("nm"),
           {QStringLiteral("-D"), QStringLiteral("--defined-only"), library.FileName()});
  // This is also false when nm cannot be started, so a missing tool fails the test here.
  ASSERT_TRUE(nm.waitForFinished(60000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  QStringList functions;
  // A line such as "0000000000001139 T Prepare" gives three fields; the empty piece after the last
  // newline gives one and is dropped. W stands for weak functions, which can be looked up too.
  for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Functions only: the linker's own markers of the data segment are no exports.
    if (fields.size() == 3 && (fields[1] == "T" || fields[1] == "W")) {
      functions << QString::fromLatin1(fields[2]);
    }
  }
  functions.sort();
  EXPECT_EQ(functions, plugin.exports);
}

TEST_P(ShippedPluginTest, AnswersWhatTheProgramAsksWhileLoading) {
  const TShipped& plugin = Shipped(GetParam());
  TPluginLibrary library(QString::fromUtf8(plugin.folder), QString::fromUtf8(plugin.file));
  ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
  auto accept = library.Get<TwinbanePluginFunc>("TwinbanePlugin");
  auto version = library.Get<TwinbaneGetTwinbaneVersionFunc>("GetTwinbaneVersion");
  auto info = library.Get<TwinbaneGetPluginInfoFunc>("GetPluginInfo");
  // Ends the test on any failure recorded so far, before the pointers are called.
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(accept());
  EXPECT_STREQ(version(), TWINBANE_PLUGIN_INTERFACE_VERSION);
  EXPECT_STREQ(info("name"), plugin.name);
  EXPECT_STREQ(info("comparer"), plugin.comparer);
  EXPECT_STREQ(info("viewer"), plugin.viewer);
  EXPECT_STREQ(info("tbc"), "1");
  // These texts are free to differ between modules, so they only have to be there.
  for (const char* key : {"author", "version", "description"}) {
    EXPECT_STRNE(info(key), "") << key;
  }
  EXPECT_STREQ(info("no such key"), "");
  // Keys are matched with their case: "name" has an answer, "Name" counts as unknown.
  EXPECT_STREQ(info("Name"), "");
  // A module without extensions has no GetPluginExtensions among its expected exports, so it is
  // not looked up there.
  if (*plugin.extensions != '\0') {
    auto extensions = library.Get<TwinbaneGetPluginExtensionsFunc>("GetPluginExtensions");
    ASSERT_NE(extensions, nullptr);
    EXPECT_STREQ(extensions(), plugin.extensions);
  }
}

// A new row in the table is tested only once its index is added here. The folder becomes part of
// the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPluginTest, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(Shipped(info.param).folder); });

}  // namespace
}  // namespace twinbane::testing
