// Where packages go: the update root and the version's folder name.
#include <gtest/gtest.h>

#include "update/update_paths.h"

namespace quillet::update {
namespace {

TEST(UpdatePathsTest, VersionFolderNamesKeepOnlySafeCharacters) {
  const std::pair<const char*, const char*> cases[] = {{"4.0-beta.261024", "4.0-beta.261024"},
                                                       {"4.0 beta/2", "4.0_beta_2"},
                                                       {"4.0  //\\beta", "4.0_beta"},
                                                       {"a_ b", "a__b"},
                                                       {"版本4", "_4"},
                                                       {"..", "_"},
                                                       {"", "_"},
                                                       {"../../etc", ".._.._etc"}};
  for (const auto& [version, name] : cases)
    EXPECT_EQ(version_directory_name(version), name) << version;
}

TEST(UpdatePathsTest, TheRootIsUnderLocalAppDataOrTheHomeFolder) {
  EXPECT_EQ(update_root(std::string("/l"), "/h"), std::filesystem::path("/l/QLT/updates"));
  EXPECT_EQ(update_root(std::nullopt, "/h"), std::filesystem::path("/h/.local/share/QLT/updates"));
  EXPECT_EQ(update_root(std::string(""), "/h"),
            std::filesystem::path("/h/.local/share/QLT/updates"));
  EXPECT_EQ(package_path("/r", "4.0 beta/2"), std::filesystem::path("/r/4.0_beta_2/package.zip"));
}

}  // namespace
}  // namespace quillet::update
