/*
 * Checks the settings store and the layers under it: the parser for .reg text, the test for
 * whether one key path lies below another, and the atomic file replacement. Most store tests write
 * a registry.reg into the configuration folder of a temporary home, open a store on it and look at
 * both the values in memory and the files left on disk. TempHome has to be created before
 * ConfigDir is asked for, so that the files land in the temporary home. A second store opened on
 * the same path shows what really reached the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/reg_file.h"
#include "platform/registry_store.h"
#include "support/temp_home.h"

namespace twinbane {
namespace {

using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

// Store paths carry no root name; the same key appears in the file under HKEY_CURRENT_USER.
const QString kKey = QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Options");

// The cases aim at what the text format has to escape or spell specially: quotes, backslashes,
// line breaks, the unnamed value and empty data. Dwords are signed in memory, so -16777211 has to
// survive as the bit pattern FF000005. Min is written as a subtraction because 2147483648 does not
// fit an int.
TEST(RegistryStore, EveryKindOfValueSurvivesTheFile) {
  TempHome home;
  const QString file = ConfigDir() + QStringLiteral("/registry.reg");
  QByteArray all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes.append(static_cast<char>(i));
  const struct {
    const char* name;
    TRegValue value;
  } cases[] = {
      {"Plain", TRegValue::Text(QStringLiteral("hello"))},
      {"Empty", TRegValue::Text(QString())},
      {"Quotes", TRegValue::Text(QStringLiteral("say \"hi\" to C:\\dir\\"))},
      {"Lines", TRegValue::Text(QStringLiteral("first\r\nsecond\tthird"))},
      {"Unicode", TRegValue::Text(QStringLiteral("Grüße – Привет – 日本"))},
      {"Bar", TRegValue::Text(QStringLiteral("*.jpg *.jpe | *.bmp"))},
      {"", TRegValue::Text(QStringLiteral("the unnamed value"))},
      {"Zero", TRegValue::Dword(0)},
      {"Negative", TRegValue::Dword(-16777211)},
      {"Max", TRegValue::Dword(2147483647)},
      {"Min", TRegValue::Dword(-2147483647 - 1)},
      {"NoBytes", TRegValue::Binary(QByteArray())},
      {"AllBytes", TRegValue::Binary(all_bytes)},
      {"Name with \"quote\" and \\", TRegValue::Dword(7)},
  };
  {
    // The inner block ends this store before the file is read again. Flush is checked inside it,
    // so the test does not lean on anything being written at destruction.
    TRegistryStore store(file);
    for (const auto& c : cases) store.SetValue(kKey, QString::fromUtf8(c.name), c.value);
    // A key without values has no value line to carry it, so its header must be written for its
    // own sake.
    store.CreateKey(QStringLiteral("Software\\ZU\\Twinbane\\Settings\\EmptyKey"));
    ASSERT_TRUE(store.Flush());
  }
  TRegistryStore again(file);
  // No damaged copy means that the parser accepted every line the writer produced.
  EXPECT_TRUE(again.DamagedCopy().isEmpty());
  EXPECT_FALSE(again.TakeDamageNotice());
  EXPECT_TRUE(again.KeyExists(QStringLiteral("Software\\ZU\\Twinbane\\Settings\\EmptyKey")));
  for (const auto& c : cases) {
    const auto v = again.Value(kKey, QString::fromUtf8(c.name));
    ASSERT_TRUE(v.has_value()) << c.name;
    EXPECT_TRUE(*v == c.value) << c.name;
  }
  // Same order as written.
  QStringList expected_names;
  for (const auto& c : cases) expected_names.append(QString::fromUtf8(c.name));
  EXPECT_EQ(again.ValueNames(kKey), expected_names);
}

// The second write differs only in case, so it must replace the value, giving 0, and leave the
// first spelling, SameSize, in place. The Ünïcode key shows that folding goes beyond ASCII.
TEST(RegistryStore, NamesCompareCaseInsensitivelyAndKeepTheirSpelling) {
  TRegistryStore store;
  store.SetDword(QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Options"),
                 QStringLiteral("SameSize"), 1);
  store.SetDword(QStringLiteral("SOFTWARE\\zu\\TWINBANE\\settings\\OPTIONS"),
                 QStringLiteral("samesize"), 0);
  store.SetString(QStringLiteral("software\\zu\\twinbane\\settings\\options\\Ünïcode"),
                  QStringLiteral("ÄÖ"), QStringLiteral("x"));
  EXPECT_EQ(store.ValueNames(kKey), QStringList{QStringLiteral("SameSize")});
  EXPECT_EQ(store.Value(kKey, QStringLiteral("SAMESIZE"))->dword, 0);
  EXPECT_EQ(store.SubkeyNames(QStringLiteral("Software\\ZU\\Twinbane\\Settings")),
            QStringList{QStringLiteral("Options")});
  EXPECT_TRUE(store.ValueExists(kKey + QStringLiteral("\\üNÏCODE"), QStringLiteral("äö")));
  // Deleting removes the whole subtree, here Settings and Options below ZU, but not the parent
  // key.
  EXPECT_TRUE(store.DeleteKey(QStringLiteral("software\\ZU")));
  EXPECT_FALSE(store.KeyExists(kKey));
  EXPECT_TRUE(store.KeyExists(QStringLiteral("Software")));
}

TEST(RegistryStore, DamagedFileKeepsWhatCanBeReadAndIsSetAside) {
  TempHome home;
  const QString file = ConfigDir() + QStringLiteral("/registry.reg");
  // Good lines stand between and after the bad ones, so reading must resume after each kind of
  // damage: a dword that is not hex, stray bytes, a broken hex list, a header without its closing
  // bracket and a string without its closing quote.
  const QByteArray damaged =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Options]\r\n"
      "\"SameSize\"=dword:00000000\r\n"
      "\"Broken\"=dword:zz\r\n"
      "garbage \x01\x02 line\r\n"
      "\"Match\"=hex:00,00,00,00,00,00,59,40\r\n"
      "\"BadHex\"=hex:00,0g\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\MRU\r\n"
      "\"Lost\"=\"value of a key whose header line is cut\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Others]\r\n"
      "\"CopyToFolderDir\"=\"/home/u\"\r\n"
      "\"Unterminated\"=\"no end\r\n";
  WriteFile(file, damaged);

  // Opening the store does all the work: it reads what it can, sets the damaged file aside and
  // writes a clean one. The checks below run without any Flush.
  TRegistryStore store(file);
  EXPECT_EQ(store.Value(kKey, QStringLiteral("SameSize"))->dword, 0);
  EXPECT_EQ(store.Value(kKey, QStringLiteral("Match"))->data.size(), 8);
  EXPECT_EQ(store
                .Value(QStringLiteral("Software\\ZU\\Twinbane\\Settings\\Others"),
                       QStringLiteral("CopyToFolderDir"))
                ->text,
            QStringLiteral("/home/u"));
  // A value that cannot be read is left out, not stored as 0 or as the bytes read so far, so it
  // looks to callers like one that was never set.
  EXPECT_FALSE(store.ValueExists(kKey, QStringLiteral("Broken")));
  EXPECT_FALSE(store.ValueExists(kKey, QStringLiteral("BadHex")));

  // The damaged file is kept byte for byte beside a clean new one.
  ASSERT_FALSE(store.DamagedCopy().isEmpty());
  EXPECT_NE(store.DamagedCopy(), file);
  EXPECT_EQ(ReadFile(store.DamagedCopy()), damaged);
  // The file at the original path must itself parse without complaint; otherwise every start would
  // find damage again and set another copy aside.
  const TRegFileContent clean = ParseRegFile(ReadFile(file));
  EXPECT_TRUE(clean.has_header);
  EXPECT_TRUE(clean.damaged_lines.isEmpty());

  // The user is told once.
  EXPECT_TRUE(store.TakeDamageNotice());
  EXPECT_FALSE(store.TakeDamageNotice());
  // The clean file loads without a new notice.
  TRegistryStore again(file);
  EXPECT_FALSE(again.TakeDamageNotice());
  EXPECT_EQ(again.Value(kKey, QStringLiteral("SameSize"))->dword, 0);
}

TEST(RegistryStore, ForeignOrBinaryFileNeverStopsTheProgram) {
  TempHome home;
  const QString file = ConfigDir() + QStringLiteral("/registry.reg");
  QByteArray junk;
  // Since 131 is odd, i * 131 + 7 runs through all 256 byte values in every 256 steps, 16 times
  // over, and gives the same junk on every run.
  for (int i = 0; i < 4096; ++i) junk.append(static_cast<char>((i * 131 + 7) % 256));
  // The three files are binary junk, text with no registry header, and a byte order mark with
  // nothing after it. The last one counts as damage although a file of zero bytes does not.
  for (const QByteArray& bytes :
       {junk, QByteArray("not a registry file at all\n[half"), QByteArray("\xFF\xFE")}) {
    WriteFile(file, bytes);
    TRegistryStore store(file);
    EXPECT_TRUE(store.SubkeyNames(QString()).isEmpty() ||
                !store.KeyExists(QStringLiteral("Software\\ZU")));
    EXPECT_TRUE(store.TakeDamageNotice()) << bytes.left(20).toHex().constData();
    EXPECT_EQ(ReadFile(store.DamagedCopy()), bytes);
    // After the damage the store must still be usable: a new value is written to the same path and
    // read back by a fresh store.
    store.SetDword(kKey, QStringLiteral("SameSize"), 1);
    EXPECT_TRUE(store.Flush());
    TRegistryStore reread(file);
    EXPECT_EQ(reread.Value(kKey, QStringLiteral("SameSize"))->dword, 1);
    // Clears the copy set aside in this round, so the next one starts without leftovers.
    QFile::remove(store.DamagedCopy());
  }
}

// The store holds keys of HKEY_CURRENT_USER only, so a key of another root cannot be kept in the
// rewritten file. It is treated as damage, which is what makes the copy and saves its values.
TEST(RegistryStore, KeysOfOtherRootsAreKeptAsideNotLost) {
  TempHome home;
  const QString file = ConfigDir() + QStringLiteral("/registry.reg");
  const QByteArray foreign =
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"Licence\"=\"abc\"\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Options]\n"
      "\"SameSize\"=dword:00000000\n";
  WriteFile(file, foreign);
  TRegistryStore store(file);
  EXPECT_EQ(store.Value(kKey, QStringLiteral("SameSize"))->dword, 0);
  // Store paths have no root, so a key whose root was merely stripped off would show up here,
  // mixed in with the user's own.
  EXPECT_FALSE(store.KeyExists(QStringLiteral("Software\\Vendor")));
  EXPECT_TRUE(store.TakeDamageNotice());
  EXPECT_EQ(ReadFile(store.DamagedCopy()), foreign);
  EXPECT_FALSE(ReadFile(file).contains("HKEY_LOCAL_MACHINE"));
}

// A file of zero bytes is taken as a store with nothing in it yet, so there is nothing to set
// aside or to tell the user.
TEST(RegistryStore, EmptyFileIsNotDamage) {
  TempHome home;
  const QString file = ConfigDir() + QStringLiteral("/registry.reg");
  WriteFile(file, QByteArray());
  TRegistryStore store(file);
  EXPECT_FALSE(store.TakeDamageNotice());
}

// Covers forms that come from outside: hex(1) is a string given as UTF-16 bytes, so
// 41,00,42,00,43,00 and a closing null make "ABC", and its trailing backslash continues the list
// on the next line. "@" is the unnamed value, and 2a is 42. Removals are reported as entries with
// remove set, so "Gone" is the fifth value and the Old key the second key. The comment line must
// not count as damage.
TEST(RegFile, ReadsUnicodeExportsOfTheRegistryEditor) {
  const QString text = QStringLiteral(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\ZU\\Twinbane\\Settings\\Temp\\Others]\r\n"
      "\"CopyToFolderDir\"=\"D:\\\\Фото\\\\2020\"\r\n"
      "\"Multi\"=hex(1):41,00,42,00,\\\r\n"
      "  43,00,00,00\r\n"
      "@=dword:0000002a\r\n"
      "\"Expand\"=hex(2):25,00,50,00,25,00,00,00\r\n"
      "; a comment line\r\n"
      "\"Gone\"=-\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n");
  // FF FE is the little-endian byte order mark, which tells the parser that the text is UTF-16.
  QByteArray bytes("\xFF\xFE", 2);
  bytes += QTextCodec::codecForName("UTF-16LE")->fromUnicode(text);
  const TRegFileContent c = ParseRegFile(bytes);
  ASSERT_TRUE(c.has_header);
  EXPECT_TRUE(c.unicode_format);
  EXPECT_TRUE(c.damaged_lines.isEmpty()) << c.damaged_lines.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(c.keys.size(), 2u);
  const auto& values = c.keys[0].values;
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[0].value.text, QStringLiteral("D:\\Фото\\2020"));
  EXPECT_EQ(values[1].value.type, reg::kSz);
  EXPECT_EQ(values[1].value.text, QStringLiteral("ABC"));
  EXPECT_TRUE(values[2].name.isEmpty());
  EXPECT_EQ(values[2].value.dword, 42);
  EXPECT_EQ(values[3].value.type, reg::kExpandSz);
  EXPECT_TRUE(values[4].remove);
  EXPECT_TRUE(c.keys[1].remove);
  EXPECT_EQ(c.keys[1].path, QStringLiteral("HKEY_CURRENT_USER\\Software\\Old"));
}

// E9 followed by a blank is not valid UTF-8, so the text must be read as Windows-1252. Byte 80
// tells that code page from Latin-1: it is the euro sign in the first and a control character in
// the second.
TEST(RegFile, ReadsWindows1252TextThatIsNotUtf8) {
  const QByteArray bytes =
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"Name\"=\"caf\xE9 \x80\"\n";
  const TRegFileContent c = ParseRegFile(bytes);
  ASSERT_EQ(c.keys.size(), 1u);
  ASSERT_EQ(c.keys[0].values.size(), 1u);
  EXPECT_EQ(c.keys[0].values[0].value.text, QStringLiteral("café €"));
}

TEST(RegFile, AKeyThatWouldReadBackAsARemovalIsDamage) {
  // "[\-x]" names a key "-x", which a written file can only spell "[-x]": the removal
  // of "x". Such a key is a damaged line, never a key that changes on the next start.
  const TRegFileContent c = ParseRegFile(
      "REGEDIT4\r\n[\\-HKEYs]\r\n\"a\"=\"1\"\r\n[-HKEY_CURRENT_USER\\Old]\r\n");
  ASSERT_EQ(c.keys.size(), 1u);
  EXPECT_TRUE(c.keys[0].remove);
  EXPECT_EQ(c.keys[0].path, QStringLiteral("HKEY_CURRENT_USER\\Old"));
  // The value under the refused header is reported with it, so it does not slip into some other
  // key.
  EXPECT_EQ(c.damaged_lines,
            (QStringList{QStringLiteral("[\\-HKEYs]"), QStringLiteral("\"a\"=\"1\"")}));
}

// A path counts as below itself. Whole parts are compared, so TempX is not below Temp though it
// begins with the same letters. Case, doubled backslashes and a trailing one make no difference,
// but the root does.
TEST(RegFile, KeyPathContainment) {
  const struct {
    const char* path;
    const char* base;
    bool below;
  } cases[] = {
      {"HKEY_CURRENT_USER\\Software\\ZU\\Temp", "HKEY_CURRENT_USER\\Software\\ZU\\Temp", true},
      {"hkey_current_user\\software\\zu\\temp\\Options", "HKEY_CURRENT_USER\\Software\\ZU\\Temp",
       true},
      {"HKEY_CURRENT_USER\\Software\\ZU\\TempX", "HKEY_CURRENT_USER\\Software\\ZU\\Temp", false},
      {"HKEY_CURRENT_USER\\Software\\ZU", "HKEY_CURRENT_USER\\Software\\ZU\\Temp", false},
      {"HKEY_LOCAL_MACHINE\\Software\\ZU\\Temp", "HKEY_CURRENT_USER\\Software\\ZU\\Temp", false},
      {"HKEY_CURRENT_USER\\\\Software\\ZU\\Temp\\", "HKEY_CURRENT_USER\\Software\\ZU\\Temp", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyPathIsAtOrBelow(QString::fromUtf8(c.path), QString::fromUtf8(c.base)), c.below)
        << c.path;
  }
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFiles) {
  TempHome home;
  const QString folder = home.Path() + QStringLiteral("/deep/er");
  const QString file = folder + QStringLiteral("/data.txt");
  // The folders deep and er do not exist yet, so the write has to create them.
  ASSERT_TRUE(WriteFileAtomically(file, "first"));
  // Narrows the file to its owner before the second write. A replacement file made with default
  // permissions could open private settings to others, so the bits must carry over.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(WriteFileAtomically(file, "second, longer content"));
  EXPECT_EQ(ReadFile(file), QByteArray("second, longer content"));
  // The old file's private permission bits are kept.
  const auto perms = QFile::permissions(file);
  EXPECT_TRUE(perms & QFileDevice::WriteOwner);
  EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
  // Hidden files are listed too, so a leftover temporary file with a leading dot would be seen.
  // Folders are not, which lets the same check hold after sub is made.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
  // A target that is a folder cannot be replaced: the call fails, nothing is left.
  QDir().mkpath(folder + QStringLiteral("/sub"));
  EXPECT_FALSE(WriteFileAtomically(folder + QStringLiteral("/sub"), "x"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
}

// The write must go through to the link's target. Replacing the path itself would put a plain file
// where the link was and leave the old content in dotfiles.
TEST(AtomicFile, SymbolicLinkStaysALink) {
  TempHome home;
  const QString target = WriteFile(home.Path() + QStringLiteral("/dotfiles/registry.reg"), "old");
  const QString link = home.Path() + QStringLiteral("/registry.reg");
  ASSERT_TRUE(QFile::link(target, link));
  ASSERT_TRUE(WriteFileAtomically(link, "new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadFile(target), QByteArray("new"));
}

TEST(ProgramRegistry, LivesInTheConfigurationFolder) {
  TempHome home;
  // Registry() is shared by the whole process, so it is reloaded to take its path from this
  // temporary home and not from an earlier one.
  ReloadRegistry();
  Registry().SetDword(kKey, QStringLiteral("SameSize"), 1);
  ASSERT_TRUE(Registry().Flush());
  EXPECT_EQ(Registry().FilePath(), home.ConfigHome() + QStringLiteral("/twinbane/registry.reg"));
  // Looks at the file's text and not at the store, which pins the spelling on disk: a dword is
  // eight hex digits.
  EXPECT_TRUE(ReadFile(Registry().FilePath()).contains("\"SameSize\"=dword:00000001"));
  ReloadRegistry();
}

}  // namespace
}  // namespace twinbane
