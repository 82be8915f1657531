// Every rule a manifest must pass before an update is offered, and the
// allowed package hosts.
#include <gtest/gtest.h>

#include "update/manifest.h"

namespace quillet::update {
namespace {

const PackageHosts kHosts{"code.quillet.example", "files.quillet.example"};
const char* const kCurrent = "v4.0-beta.261023";
const std::string kManifestDigest(64, 'a');
const std::string kUpperDigest(64, 'B');

std::string single(const std::string& url, const std::string& extra = "",
                   const std::string& digest = kManifestDigest) {
  return R"({"version": "4.0-beta.261024", "sha256": ")" + digest + R"(", "package_url": ")" + url +
         "\"" + extra + "}";
}

std::string parts(const std::string& list, const std::string& top_sha = kManifestDigest) {
  return R"({"version": "4.1", "sha256": ")" + top_sha +
         R"(", "package_url": " ", "package_parts": )" + list + "}";
}

std::string part(const std::string& url, const std::string& sha, const std::string& size) {
  return R"({"url": ")" + url + R"(", "sha256": ")" + sha + "\"" +
         (size.empty() ? "" : ", \"size\": " + size) + "}";
}

struct Rule {
  const char* name;
  std::string body;
  std::string error;  // empty: no failure
  bool update;        // an update offered
};

class ManifestRuleTest : public ::testing::TestWithParam<Rule> {};

TEST_P(ManifestRuleTest, GivesTheVerdictOfItsRule) {
  const Rule& rule = GetParam();
  const ManifestVerdict verdict = read_manifest(rule.body, kCurrent, kHosts);
  if (rule.error.empty()) {
    EXPECT_FALSE(verdict.failed()) << verdict.error;
  } else {
    EXPECT_EQ(verdict.error.substr(0, rule.error.size()), rule.error);
  }
  EXPECT_EQ(verdict.update.has_value(), rule.update);
}

const std::string kPartA = "https://code.quillet.example/p/1";
const std::string kPartB = "https://cdn.files.quillet.example/p/2";

