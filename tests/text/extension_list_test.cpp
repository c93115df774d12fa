#include <gtest/gtest.h>

#include "text/extension_list.h"

namespace twinbane {
namespace {

TEST(ExtensionList, MatchingRule) {
  struct Case {
    const char* extension;
    const char* list;
    bool in_list;
  } cases[] = {
      {"pas", "txt pas ini", true},
      {".pas", "txt pas ini", true},
      {".PAS", "txt Pas ini", true},
      {"~pas", "txt pas", true},    // a backup copy counts as its original
      {".~pas", "txt pas", true},   // the dot goes first, then the tilde
      {"~.pas", "txt pas", false},  // a tilde before the dot stays in front
      {"..pas", "pas", false},      // only one dot is removed
      {" pas ", "pas", true},
      {"pas", "  pas", true},  // the list is trimmed before it is split
      {"ini", "txt pas ini", true},
      {"ini", "txt pas  ini", false},  // two blanks end the list early
      {"pas", "txt pas  ini", true},
      {"pa", "txt pas", false},
      {"pas", "txtpas", false},
      {"", "txt pas", false},
      {"", "", false},
      {".", "txt", false},
      {"txt", "", false},
      {"gif", "gif", true},
      {"htm", "htm html mht", true},
      {"mhtml", "htm html mht", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtensionInList(QString::fromUtf8(c.extension), QString::fromUtf8(c.list)), c.in_list)
        << "extension '" << c.extension << "' list '" << c.list << "'";
  }
}

}  // namespace
}  // namespace twinbane
