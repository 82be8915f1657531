#include <gtest/gtest.h>

#include "home/cover_store.h"
#include "image_recognition/picture_size.h"
#include "service_fixture.h"
#include "support/jpeg_fixtures.h"

namespace quillet::home {
namespace {

using quillet::testing::HttpsTestServer;
using testing::ServiceBed;
using testing::TempDir;

constexpr const char* kCoverPath = "/cover/BV1x.jpg";

TEST(CoverStoreTest, CoversNearOneKibibyteTornBodiesAndErrorPages) {
  const std::string big = testing::picture_bytes(1025);
  const std::string fresh = testing::picture_bytes(4096);
  const std::string exact = testing::picture_bytes(1024);
  using Serve = std::function<void(HttpsTestServer&)>;
  const auto serve = [](const std::string& body) {
    return Serve([body](HttpsTestServer& server) { server.serve(kCoverPath, body, "image/png"); });
  };
  struct Case {
    const char* name;
    std::optional<std::string> on_disk;
    Serve answer;
    bool requested;
    bool kept;  // a cover file is given back
    std::optional<std::string> file_after;
  };
  const Case cases[] = {
      {"valid over 1 KiB on disk: reused", big, serve(fresh), false, true, big},
      {"exactly 1 KiB on disk: fetched again", exact, serve(fresh), true, true, fresh},
      {"error page over 1 KiB on disk: fetched again", testing::error_page(2000), serve(fresh),
       true, true, fresh},
      {"body under 1 KiB: not kept", std::nullopt, serve(testing::picture_bytes(1023)), true, false,
       std::nullopt},
      {"body of exactly 1 KiB: kept", std::nullopt, serve(exact), true, true, exact},
      {"HTML error page with status 200: not kept", std::nullopt, serve(testing::error_page(3000)),
       true, false, std::nullopt},
      {"torn body: the old file stays", std::string("old"),
       [&](HttpsTestServer& server) { server.short_body(kCoverPath, fresh, 1000); }, true, false,
       std::string("old")},
      {"error status: nothing written", std::nullopt,
       [](HttpsTestServer& server) { server.fail_with(kCoverPath, 500); }, true, false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    ServiceBed bed;
    const std::string folder = bed.dir.file("covers");
    const auto file = bed.dir.path / "covers" / "BV1x.jpg";
    if (c.on_disk)
      testing::write_text(file, *c.on_disk);
    c.answer(bed.server);
    const auto got = fetch_cover(bed.context.get, folder, "BV1x", bed.server.url(kCoverPath),
                                 bed.context.sites.video_headers());
    EXPECT_EQ(bed.sent().size(), c.requested ? 1u : 0u) << c.name;
    EXPECT_EQ(got.has_value(), c.kept) << c.name;
    if (got) {
      EXPECT_EQ(*got, file.string()) << c.name;
    }
    if (c.file_after) {
      EXPECT_TRUE(testing::read_text(file) == *c.file_after) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    }
  }
}

TEST(CoverStoreTest, UnsafeIdsAndAddressesThatAreNotHttpsAreNeverUsed) {
  TempDir dir("unsafe");
  int asked = 0;
  const HttpGet counting = [&](const HttpRequest&) {
    ++asked;
    return HttpResponse{200, testing::picture_bytes(4096), ""};
  };
  for (const char* id : {"../x", "a/b", "a\\b", "C:", "", "a.b"})
    EXPECT_FALSE(fetch_cover(counting, dir.str(), id, "https://img.test/c.jpg", {})) << id;
  for (const char* address : {"\\\\host\\share\\c.jpg", "file:///c.jpg", "/etc/passwd", ""})
    EXPECT_FALSE(fetch_cover(counting, dir.str(), "BV1", address, {})) << address;
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_TRUE(decodes_as_image(testing::picture_bytes()));
  EXPECT_FALSE(decodes_as_image(testing::error_page(2000)));
  EXPECT_FALSE(decodes_as_image(""));
}

// Headers as each format writes them, cut short after the size.
std::string bytes_of(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values)
    bytes += static_cast<char>(value);
  return bytes;
}

TEST(PictureSizeTest, ReadsTheDeclaredSizeOfEachFormatWithoutDecoding) {
  const std::string riff = "RIFF" + std::string(4, '\0') + "WEBP";
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::pair<std::int64_t, std::int64_t>> size;
  };
  const Case cases[] = {
      {"PNG", testing::png_declaring(20000, 30), std::pair<std::int64_t, std::int64_t>{20000, 30}},
      {"JPEG after an APP0 segment and fill bytes",
       bytes_of({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xFF, 0xC2, 0, 11, 8, 0x01, 0x2C, 0x02,
                 0x58, 3}),
       std::pair<std::int64_t, std::int64_t>{600, 300}},
      {"GIF", "GIF89a" + bytes_of({0x20, 0x4E, 0x10, 0, 0, 0, 0, 0x2C, 0, 0,
                                   0,    0,    1,    0, 1, 0, 0, 2,    0, 0x3B}),
       std::pair<std::int64_t, std::int64_t>{20000, 16}},
      // A frame past a small screen: Qt's decoder grows the picture to hold it.
      {"GIF with a frame past its screen",
       "GIF89a" + bytes_of({1,    0,    1,    0,    0x80, 0, 0, 0,    0,    0,    0xFF,
                            0xFF, 0xFF, 0x21, 0xF9, 1,    0, 0, 0x2C, 0x00, 0x47, 0x49,
                            0x46, 0x38, 0x39, 0x61, 0x01, 0, 2, 1,    0}),
       std::pair<std::int64_t, std::int64_t>{0x4700 + 0x3938, 0x4649 + 0x0161}},
      {"GIF without a frame", "GIF89a" + bytes_of({0x20, 0x4E, 0x10, 0, 0, 0, 0, 0x3B}),
       std::nullopt},
      {"BMP drawn top-down",
       "BM" + std::string(12, '\0') + bytes_of({40, 0, 0, 0, 10, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF}),
       std::pair<std::int64_t, std::int64_t>{10, 10}},
      {"lossy WebP", riff + "VP8 " + std::string(10, '\0') + bytes_of({0x80, 0x02, 0xE0, 0x01}),
       std::pair<std::int64_t, std::int64_t>{640, 480}},
      {"lossless WebP",
       riff + "VP8L" + std::string(5, '\0') + bytes_of({0x7F, 0xC0, 0xDF, 0x01, 0}) +
           std::string(8, '\0'),
       std::pair<std::int64_t, std::int64_t>{128, 1920}},
      {"extended WebP",
       riff + "VP8X" + std::string(8, '\0') + bytes_of({0x1F, 0x4E, 0, 0x0F, 0, 0}),
       std::pair<std::int64_t, std::int64_t>{20000, 16}},
      {"torn PNG", testing::picture_bytes().substr(0, 20), std::nullopt},
      {"JPEG without a frame", bytes_of({0xFF, 0xD8, 0xFF, 0xD9}), std::nullopt},
      {"an HTML page", testing::error_page(2000), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto size = declared_picture_size(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (size) {
      EXPECT_EQ(size->width, c.size->first) << c.name;
      EXPECT_EQ(size->height, c.size->second) << c.name;
    }
  }
}

TEST(PictureSizeTest, AHugeDeclaredSizeIsRefusedBeforeAnyDecode) {
  EXPECT_TRUE(decodes_as_image(testing::picture_bytes()));
  for (const auto& [width, height] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {20000, 20000}, {8193, 10}, {10, 8193}, {8192, 4609}, {0, 12}, {0xFFFFFFFF, 1}})
    EXPECT_FALSE(decodes_as_image(testing::png_declaring(width, height))) << width << "x" << height;
  EXPECT_TRUE(decodable_picture(testing::png_declaring(8192, 4608)));
  EXPECT_TRUE(decodable_picture(testing::png_declaring(4608, 8192)));
}

// FF 00 after the start of image is a stuffed byte the decoder scans past:
// the size read is the frame the decoder finds, not the 1x1 one a walker
// that took FF 00 for a segment with a length would land on.
TEST(PictureSizeTest, ALyingJpegGivesTheSizeTheDecoderDecodes) {
  const std::string huge = quillet::testing::lying_jpeg(40000, 40000);
  ASSERT_LT(huge.size(), 1024u);
  const auto size = declared_picture_size(huge);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 40000);
  EXPECT_EQ(size->height, 40000);
  EXPECT_FALSE(decodable_picture(huge));
  EXPECT_FALSE(decodes_as_image(huge));

