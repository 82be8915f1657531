// config.json: loading key by key, saving whole and safely, the protected password.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <QIODevice>
#include <nlohmann/json.hpp>

#include "config/config_codec.h"
#include "config/config_store.h"
#include "config/program_version.h"
#include "config/remote_locations.h"
#include "config/secret_store.h"
#include "support/print_capture.h"
#include "utils/bounded_json.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("quillet-config-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    path = (folder / "config.json").string();
    secrets = std::make_unique<KeyFileSecretStore>((folder / "keys" / "secret.key").string());
  }
  void TearDown() override {
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string read() const {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  ConfigLoadStatus load(AppConfig& config) { return load_config_file(path, *secrets, config); }
  bool save(const AppConfig& config) { return save_config_file(path, *secrets, config); }

  fs::path folder;
  std::string path;
  std::unique_ptr<KeyFileSecretStore> secrets;
};

TEST_F(ConfigTest, AStartWithoutAFileKeepsTheDefaultsAndWritesNothing) {
  testing::PrintCapture printed;
  AppConfig config;
  EXPECT_EQ(load(config), ConfigLoadStatus::kMissing);
  EXPECT_EQ(config, AppConfig());
  EXPECT_EQ(printed.lines(), std::vector<std::string>{"配置文件不存在，使用默认值"});
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ConfigTest, LoadsEachKeyByItsRule) {
  struct Case {
    const char* name;
    std::string file;
    std::function<void(AppConfig&)> expected;  // applied to the defaults
  };
  const Case cases[] = {
      {"only the adb path", R"({"adb_path": "/opt/sdk/adb"})",
       [](AppConfig& c) { c.adb_path = "/opt/sdk/adb"; }},
      {"startup as a map", R"({"startup_animation": {"enabled": false, "seconds": 6}})",
       [](AppConfig& c) { c.startup_animation = false; }},
      {"startup as a map without enabled", R"({"startup_animation": {"seconds": 6}})",
       [](AppConfig&) {}},
      {"startup as the number 0", R"({"startup_animation": 0})",
       [](AppConfig& c) { c.startup_animation = false; }},
      {"startup as an empty text", R"({"startup_animation": ""})",
       [](AppConfig& c) { c.startup_animation = false; }},
      {"truth values", R"({"obito_ultimate": [0], "hot_spring_skip_ninja_selection": "no"})",
       [](AppConfig& c) { c.obito_ultimate = c.hot_spring_skip_ninja_selection = true; }},
      {"captures by PNG alone", R"({"capture_png_only": true})",
       [](AppConfig& c) { c.capture_png_only = true; }},
      {"runs unwatched", R"({"watchdog": false})", [](AppConfig& c) { c.watchdog = false; }},
      {"the game's identity", R"({"game_package": " com.game.ninja ", "game_activity": ".Main"})",
       [](AppConfig& c) {
         c.game_package = "com.game.ninja";
         c.game_activity = ".Main";
       }},
      {"match limit as a numeral", R"({"arena_max_matches": "5", "champion_max_matches": 10.7})",
       [](AppConfig& c) {
         c.arena_max_matches = 5;
         c.champion_max_matches = 10;
       }},
      {"match limit not offered", R"({"arena_max_matches": 7})", [](AppConfig&) {}},
      {"match limit null", R"({"arena_max_matches": null})", [](AppConfig&) {}},
      {"a country not offered", R"({"sa_country": "月之国"})", [](AppConfig&) {}},
      {"offered entries",
       R"({"sa_country": "终末谷", "haijiao_5x_event": "0,1,3", "haijiao_6x_event": "0,1,1|0,2,2",
           "timer_shutdown_seconds": 7200.0, "haijiao_purchase_reset": "2",
           "arena_battle_mode": "entertainment", "attack_strategy": "rewards"})",
       [](AppConfig& c) {
         c.sa_country = "终末谷";
         c.haijiao_5x_event = "0,1,3";  // list B lacks the 6x value: unchanged
         c.timer_shutdown_seconds = 7200;
         c.arena_battle_mode = "entertainment";
         c.attack_strategy = "rewards";
       }},
      {"a clear-text password of eight characters", R"({"tow_password": "密码abcdef"})",
       [](AppConfig& c) { c.tow_password = "密码abcd"; }},
      {"unknown keys", R"({"retired_key": 1, "adb_path": "adb"})", [](AppConfig&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.file);
    AppConfig loaded, expected;
    c.expected(expected);
    testing::PrintCapture printed;
    EXPECT_EQ(load(loaded), ConfigLoadStatus::kLoaded);
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(printed.lines(),
              std::vector<std::string>{"已加载配置: ADB路径 = " + expected.adb_path});
  }
}

