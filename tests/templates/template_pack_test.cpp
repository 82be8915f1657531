#include "templates/template_pack.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include "support/file_tree.h"
#include "support/png_fixtures.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::tree_of;
using testing::write_bytes;
using testing::ZipFixture;

bool known_entry(const std::string& entry) {
  return entry.rfind("jjc/", 0) == 0 || entry.rfind("organization/", 0) == 0;
}

std::string sha256_of(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<int>(bytes.size())),
                                  QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// pack.json for the members given.
std::string manifest_of(const std::vector<std::pair<std::string, std::string>>& members) {
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& [entry, bytes] : members)
    entries.push_back({{"entry", entry}, {"sha256", sha256_of(bytes)}});
  return nlohmann::json{{"name", "p"},
                        {"note", ""},
                        {"screen_width", 1280},
                        {"screen_height", 720},
                        {"entries", entries}}
      .dump();
}

// Sets a PNG's header field and mends the chunk's CRC, so only the declared
// values are wrong.
std::string with_header(std::string png, size_t offset, const std::string& field) {
  png.replace(offset, field.size(), field);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i)
    png[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
  return png;
}

std::string be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

const std::string kGoodPng = testing::encode_png(testing::noise_image(24, 12, 3, 1));

struct Packs {
  testing::TempDir dir;
  TemplateFolders mine{(dir.path() / "shipped").string(),
                       (dir.path() / "a/user_templates").string()};
  TemplateFolders theirs{(dir.path() / "shipped").string(),
                         (dir.path() / "b/user_templates").string()};
  std::string zip = dir.file("pack.zip");
};

TEST(TemplatePack, ExportedTemplatesComeThroughAnImportByteForByte) {
  Packs p;
  write_bytes(fs::u8path(p.mine.user) / "jjc/jjc_ready.png", kGoodPng);
  const std::string rgba = testing::encode_png(testing::noise_image(10, 30, 4, 2));
  write_bytes(fs::u8path(p.mine.user) / "organization/yabiao/good_level/level_A.png", rgba);
  write_bytes(fs::u8path(p.mine.user) / "jjc/not_searched.png", kGoodPng);
  const PackResult exported = export_template_pack(p.mine, p.zip, "我的模板", "真机截图");
  ASSERT_TRUE(exported.ok) << exported.error;
  ASSERT_EQ(exported.info.entries.size(), 2u);
  EXPECT_EQ(exported.skipped, std::vector<std::string>{"jjc/not_searched.png"})
      << "a file no script searches could not be imported anywhere";
  fs::remove(fs::u8path(p.mine.user) / "jjc/not_searched.png");
  EXPECT_EQ(exported.info.entries[0].sha256, sha256_of(kGoodPng));

  const PackResult inspected = inspect_template_pack(p.zip, known_entry);
  ASSERT_TRUE(inspected.ok) << inspected.error;
  EXPECT_EQ(inspected.info.name, "我的模板");
  EXPECT_EQ(inspected.info.note, "真机截图");
  EXPECT_EQ(inspected.info.screen_width, 1280);
  EXPECT_TRUE(tree_of(p.theirs.user).empty()) << "inspecting writes nothing";

  const PackResult imported = import_template_pack(p.theirs, p.zip, known_entry);
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(imported.added,
            (std::vector<std::string>{"jjc/jjc_ready.png",
                                      "organization/yabiao/good_level/level_A.png"}));
  EXPECT_TRUE(imported.replaced.empty());
  EXPECT_TRUE(imported.backup.empty());
  EXPECT_EQ(tree_of(p.theirs.user), tree_of(p.mine.user));
}

TEST(TemplatePack, ImportSaysWhatItReplacesAndKeepsThoseInOneBackup) {
  Packs p;
  write_bytes(fs::u8path(p.mine.user) / "jjc/jjc_ready.png", kGoodPng);
  write_bytes(fs::u8path(p.mine.user) / "jjc/jjc_first.png", kGoodPng);
  ASSERT_TRUE(export_template_pack(p.mine, p.zip, "", "").ok);
  write_bytes(fs::u8path(p.theirs.user) / "jjc/jjc_ready.png", "their own a");
  const PackResult preview = inspect_template_pack_for(p.theirs, p.zip, known_entry);
  ASSERT_TRUE(preview.ok);
  EXPECT_EQ(preview.replaced, std::vector<std::string>{"jjc/jjc_ready.png"});
  EXPECT_EQ(preview.added, std::vector<std::string>{"jjc/jjc_first.png"});

  const PackResult imported = import_template_pack(p.theirs, p.zip, known_entry);
  ASSERT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(imported.replaced, std::vector<std::string>{"jjc/jjc_ready.png"});
  ASSERT_FALSE(imported.backup.empty());
  EXPECT_EQ(tree_of(imported.backup),
            (std::map<std::string, std::string>{{"jjc/jjc_ready.png", "their own a"}}));
  EXPECT_EQ(tree_of(p.theirs.user), tree_of(p.mine.user));
}

