#include "core/arguments.h"

#include <gtest/gtest.h>

namespace quillet::updater {
namespace {

const std::vector<std::string> kRequired = {"--install-dir", "C:/Q",  "--package",
                                            "p.zip",         "--exe", "Quillet.exe"};

std::vector<std::string> with(std::vector<std::string> more) {
  std::vector<std::string> args = kRequired;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(Arguments, ReadsAllFiveOptions) {
  ParsedArguments parsed =
      parse_arguments({"--pid", "4242", "--install-dir", "C:/Program Files/Quillet", "--package",
                       "C:/u/package.zip", "--exe", "Quillet.exe", "--version", "4.0-beta.261024"});
  ASSERT_TRUE(parsed.arguments) << parsed.error;
  EXPECT_EQ(parsed.arguments->pid, 4242);
  EXPECT_EQ(parsed.arguments->install_dir, "C:/Program Files/Quillet");
  EXPECT_EQ(parsed.arguments->package, "C:/u/package.zip");
  EXPECT_EQ(parsed.arguments->exe, "Quillet.exe");
  EXPECT_EQ(parsed.arguments->version, "4.0-beta.261024");
}

TEST(Arguments, RecoverTakesNoValueAndNeedsNoPackage) {
  ParsedArguments parsed =
      parse_arguments({"--recover", "--pid", "7", "--install-dir", "/q", "--exe", "Quillet.exe"});
  ASSERT_TRUE(parsed.arguments) << parsed.error;
  EXPECT_TRUE(parsed.arguments->recover);
  EXPECT_EQ(parsed.arguments->pid, 7);
  EXPECT_FALSE(parse_arguments(kRequired).arguments->recover);
  EXPECT_TRUE(parse_arguments(with({"--recover"})).arguments->recover);
  EXPECT_FALSE(parse_arguments({"--recover", "--install-dir", "/q"}).arguments) << "no --exe";
}

TEST(Arguments, PidAndVersionHaveDefaults) {
  ParsedArguments parsed = parse_arguments(kRequired);
  ASSERT_TRUE(parsed.arguments);
  EXPECT_EQ(parsed.arguments->pid, 0);
  EXPECT_EQ(parsed.arguments->version, "");
}

TEST(Arguments, TheDigestIsOptionalAndReadWithoutRegardToCase) {
  EXPECT_EQ(parse_arguments(kRequired).arguments->sha256, "");
  ParsedArguments parsed =
      parse_arguments(with({"--sha256", std::string(32, 'A') + std::string(32, 'f')}));
  ASSERT_TRUE(parsed.arguments) << parsed.error;
  EXPECT_EQ(parsed.arguments->sha256, std::string(32, 'a') + std::string(32, 'f'));
}

TEST(Arguments, ALaterRepetitionWins) {
  ParsedArguments parsed = parse_arguments(with({"--pid", "1", "--pid", "2"}));
  ASSERT_TRUE(parsed.arguments);
  EXPECT_EQ(parsed.arguments->pid, 2);
}

struct UsageCase {
  const char* label;
  std::vector<std::string> args;
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, IsRefused) {
  ParsedArguments parsed = parse_arguments(GetParam().args);
  EXPECT_FALSE(parsed.arguments);
  EXPECT_FALSE(parsed.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageError,
    ::testing::Values(UsageCase{"NoInstallDir", {"--package", "p.zip", "--exe", "Q.exe"}},
                      UsageCase{"NoPackage", {"--install-dir", "C:/Q", "--exe", "Q.exe"}},
                      UsageCase{"NoExe", {"--install-dir", "C:/Q", "--package", "p.zip"}},
                      UsageCase{"ValueMissingAtTheEnd", with({"--version"})},
                      UsageCase{"PidNotANumber", with({"--pid", "abc"})},
                      UsageCase{"PidNegative", with({"--pid", "-5"})},
                      UsageCase{"PidWithTrailingText", with({"--pid", "12x"})},
                      UsageCase{"PidEmpty", with({"--pid", ""})},
                      UsageCase{"PidTooLarge", with({"--pid", "99999999999"})},
                      UsageCase{"UnknownOption", with({"--force", "1"})},
                      UsageCase{"DigestTooShort", with({"--sha256", std::string(63, 'a')})},
                      UsageCase{"DigestNotHex", with({"--sha256", std::string(63, 'a') + "g"})}),
    [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace quillet::updater