TEST_F(ConfigTest, ABadValueCostsItsOwnKeyAlone) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    std::function<void(AppConfig&)> expected;
  };
  const Case cases[] = {
      {"a match limit that is no numeral",
       R"({"obito_ultimate": true, "arena_max_matches": "x", "champion_max_matches": 3,
           "attack_strategy": "rewards"})",
       {"已加载配置: ADB路径 = adb", "加载配置失败: arena_max_matches 不是整数: \"x\""},
       [](AppConfig& c) {
         c.obito_ultimate = true;
         c.champion_max_matches = 3;
         c.attack_strategy = "rewards";
       }},
      {"values of the wrong type",
       R"({"adb_path": ["/x/adb"], "tow_password": 123456, "haijiao_mode": 5,
           "sa_country": "终末谷"})",
       {"加载配置失败: adb_path 应为文本，实际为 array",
        "加载配置失败: tow_password 应为文本，实际为 number",
        "加载配置失败: haijiao_mode 应为文本，实际为 number"},
       [](AppConfig& c) { c.sa_country = "终末谷"; }},
      // The identity reaches the device's shell: a command in it is refused.
      {"a game package with a command in it",
       R"({"game_package": "com.game; reboot", "game_activity": ".Main"})",
       {"已加载配置: ADB路径 = adb",
        "加载配置失败: game_package 含有不允许的字符: com.game; reboot"},
       [](AppConfig& c) { c.game_activity = ".Main"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.file);
    AppConfig loaded, expected;
    c.expected(expected);
    testing::PrintCapture printed;
    EXPECT_EQ(load(loaded), ConfigLoadStatus::kFailed);
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(printed.lines(), c.lines);
  }
}

TEST_F(ConfigTest, AFileThatDoesNotParseChangesNothing) {
  // Half a million brackets under a known key (within the size limit): a
  // parser or comparison that recursed per level would overflow the stack.
  const std::string deep = std::string(500'000, '[') + std::string(500'000, ']');
  struct Case {
    const char* name;
    std::string file;
    std::string line;
  };
  const Case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF{\"adb_path\": \"/x/adb\"}",
       "加载配置失败: 文件以 UTF-8 字节顺序标记 (BOM) 开头"},
      {"not an object", "[1, 2]", "加载配置失败: 配置文件的内容不是 JSON 对象，而是 array"},
      {"nested half a million deep", R"({"obito_ultimate": true, "adb_path": )" + deep + "}",
       "加载配置失败: [json.exception.parse_error.101] parse error: JSON 嵌套超过 64 层"},
      {"larger than any settings file",
       R"({"obito_ultimate": true, "adb_path": ")" + std::string(kConfigFileLimit, 'a') + "\"}",
       "加载配置失败: 文件超过 1048576 字节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.file);
    AppConfig loaded;
    testing::PrintCapture printed;
    EXPECT_EQ(load(loaded), ConfigLoadStatus::kFailed);
    EXPECT_EQ(loaded, AppConfig());
    EXPECT_EQ(printed.lines(), std::vector<std::string>{c.line});
  }
  write("{\"adb_path\": ");
  testing::PrintCapture printed;
  AppConfig loaded;
  EXPECT_EQ(load(loaded), ConfigLoadStatus::kFailed);
  EXPECT_EQ(printed.count_prefix("加载配置失败: [json.exception.parse_error"), 1u);
}

