#include <gtest/gtest.h>

#include "home/cover_store.h"
#include "service_fixture.h"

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

}  // namespace
}  // namespace quillet::home