  // Within the bounds the same lie decodes, to the size read.
  const std::string fair = quillet::testing::lying_jpeg(300, 200);
  const auto read = declared_picture_size(fair);
  ASSERT_TRUE(read);
  const cv::Mat decoded =
      cv::imdecode(std::vector<unsigned char>(fair.begin(), fair.end()), cv::IMREAD_UNCHANGED);
  EXPECT_EQ(read->width, decoded.cols);
  EXPECT_EQ(read->height, decoded.rows);
  EXPECT_EQ(decoded.cols, 300);
}

// Where the decoder would stop with an error before any frame, no size is read.
TEST(PictureSizeTest, AJpegTheDecoderRefusesBeforeItsFrameHasNoSize) {
  const std::string frame = bytes_of({0xFF, 0xC0, 0, 11, 8, 0, 10, 0, 20, 1, 1, 0x11, 0});
  struct Case {
    const char* name;
    std::string bytes;
    bool sized;
  };
  const Case cases[] = {
      {"garbage and restart markers before the frame",
       bytes_of({0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0x00}) + frame, true},
      {"a comment of bogus length 1", bytes_of({0xFF, 0xD8, 0xFF, 0xFE, 0, 1}) + frame, true},
      {"a second start of image", bytes_of({0xFF, 0xD8, 0xFF, 0xD8}) + frame, false},
      {"a scan before the frame", bytes_of({0xFF, 0xD8, 0xFF, 0xDA, 0, 2}) + frame, false},
      {"an unknown marker", bytes_of({0xFF, 0xD8, 0xFF, 0xF0, 0, 2}) + frame, false},
      {"a frame header cut short", bytes_of({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0}), false},
  };
  for (const Case& c : cases) {
    const auto size = declared_picture_size(c.bytes);
    ASSERT_EQ(size.has_value(), c.sized) << c.name;
    if (size) {
      EXPECT_EQ(size->width, 20) << c.name;
      EXPECT_EQ(size->height, 10) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillet::home