TEST_F(ConfigTest, AnUnloadableFileIsKeptAsideBeforeTheFirstSave) {
  auto bad_files = [this] {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("config.json.bad-", 0) == 0)
        kept.push_back(entry.path());
    }
    return kept;
  };
  const std::string broken = R"({"adb_path": "/mine/adb", "arena_max_matches": "many")";
  for (const std::string& original :
       {broken, std::string(R"({"adb_path": "/mine/adb", "arena_max_matches": "many"})")}) {
    SCOPED_TRACE(original);
    fs::remove_all(folder);
    fs::create_directories(folder);
    write(original);
    AppConfig config;
    EXPECT_EQ(load(config), ConfigLoadStatus::kFailed);
    config.sa_country = "终末谷";  // an unrelated change
    testing::PrintCapture printed;
    ASSERT_TRUE(save(config));
    const auto kept = bad_files();
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream file(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), original);
    EXPECT_EQ(printed.lines(),
              (std::vector<std::string>{"无法读取的配置文件已保留为: " + kept[0].string(),
                                        "配置已保存"}));
    EXPECT_EQ(json::parse(read())["sa_country"], "终末谷");
    // The file now loads whole: later saves keep nothing more.
    ASSERT_TRUE(save(config));
    EXPECT_EQ(bad_files().size(), 1u);
  }
  // A file that loads whole is simply replaced.
  fs::remove_all(folder);
  fs::create_directories(folder);
  write(R"({"adb_path": "/mine/adb", "zzz": 1})");
  ASSERT_TRUE(save(AppConfig()));
  EXPECT_TRUE(bad_files().empty());
  const auto when = std::chrono::system_clock::now();
  const std::string name = bad_config_path("/d/config.json", when);
  EXPECT_EQ(name.rfind("/d/config.json.bad-", 0), 0u);
  EXPECT_EQ(name.size(), std::string("/d/config.json.bad-20260101-120000").size()) << name;
}

