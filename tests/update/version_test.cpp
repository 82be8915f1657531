// Version texts: normalizing, parsing and the order the update check uses.
#include <gtest/gtest.h>

#include "update/version.h"

namespace quillet::update {
namespace {

struct Order {
  const char* left;
  const char* right;
  int expected;
};

class VersionOrderTest : public ::testing::TestWithParam<Order> {};

TEST_P(VersionOrderTest, ComparesBothWays) {
  const Order& order = GetParam();
  EXPECT_EQ(compare_versions(order.left, order.right), order.expected)
      << order.left << " vs " << order.right;
  EXPECT_EQ(compare_versions(order.right, order.left), -order.expected)
      << order.right << " vs " << order.left;
  EXPECT_EQ(is_newer(order.left, order.right), order.expected > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, VersionOrderTest,
    ::testing::Values(
        Order{"4.0-beta.261023", "4.0", -1}, Order{"4.0-beta.261023", "4.0-beta.99", 1},
        Order{"4.0-beta.261023", "4.0-alpha.999999", 1}, Order{"4.0.0", "4.0", 0},
        Order{"4.0-beta", "4.0-beta.1", -1}, Order{"4.0-beta.1", "4.0-beta.x", -1},
        Order{"4.0-RC.1", "4.0-rc.1", 0}, Order{"4.0-beta.10", "4.0-beta.9", 1},
        Order{"latest", "0.0.1", -1}, Order{"latest", "0", 0},
        Order{"v4.0-beta.261024", "v4.0-beta.261023", 1}, Order{" V4.1 ", "v4.0-beta.261023", 1},
        Order{"10.0", "9.99", 1}, Order{"4.0.1", "4.0", 1}, Order{"4.0-1", "4.0-a", -1},
        Order{"4.0-beta.010", "4.0-beta.10", 0},
        Order{"99999999999999999999999.1", "99999999999999999999998.9", 1}, Order{"4.0-", "0", 0},
        Order{"4..0", "0", 0}, Order{"vv4", "0", 0}, Order{"4.0-beta_1", "0", 0}));

TEST(VersionTest, NormalizesAndParses) {
  EXPECT_EQ(normalize_version("  v4.0-beta.261023\n"), "4.0-beta.261023");
  EXPECT_EQ(normalize_version("V1"), "1");
  EXPECT_EQ(normalize_version("vv1"), "v1");
  EXPECT_EQ(normalize_version(""), "");

  const ParsedVersion beta = parse_version("v4.0-Beta.7");
  EXPECT_EQ(beta.core, (std::vector<unsigned long long>{4, 0}));
  EXPECT_EQ(beta.release, 0);
  EXPECT_EQ(beta.identifiers, (std::vector<std::pair<int, std::string>>{{1, "beta"}, {0, "7"}}));
  const ParsedVersion junk = parse_version("latest");
  EXPECT_EQ(junk.core, (std::vector<unsigned long long>{0}));
  EXPECT_EQ(junk.release, 1);
  EXPECT_TRUE(junk.identifiers.empty());
}

TEST(VersionTest, AVeryLongTextIsTheReleaseZeroAndOverflowsNothing) {
  const std::string longest = "1" + std::string(kLongestVersion - 1, '0');
  EXPECT_EQ(compare_versions(longest, "9"), 1);
  for (const std::string& text : {"1" + std::string(kLongestVersion, '0'),
                                  "4.0-" + std::string(1 << 20, 'a'), std::string(1 << 20, '1')}) {
    EXPECT_EQ(parse_version(text).core, (std::vector<unsigned long long>{0}));
    EXPECT_EQ(compare_versions(text, "0"), 0);
    EXPECT_FALSE(is_newer(text, "4.0-beta.261023"));
  }
}

}  // namespace
}  // namespace quillet::update