TEST(TemplatePack, NothingToExportIsAnError) {
  Packs p;
  const PackResult exported = export_template_pack(p.mine, p.zip, "", "");
  EXPECT_FALSE(exported.ok);
  EXPECT_FALSE(exported.error.empty());
  EXPECT_FALSE(fs::exists(p.zip));
}

struct HostileCase {
  const char* label;
  std::function<ZipFixture()> pack;
  const char* error_part;  // the refusal's line says this
};

ZipFixture with_pack_json(std::vector<std::pair<std::string, std::string>> members) {
  ZipFixture zip;
  for (const auto& [name, bytes] : members)
    zip.file(name, bytes);
  zip.file("pack.json", manifest_of(members));
  return zip;
}

const std::string kZeros(20 * 1024 * 1024, '\0');

const HostileCase kHostile[] = {
    {"MemberOutsideTheFolder",
     [] {
       return with_pack_json({{"jjc/a.png", kGoodPng}, {"../../escape.png", kGoodPng}});
     },
     "路径非法"},
    {"AbsoluteMember",
     [] {
       return with_pack_json({{"/tmp/escape.png", kGoodPng}});
     },
     "路径非法"},
    {"Link",
     [] {
       ZipFixture zip = with_pack_json({{"jjc/a.png", kGoodPng}});
       zip.file("jjc/b.png", "/etc/passwd", 0120777);
       return zip;
     },
     "链接"},
    {"NameNotInTheCatalogue",
     [] {
       return with_pack_json({{"menu/unknown.png", kGoodPng}});
     },
     "未知模板"},
    {"HeaderDeclaringAHugePicture",
     [] {
       return with_pack_json(
           {{"jjc/a.png", with_header(kGoodPng, 16, be32(100000) + be32(100000))}});
     },
     "100000×100000"},
    {"SixteenBitPng",
     [] {
       cv::Mat deep(12, 12, CV_16UC3, cv::Scalar(1000, 20000, 65000));
       return with_pack_json({{"jjc/a.png", testing::encode_png(deep)}});
     },
     "8 位"},
    {"PalettePng",
     [] {
       return with_pack_json({{"jjc/a.png", with_header(kGoodPng, 25, "\x03")}});
     },
     "调色板"},
    {"ZipBombMember",
     [] {
       return with_pack_json({{"jjc/a.png", kZeros}});
     },
     "过大"},
    {"ZipBombManyMembers",
     [] {
       std::vector<std::pair<std::string, std::string>> members;
       for (int i = 0; i < 10; ++i)
         members.push_back({"jjc/bomb" + std::to_string(i) + ".png", kZeros.substr(0, 3600000)});
       return with_pack_json(members);
     },
     "过大"},
    {"TooManyMembers",
     [] {
       ZipFixture zip;
       for (int i = 0; i < 600; ++i)
         zip.file("jjc/m" + std::to_string(i) + ".png", kGoodPng);
       return zip;
     },
     "成员过多"},
    {"NoPackJson",
     [] {
       ZipFixture zip;
       zip.file("jjc/a.png", kGoodPng);
       return zip;
     },
     "pack.json"},
    {"DigestMismatch",
     [] {
       ZipFixture zip;
       zip.file("jjc/a.png", kGoodPng);
       zip.file("pack.json", manifest_of({{"jjc/a.png", "other bytes"}}));
       return zip;
     },
     "SHA-256"},
    {"NotAPng",
     [] {
       return with_pack_json({{"jjc/a.png", "GIF89a..."}});
     },
     "不是 PNG"},
};

class HostilePack : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePack, IsRefusedWithAClearLineAndNothingWritten) {
  Packs p;
  write_bytes(fs::u8path(p.theirs.user) / "jjc/a.png", "their own a");
  const auto before = tree_of(p.dir.path());
  ASSERT_TRUE(GetParam().pack().write(p.zip));
  const auto with_zip = tree_of(p.dir.path());

  const PackResult inspected = inspect_template_pack(p.zip, known_entry);
  EXPECT_FALSE(inspected.ok);
  const PackResult imported = import_template_pack(p.theirs, p.zip, known_entry);
  EXPECT_FALSE(imported.ok);
  EXPECT_NE(imported.error.find(GetParam().error_part), std::string::npos) << imported.error;
  EXPECT_EQ(tree_of(p.dir.path()), with_zip) << "nothing written";
  EXPECT_FALSE(fs::exists(p.dir.path() / "escape.png"));
  EXPECT_EQ(before.size() + 1, with_zip.size());
}

INSTANTIATE_TEST_SUITE_P(Packs, HostilePack, ::testing::ValuesIn(kHostile),
                         [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace quillet