TEST(BoundedJsonTest, CountsNestingOutsideStringsOnly) {
  struct Case {
    std::string text;
    size_t depth;
  };
  const Case cases[] = {
      {"1", 0},
      {"[]", 1},
      {R"({"a": [{"b": []}]})", 4},
      {R"(["[[[[", "\"[[["])", 1},
      {R"(["\\", [2]])", 2},
      {"]]]][", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(json_nesting_depth(c.text), c.depth) << c.text;
  const std::string at_limit =
      std::string(kJsonDepthLimit, '[') + std::string(kJsonDepthLimit, ']');
  EXPECT_EQ(parse_bounded_json(at_limit).dump(), at_limit);
  EXPECT_THROW(parse_bounded_json("[" + at_limit + "]"), json::parse_error);
  EXPECT_THROW(parse_bounded_json<nlohmann::ordered_json>(std::string(10'000'000, '{')),
               json::parse_error);
}

TEST_F(ConfigTest, SavingWritesAllTwentyKeysInOrderAndDropsTheRest) {
  write(
      R"({"zzz": 1, "startup_animation": {"enabled": false, "seconds": 6}, "adb_path": " adb "})");
  AppConfig config;
  ASSERT_EQ(load(config), ConfigLoadStatus::kLoaded);
  config.game_package = "com.game.ninja ";
  testing::PrintCapture printed;
  ASSERT_TRUE(save(config));
  EXPECT_EQ(printed.lines(), std::vector<std::string>{"配置已保存"});

  const std::string text = read();
  EXPECT_EQ(text.rfind("{\n  \"adb_path\": \"adb\",\n  \"tow_password\": \"\",\n", 0), 0u) << text;
  EXPECT_NE(text.find("\"sa_country\": \"波之国\""), std::string::npos);  // not escaped
  const auto saved = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : saved.items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, std::vector<std::string>(kConfigKeys.begin(), kConfigKeys.end()));
  EXPECT_EQ(saved["startup_animation"], false);  // the plain form; the seconds are gone
  EXPECT_EQ(saved["haijiao_5x_event"], "0,1,1|0,2,2");
  EXPECT_EQ(saved["timer_shutdown_seconds"], 3600);
  EXPECT_EQ(saved["game_package"], "com.game.ninja");
  EXPECT_EQ(saved["game_activity"], "");
}

TEST_F(ConfigTest, ThePasswordIsStoredProtectedAndReadBack) {
  write(R"({"tow_password": "abcdefgh"})");
  AppConfig config;
  ASSERT_EQ(load(config), ConfigLoadStatus::kLoaded);
  EXPECT_EQ(config.tow_password, "abcdef");
  ASSERT_TRUE(save(config));
  const std::string text = read();
  EXPECT_EQ(text.find("abcdef"), std::string::npos);
  const std::string stored = json::parse(text)["tow_password"];
  EXPECT_FALSE(stored.empty());

  AppConfig again;
  ASSERT_EQ(load(again), ConfigLoadStatus::kLoaded);
  EXPECT_EQ(again.tow_password, "abcdef");
}

TEST_F(ConfigTest, APasswordThatCannotBeOpenedIsNoPassword) {
  AppConfig config;
  config.tow_password = "123456";
  ASSERT_TRUE(save(config));
  const std::string stored = json::parse(read())["tow_password"];
  struct Case {
    const char* name;
    std::function<std::unique_ptr<SecretStore>()> store;
    std::string why;
  };
  const Case cases[] = {
      {"another user's key",
       [&] { return std::make_unique<KeyFileSecretStore>((folder / "other.key").string()); },
       "no key file " + (folder / "other.key").string()},
      {"a key that is not this one",
       [&] {
         auto other = std::make_unique<KeyFileSecretStore>((folder / "fresh.key").string());
         std::string error;
         other->protect("x", error);  // makes a key of its own
         return other;
       },
       "the key file " + (folder / "fresh.key").string() + " does not open it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = c.store();
    AppConfig loaded;
    testing::PrintCapture printed;
    EXPECT_EQ(load_config_file(path, *store, loaded), ConfigLoadStatus::kFailed);
    // Its text is not taken for the password (its first six characters were).
    EXPECT_EQ(loaded.tow_password, "");
    EXPECT_TRUE(printed.contains("已保存的二级密码无法解密，已按未设置处理: " + c.why))
        << ::testing::PrintToString(printed.lines());
  }
  // The sealed value is kept in the file set aside before it is replaced.
  KeyFileSecretStore other((folder / "other.key").string());
  testing::PrintCapture printed;
  ASSERT_TRUE(save_config_file(path, other, AppConfig()));
  EXPECT_EQ(printed.count_prefix("无法读取的配置文件已保留为: "), 1u);
}

TEST_F(ConfigTest, ADamagedKeyFileCostsThePasswordAlone) {
  std::string error;
  ASSERT_TRUE(secrets->protect("x", error));
  std::ofstream(secrets->key_file(), std::ios::binary | std::ios::trunc) << "short";
  AppConfig config;
  config.adb_path = "/new/adb";
  config.tow_password = "123456";
  testing::PrintCapture printed;
  EXPECT_TRUE(save(config));
  EXPECT_EQ(printed.lines(),
            (std::vector<std::string>{"配置已保存", "二级密码未能保存: the key file " +
                                                        secrets->key_file() + " is damaged"}));
  const json saved = json::parse(read());
  EXPECT_EQ(saved["adb_path"], "/new/adb");
  EXPECT_EQ(saved["tow_password"], "");
  EXPECT_EQ(read().find("123456"), std::string::npos);
}

TEST_F(ConfigTest, TheKeyIsTheOwnersAndEveryProtectionDiffers) {
  std::string error;
  auto first = secrets->protect("123456", error);
  auto second = secrets->protect("123456", error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_NE(*first, *second);
  EXPECT_EQ(secrets->unprotect(*first), "123456");
  struct stat info {};
  ASSERT_EQ(::stat(secrets->key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  for (const char* stored : {"", "123456", "bm90IHNlYWxlZA==", "%%%"})
    EXPECT_FALSE(secrets->unprotect(stored)) << stored;
  std::string tampered = *first;
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(secrets->unprotect(tampered));
}

TEST_F(ConfigTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string old = R"({"adb_path": "/old/adb"})";
  write(old);
  // The disk gives out half-way through the new file.
  const std::string error = write_file_atomically(
      path, std::string(4096, 'n'), [](QIODevice& file, const std::string& bytes) {
        file.write(bytes.data(), static_cast<qint64>(bytes.size() / 2));
        return false;
      });
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read(), old);

  // A place that cannot hold the file at all.
  testing::PrintCapture printed;
  const std::string blocked = (folder / "config.json" / "config.json").string();
  EXPECT_FALSE(save_config_file(blocked, *secrets, AppConfig()));
  EXPECT_EQ(printed.count_prefix("保存配置失败: 无法写入 "), 1u);
  EXPECT_EQ(read(), old);

  // A read-only directory (the permission bits do not bind root).
  if (::geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(save(AppConfig()));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(read(), old);
  }
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), {}).size(), 1u)
      << "a temporary file was left behind";
}

TEST(JsonTruthTest, FollowsTheTruthRule) {
  for (const char* falsy : {"false", "null", "0", "0.0", "\"\"", "[]", "{}"})
    EXPECT_FALSE(json_truth(json::parse(falsy))) << falsy;
  for (const char* truthy : {"true", "1", "-2", "0.5", "\"0\"", "[0]", "{\"a\": 0}"})
    EXPECT_TRUE(json_truth(json::parse(truthy))) << truthy;
}

TEST(RemoteLocationsTest, DerivesTheAddressesFromOwnerAndRepository) {
  const RemoteLocations places{"https://host.example", "o", "r"};
  EXPECT_EQ(places.repo_url(), "https://host.example/o/r");
  EXPECT_EQ(places.raw_base(), "https://host.example/o/r/raw/master/");
  EXPECT_EQ(places.update_manifest_url(),
            "https://host.example/o/r/raw/master/assets/configs/update.json");
  EXPECT_EQ(
      places.activity_guide_api(),
      "https://host.example/api/v5/repos/o/r/contents/assets/home/activity_guides?ref=master");
  EXPECT_EQ(places.activity_guide_tree_url(),
            "https://host.example/o/r/tree/master/assets/home/activity_guides");
  EXPECT_EQ(remote_locations().branch, "master");
  EXPECT_EQ(remote_locations().host.rfind("https://", 0), 0u);
}

TEST(ProgramVersionTest, AStampedVersionWinsOverTheCompiledOne) {
  const auto folder =
      std::filesystem::temp_directory_path() /
      ("quillet-version-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  const std::string compiled = "v4.0-beta.261023";
  EXPECT_EQ(program_version_in(folder.string(), compiled), compiled) << "no stamp";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4.0.1\n", "v4.0.1"},
      {"v4.1-beta.1", "v4.1-beta.1"},
      {"\xEF\xBB\xBF  4.2.0 \r\nnotes", "v4.2.0"},
      {"", compiled},
      {"<b>4.0</b>", compiled},
      {std::string(65, '1'), compiled},
  };
  for (const auto& [stamp, shown] : cases) {
    std::ofstream(folder / "version.txt", std::ios::binary) << stamp;
    EXPECT_EQ(program_version_in(folder.string(), compiled), shown) << stamp;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillet
