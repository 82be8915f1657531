#include "core/member_names.h"

#include <gtest/gtest.h>

namespace quillet::updater {
namespace {

struct AcceptedCase {
  std::string name;
  std::vector<std::string> components;
  bool is_directory;
};

class AcceptedName : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedName, SplitsIntoComponents) {
  std::optional<MemberPath> path = checked_member_path(GetParam().name);
  ASSERT_TRUE(path) << GetParam().name;
  EXPECT_EQ(path->components, GetParam().components);
  EXPECT_EQ(path->is_directory, GetParam().is_directory);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedName,
    ::testing::Values(
        AcceptedCase{"Quillet.exe", {"Quillet.exe"}, false},
        AcceptedCase{"assets/templates/a.png", {"assets", "templates", "a.png"}, false},
        AcceptedCase{"assets\\styles\\theme.qss", {"assets", "styles", "theme.qss"}, false},
        AcceptedCase{"assets/", {"assets"}, true}, AcceptedCase{"./", {}, true},
        AcceptedCase{".\\.//", {}, true}, AcceptedCase{"./a//b/./c", {"a", "b", "c"}, false},
        AcceptedCase{"..a/b..c/.hidden", {"..a", "b..c", ".hidden"}, false},
        AcceptedCase{"资源/说明.txt", {"资源", "说明.txt"}, false},
        // Near the device and short names, but neither.
        AcceptedCase{"console.txt/COM10/lpt/nul_/auxiliary",
                     {"console.txt", "COM10", "lpt", "nul_", "auxiliary"},
                     false},
        AcceptedCase{"a~b/x~/~1a/v1~2x", {"a~b", "x~", "~1a", "v1~2x"}, false}));

class RefusedName : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedName, IsRefused) {
  EXPECT_FALSE(checked_member_path(GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    ::testing::Values("", "/", ".", "./.", "..", "../a", "a/../../b", "a/..", "a\\..\\..\\b",
                      "..\\a", "/etc/passwd", "\\a", "C:a", "C:\\a", "c:/a", "a/b:c", "a/ ..",
                      "a/.. /b", "a/...", "a/b./c", "a/b /c", "a\nb",
                      // Devices, in any case, with any extension.
                      "CON", "con", "assets/nul", "NUL.txt", "Aux.tar.gz", "prn", "COM1",
                      "com9.log", "LPT1", "lpt9/x", "CON .txt", "CONIN$", "com\xC2\xB9",
                      // Short-name aliases.
                      "CONFIG~1.JSO", "config~1.json", "PROGRA~1/x", "assets/THEME~12.QSS", "a~1"));

}  // namespace
}  // namespace quillet::updater
