// A settings file written by "save settings" compared byte for byte with an
// expected file written out by hand: every subkey and value in its fixed order,
// with its registry type, in the registry editor's REGEDIT4 form.

#include <gtest/gtest.h>

#include "i18n/string_table.h"
#include "platform/registry_store.h"
#include "settings/plain_settings.h"
#include "settings/settings_store.h"
#include "support/golden_file.h"
#include "support/scripted_message_box.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using S = TSetting;
using testing::ReadFile;
using testing::ReadGoldenFile;
using testing::SameBytes;

TEST(SettingsGoldenTest, SavedSettingsFileMatchesTheExpectedBytes) {
  testing::TempHome home;
  testing::ScriptedMessageBox boxes;
  Strings().Reset();
  ReloadRegistry();

  // The program defaults with a few changes that show each kind of value: a check
  // list entry, a float, a byte edit typed with a separator, a text holding quotes,
  // a backslash and a non-ASCII letter, and a recent file.
  TPlainSettings settings;
  settings.drive_known = [](const QString&) { return true; };
  ApplyProgramDefaults(settings);
  settings.List(TCheckList::Drives) = {{QStringLiteral("/"), true}};
  settings.Bool(S::SameContent) = true;
  settings.Float(S::Match) = 97.5;
  settings.Bool(S::DifferChecked) = true;
  settings.Str(S::DifferBytes) = QStringLiteral("4,096");
  settings.Str(S::CopyToFolderDir) = QStringLiteral("/home/ü/\"q\"\\dir");
  settings.recent.count = 1;
  settings.recent[1] = QStringLiteral("/lists/a.twl");

  const QString file = home.Path() + QStringLiteral("/settings.tws");
  ShowFailures(boxes, SaveAllSettings(Registry(), settings, file, false));
  ASSERT_TRUE(boxes.Calls().empty());
  const QByteArray expected = ReadGoldenFile(QStringLiteral("settings.tws"));
  EXPECT_TRUE(SameBytes(expected, ReadFile(file)));

  ReloadRegistry();
  Strings().Reset();
}

}  // namespace
}  // namespace twinbane
