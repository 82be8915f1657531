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
        AcceptedCase{"assets/", {"assets"}, true},
        AcceptedCase{"./a//b/./c", {"a", "b", "c"}, false},
        AcceptedCase{"..a/b..c/.hidden", {"..a", "b..c", ".hidden"}, false},
        AcceptedCase{"资源/说明.txt", {"资源", "说明.txt"}, false}));

class RefusedName : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedName, IsRefused) {
  EXPECT_FALSE(checked_member_path(GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values("", "/", "./", "..", "../a", "a/../../b", "a/..",
                                           "a\\..\\..\\b", "..\\a", "/etc/passwd", "\\a", "C:a",
                                           "C:\\a", "c:/a", "a/b:c", "a/ ..", "a/.. /b", "a/...",
                                           "a/b./c", "a/b /c", "a\nb"));

}  // namespace
}  // namespace quillet::updater