INSTANTIATE_TEST_SUITE_P(
    Rules, ManifestRuleTest,
    ::testing::Values(
        Rule{"ValidSingle", single("https://code.quillet.example/x.zip"), "", true},
        Rule{"ByteOrderMark", "\xEF\xBB\xBF" + single("https://code.quillet.example/x.zip"), "",
             true},
        Rule{"NotJson", "{version", "[json.exception.parse_error", false},
        Rule{"TooDeep", std::string(200, '[') + std::string(200, ']'),
             "[json.exception.parse_error", false},
        Rule{"TopLevelList", "[1, 2]", "更新清单格式不正确", false},
        Rule{"NoVersion", R"({"sha256": "x"})", "更新清单缺少版本号", false},
        Rule{"BlankVersion", R"({"version": "  v "})", "更新清单缺少版本号", false},
        Rule{"SameVersionWithBadFields",
             R"({"version": "v4.0-beta.261023", "package_url": "http://127.0.0.1/"})", "", false},
        Rule{"OlderVersion", R"({"version": "4.0-beta.99"})", "", false},
        Rule{"NumberVersionOlder", R"({"version": 3.9})", "", false},
        Rule{"HttpPackage", single("http://code.quillet.example/x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"OtherHost", single("https://evil.example/x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"UserInfoTrick", single("https://code.quillet.example@evil.example/x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"PrefixedHost", single("https://evil-code.quillet.example/x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"SuffixedHost", single("https://code.quillet.example.evil/x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"TrailingDot", single("https://code.quillet.example./x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"BareStorageDomain", single("https://files.quillet.example/x.zip"),
             "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"StorageSubdomain", single("https://cdn.files.quillet.example/x.zip"), "", true},
        Rule{"MainSubdomainUpperCase", single("https://RAW.Code.Quillet.Example/x.zip"), "", true},
        Rule{"EmptyPackageUrl", single("  "), "更新包地址无效或不是 Gitee HTTPS 地址", false},
        Rule{"MissingTopDigest",
             R"({"version": "4.1", "package_url": "https://code.quillet.example/x"})",
             "更新清单缺少完整的 SHA256", false},
        Rule{"ShortTopDigest", single("https://code.quillet.example/x", "", std::string(63, 'a')),
             "更新清单缺少完整的 SHA256", false},
        Rule{"NonHexTopDigest",
             parts("[" + part(kPartA, kManifestDigest, "") + "]", std::string(64, 'g')),
             "更新清单缺少完整的 SHA256", false},
        Rule{"PartsReplaceEmptyUrl",
             parts("[" + part(kPartA, kManifestDigest, "3") + "," +
                   part(kPartB, kUpperDigest, "\"2\"") + "]"),
             "", true},
        Rule{"PartNotObject", parts("[" + part(kPartA, kManifestDigest, "") + ", 5]"),
             "更新分卷 2 格式不正确", false},
        Rule{"PartBadUrl", parts("[" + part("https://evil.example/1", kManifestDigest, "") + "]"),
             "更新分卷 1 地址无效", false},
        Rule{"PartHttpUrl",
             parts("[" + part("http://code.quillet.example/1", kManifestDigest, "") + "]"),
             "更新分卷 1 地址无效", false},
        Rule{"PartNoDigest", parts("[" + part(kPartA, "abc", "") + "]"), "更新分卷 1 缺少 SHA256",
             false},
        Rule{"PartNegativeSize", parts("[" + part(kPartA, kManifestDigest, "-1") + "]"),
             "更新包大小不是有效的非负整数", false},
        Rule{"PartFractionalSize", parts("[" + part(kPartA, kManifestDigest, "1.5") + "]"),
             "更新包大小不是有效的非负整数", false},
        Rule{"PartTextSizeNotNumber", parts("[" + part(kPartA, kManifestDigest, "\"12a\"") + "]"),
             "更新包大小不是有效的非负整数", false},
        Rule{"PartNullSize", parts("[" + part(kPartA, kManifestDigest, "null") + "]"), "", true},
        Rule{"TopNegativeSize", single("https://code.quillet.example/x", R"(, "size": -5)"),
             "更新包大小不是有效的非负整数", false},
        Rule{"TopTextSize", single("https://code.quillet.example/x", R"(, "size": " 42 ")"), "",
             true},
        Rule{"TopBoolSize", single("https://code.quillet.example/x", R"(, "size": true)"),
             "更新包大小不是有效的非负整数", false},
        Rule{"EmptyPartsListFallsBackToUrl", parts("[]"), "更新包地址无效或不是 Gitee HTTPS 地址",
             false}),
    [](const ::testing::TestParamInfo<Rule>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(ManifestTest, HandsOnTheUpdateTrimmedAndInLowerCase) {
  const std::string body =
      R"({"version": " v4.1 ", "sha256": " )" + kUpperDigest +
      R"( ", "size": 5242880, "notes": "  修复  ", "published_at": " 2026-12-01 ",
      "min_version": "v4.0", "package_url": "",
      "package_parts": [)" +
      part(" " + kPartA + " ", " " + kUpperDigest + " ", "3145728") + "," +
      part(kPartB, kManifestDigest, "\"2097152\"") + "]}";
  const ManifestVerdict verdict = read_manifest(body, kCurrent, kHosts);
  ASSERT_TRUE(verdict.update) << verdict.error;
  const UpdateInfo& info = *verdict.update;
  EXPECT_EQ(info.version, "4.1");
  EXPECT_EQ(info.current_version, "4.0-beta.261023");
  EXPECT_EQ(info.notes, "修复");
  EXPECT_EQ(info.published_at, "2026-12-01");
  EXPECT_EQ(info.min_version, "4.0");
  EXPECT_EQ(info.sha256, std::string(64, 'b'));
  EXPECT_EQ(info.size, 5242880);
  ASSERT_EQ(info.package_parts.size(), 2u);
  EXPECT_EQ(info.package_parts[0].url, kPartA);
  EXPECT_EQ(info.package_parts[0].sha256, std::string(64, 'b'));
  EXPECT_EQ(info.package_parts[0].size, 3145728);
  EXPECT_EQ(info.package_parts[1].size, 2097152);
}

TEST(ManifestTest, ASinglePackageIsOnePartWithTheTopLevelDigestAndSize) {
  const ManifestVerdict verdict = read_manifest(
      single(" https://code.quillet.example/x.zip ", R"(, "size": 1024)"), kCurrent, kHosts);
  ASSERT_TRUE(verdict.update) << verdict.error;
  ASSERT_EQ(verdict.update->package_parts.size(), 1u);
  EXPECT_EQ(verdict.update->package_parts[0].url, "https://code.quillet.example/x.zip");
  EXPECT_EQ(verdict.update->package_parts[0].sha256, kManifestDigest);
  EXPECT_EQ(verdict.update->package_parts[0].size, 1024);
  EXPECT_EQ(verdict.update->package_url, "https://code.quillet.example/x.zip");
}

}  // namespace
}  // namespace quillet::update
