// The carousel's slides, timing and dots, the cover crop, and the image
// cache's one request per address, against a loopback server.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <filesystem>

#include <zlib.h>

#include "home/service_fixture.h"
#include "net/http_client.h"
#include "support/jpeg_fixtures.h"
#include "ui/home/carousel.h"
#include "ui/home/cover_label.h"
#include "ui/home/image_cache.h"
#include "utils/resource_path.h"

namespace quillet::ui {
namespace {

using nlohmann::json;
using quillet::home::testing::ServiceBed;
using quillet::home::testing::wait_until;

ImageCache::Settings loopback_images() {
  return {"localhost", "https://www.video.test/",
          home::testing::HttpsTestServer::trusted_authority(), ""};
}

json video_slide(const std::string& bvid, const std::string& image = "") {
  return {{"title", "视频" + bvid},
          {"url", "https://v.test/" + bvid},
          {"bvid", bvid},
          {"dynamic", true},
          {"image", image}};
}

void click(QWidget* target, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

TEST(FixedBannersTest, OwnSlideFirstThenThreeDistinctVideoSlides) {
  json given = json::array(
      {video_slide("BV1"), json{{"title", "静态"}, {"url", "https://s.test"}}, video_slide("BV1"),
       video_slide("BV2"), json{{"dynamic", true}, {"url", "https://u.test/3"}},
       json{{"dynamic", true}, {"url", "https://u.test/3"}}, video_slide("BV5")});
  const json slides = fixed_banners(given);
  ASSERT_EQ(slides.size(), 4u);
  EXPECT_EQ(slides[0]["image"], QLT_BANNER_PATH);
  EXPECT_EQ(slides[0]["overlay"], false);
  EXPECT_EQ(slides[0]["fit"], "contain");
  EXPECT_EQ(slides[0]["url"], "");
  EXPECT_EQ(slides[1]["bvid"], "BV1");
  EXPECT_EQ(slides[2]["bvid"], "BV2");
  EXPECT_EQ(slides[3]["url"], "https://u.test/3");
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(slides[i]["subtitle"], "B站官方·最新爆料");
  EXPECT_EQ(fixed_banners(json()).size(), 1u);
}

class CarouselTest : public ::testing::Test {
 protected:
  CarouselTest() : cache(loopback_images()), carousel(&cache) { carousel.resize(800, 290); }
  void set_videos(int count) {
    json slides = json::array();
    for (int i = 0; i < count; ++i)
      slides.push_back(video_slide("BV" + std::to_string(i)));
    carousel.set_slides(fixed_banners(slides));
  }
  ImageCache cache;
  Carousel carousel;
};

TEST_F(CarouselTest, EachDotsCentreAndHalvesSelectThatDot) {
  set_videos(3);
  ASSERT_EQ(carousel.slide_count(), 4);
  QSignalSpy links(&carousel, &Carousel::link_activated);
  for (int target = 0; target < 4; ++target) {
    for (int dx : {-7, -4, 0, 4, 7}) {
      carousel.set_current(target == 0 ? 3 : 0);
      const QPoint at = carousel.dot_centre(target) + QPoint(dx, 0);
      click(&carousel, at);
      EXPECT_EQ(carousel.current_index(), target) << "dot " << target << " dx " << dx;
    }
  }
  EXPECT_EQ(links.count(), 0);  // the first dot's left half no longer opens the link

  // The dot drawn brightest is the one the click chose.
  click(&carousel, carousel.dot_centre(2));
  const QImage shown = carousel.grab().toImage();
  const auto brightness = [&](int i) { return qGray(shown.pixel(carousel.dot_centre(i))); };
  for (int i : {0, 1, 3})
    EXPECT_GT(brightness(2), brightness(i) + 40) << i;

  // Right of the last dot, and a right-button click: the link, or nothing.
  click(&carousel, QPoint(carousel.width() - 5, carousel.dot_centre(0).y()));
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links[0][0].toString(), "https://v.test/BV1");
  click(&carousel, carousel.dot_centre(0), Qt::RightButton);
  EXPECT_EQ(carousel.current_index(), 2);
}

TEST_F(CarouselTest, OneSlideHasNoDotsNoRotationAndNoLink) {
  set_videos(0);
  EXPECT_EQ(carousel.slide_count(), 1);
  EXPECT_FALSE(carousel.rotating());
  carousel.next_slide();
  carousel.prev_slide();
  EXPECT_EQ(carousel.current_index(), 0);
  QSignalSpy links(&carousel, &Carousel::link_activated);
  click(&carousel, carousel.dot_centre(0));
  click(&carousel, QPoint(400, 100));
  EXPECT_EQ(links.count(), 0);  // the program's own slide has no link
  carousel.set_slides(json::array());
  EXPECT_TRUE(carousel.current_slide().empty());
  carousel.set_current(2);
  EXPECT_EQ(carousel.current_index(), 0);
}

TEST_F(CarouselTest, RotatesEverySixAndAHalfSecondsAndPausesUnderThePointer) {
  set_videos(2);
  EXPECT_TRUE(carousel.rotating());
  carousel.prev_slide();
  EXPECT_EQ(carousel.current_index(), 2);  // back from the first is the last
  carousel.next_slide();
  EXPECT_EQ(carousel.current_index(), 0);
  carousel.set_current(9);
  EXPECT_EQ(carousel.current_index(), 2);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(&carousel, &enter);
  EXPECT_FALSE(carousel.rotating());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&carousel, &leave);
  EXPECT_TRUE(carousel.rotating());
}

TEST(CoverCropTest, ScalesToCoverAndCutsTheCentre) {
  QPixmap image(200, 100);
  image.fill(Qt::green);
  {
    QPainter painter(&image);
    painter.fillRect(0, 0, 50, 100, Qt::red);
    painter.fillRect(150, 0, 50, 100, Qt::blue);
  }
  const auto crop = cover_pixmap(image, 100, 100);
  ASSERT_TRUE(crop.has_value());
  EXPECT_EQ(crop->size(), QSize(100, 100));
  const QImage pixels = crop->toImage();
  EXPECT_EQ(QColor(pixels.pixel(2, 50)), QColor(Qt::green));
  EXPECT_EQ(QColor(pixels.pixel(97, 50)), QColor(Qt::green));
  const auto wide = cover_pixmap(image, 400, 50);  // scaled to 400 x 200, rows 75..124
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(QColor(wide->toImage().pixel(10, 25)), QColor(Qt::red));
  EXPECT_FALSE(cover_pixmap(std::nullopt, 10, 10).has_value());
  EXPECT_FALSE(cover_pixmap(image, 0, 10).has_value());
}

TEST(CoverCropTest, AStripOfExtremeAspectIsCutBeforeItIsScaled) {
  // Scaled whole, a 10 x 1500 strip covering 860 x 96 would be 860 x 129000.
  QPixmap strip(10, 1500);
  strip.fill(Qt::blue);
  {
    QPainter painter(&strip);
    painter.fillRect(0, 745, 10, 10, Qt::red);
  }
  const auto crop = cover_pixmap(strip, 860, 96);
  ASSERT_TRUE(crop.has_value());
  EXPECT_EQ(crop->size(), QSize(860, 96));
  EXPECT_EQ(QColor(crop->toImage().pixel(430, 48)), QColor(Qt::red));

  CoverLabel label;
  label.resize(860, 96);
  label.set_pixmap(strip);
  const QImage shown = label.grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(430, 48)), QColor(Qt::red));
}

class ImageCacheTest : public ::testing::Test {
 protected:
  home::testing::ScopedNetworkOn network;
  ServiceBed bed;
  ImageCache cache{loopback_images()};
  QObject owner;
};

TEST_F(ImageCacheTest, TwoWaitersMakeOneRequestAndBothGetTheImage) {
  bed.server.serve("/pic/a.png", home::testing::picture_bytes(), "image/png");
  const QString address = QString::fromStdString(bed.server.url("/pic/a.png"));
  std::vector<bool> got;
  for (int i = 0; i < 2; ++i)
    cache.load(address, &owner, [&](const std::optional<QPixmap>& image) {
      got.push_back(image.has_value() && image->width() == 16);
    });
  ASSERT_TRUE(wait_until([&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<bool>{true, true}));
  const auto requests = bed.server.requests_for("/pic/a.png");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers.at("user-agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
  EXPECT_EQ(requests[0].headers.at("referer"), "https://www.video.test/");

  // Cached: answered at once, no second request.
  bool again = false;
  cache.load(" " + address + " ", &owner,
             [&](const std::optional<QPixmap>& image) { again = image.has_value(); });
  EXPECT_TRUE(again);
  EXPECT_EQ(cache.requests_sent(), 1);
}

TEST_F(ImageCacheTest, FailuresAreAskedAgainAndGoneReceiversAreNotCalled) {
  bed.server.serve("/pic/bad.png", home::testing::error_page(2000), "text/html");
  const QString bad = QString::fromStdString(bed.server.url("/pic/bad.png"));
  int answers = 0;
  for (int round = 0; round < 2; ++round) {
    bool done = false;
    cache.load(bad, &owner, [&](const std::optional<QPixmap>& image) {
      EXPECT_FALSE(image.has_value());
      done = true;
      ++answers;
    });
    ASSERT_TRUE(wait_until([&] { return done; }));
  }
  EXPECT_EQ(bed.server.requests_for("/pic/bad.png").size(), 2u);

  // A receiver destroyed while its image loads is never called back.
  bed.server.serve("/pic/b.png", home::testing::picture_bytes(), "image/png");
  const QString good = QString::fromStdString(bed.server.url("/pic/b.png"));
  auto card = std::make_unique<QObject>();
  bool late_call = false;
  bool kept = false;
  cache.load(good, card.get(), [&](const std::optional<QPixmap>&) { late_call = true; });
  cache.load(good, &owner, [&](const std::optional<QPixmap>& image) { kept = image.has_value(); });
  card.reset();
  ASSERT_TRUE(wait_until([&] { return kept; }));
  EXPECT_FALSE(late_call);

  // Files: a missing one gives nothing, every time.
  for (const char* missing : {"/no/such/cover.jpg", "assets/home/none.png", "  "}) {
    bool answered = false;
    cache.load(missing, &owner,
               [&](const std::optional<QPixmap>& image) { answered = !image.has_value(); });
    EXPECT_TRUE(answered) << missing;
  }
}

TEST_F(ImageCacheTest, ADeletedCoverFileFallsBackAndReplacedSlidesGetNoOldImage) {
  bed.server.serve("/pic/remote.png", home::testing::picture_bytes(), "image/png");
  const std::string remote = bed.server.url("/pic/remote.png");
  Carousel carousel(&cache);
  json slide = video_slide("BV1", bed.dir.file("covers/BV1.jpg"));  // no such file
  slide["remote_image"] = remote;
  carousel.set_slides(json::array({slide}));
  ASSERT_TRUE(wait_until([&] { return carousel.has_image(0); }));

  // New slides while the old ones' images are on their way.
  ImageCache fresh(loopback_images());
  Carousel replaced(&fresh);
  replaced.set_slides(json::array({video_slide("BV1", remote), video_slide("BV2", remote)}));
  replaced.set_slides(json::array({video_slide("BV3", bed.server.url("/pic/missing.png"))}));
  ASSERT_TRUE(wait_until([&] { return fresh.requests_sent() == 2 && fresh.waiting() == 0; }));
  EXPECT_EQ(replaced.slide_count(), 1);
  EXPECT_FALSE(replaced.has_image(0));
}

// Local sources come from the feed as well: only files under the resource
// root or the cache folder are opened, judged after ".." and links resolve.
TEST_F(ImageCacheTest, OpensLocalFilesOnlyUnderTheResourcesOrTheCacheFolder) {
  namespace fs = std::filesystem;
  ImageCache::Settings settings = loopback_images();
  settings.cache_dir = bed.context.cache_dir;
  ImageCache guarded(settings);
  const std::string cover = bed.cache_file("covers/BV1.jpg");
  const std::string outside = bed.dir.file("elsewhere/x.png");
  for (const std::string& path : {cover, outside})
    home::testing::write_text(path, home::testing::picture_bytes());
  const std::string link = bed.cache_file("covers/link.png");
  fs::create_symlink(outside, link);
  const std::string climbing =
      "assets/../" + fs::relative(outside, resource_root()).generic_string();

  struct Case {
    std::string source;
    bool opened;
  };
  const std::vector<Case> cases{
      {QLT_BANNER_PATH, true},
      {cover, true},
      {bed.context.cache_dir + "/covers/../covers/BV1.jpg", true},
      {"\\\\host\\share\\x.png", false},
      {"//host/share/x.png", false},
      {"/\\host/share/x.png", false},
      {"/" + cover, false},  // the cover here, a network share on Windows
      {outside, false},
      {bed.context.cache_dir + "/../elsewhere/x.png", false},
      {link, false},
      {climbing, false},
  };
  for (const Case& row : cases) {
    std::optional<bool> opened;
    guarded.load(QString::fromStdString(row.source), &owner,
                 [&](const std::optional<QPixmap>& image) { opened = image.has_value(); });
    ASSERT_TRUE(opened.has_value()) << row.source;  // local files answer at once
    EXPECT_EQ(*opened, row.opened) << row.source;
    EXPECT_EQ(guarded.local_file(QString::fromStdString(row.source)).has_value(), row.opened)
        << row.source;
  }
  EXPECT_EQ(guarded.requests_sent(), 0);

  // Without a cache folder only the resources remain.
  bool cover_opened = true;
  cache.load(QString::fromStdString(cover), &owner,
             [&](const std::optional<QPixmap>& image) { cover_opened = image.has_value(); });
  EXPECT_FALSE(cover_opened);
}

// `bytes` in gzip's format, as a server sends a "Content-Encoding: gzip" body.
std::string gzipped(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Qt asks for gzip on its own and inflates before anything here sees the
// body: the cache asks for the body as sent and refuses any encoding, so a
// small reply cannot grow past the limit, and an encoded picture is none.
TEST_F(ImageCacheTest, AsksForTheBodyAsSentAndRefusesAnEncodedOne) {
  ImageCache::Settings settings = loopback_images();
  settings.max_body_bytes = 1 << 20;
  ImageCache bounded(settings);
  const std::string bomb = gzipped(std::string(std::size_t(64) << 20, '\0'));
  ASSERT_LT(bomb.size(), 256u << 10);
  bed.server.serve_encoded("/pic/bomb.png", bomb, "gzip", "image/png");
  bed.server.serve_encoded("/pic/zipped.png", gzipped(home::testing::picture_bytes()), "gzip",
                           "image/png");
  bed.server.serve_encoded("/pic/deflated.png", home::testing::picture_bytes(), "deflate",
                           "image/png");
  for (const char* path : {"/pic/bomb.png", "/pic/zipped.png", "/pic/deflated.png"}) {
    std::optional<bool> got;
    bounded.load(QString::fromStdString(bed.server.url(path)), &owner,
                 [&](const std::optional<QPixmap>& image) { got = image.has_value(); });
    ASSERT_TRUE(wait_until([&] { return got.has_value(); })) << path;
    EXPECT_FALSE(*got) << path;
    const auto requests = bed.server.requests_for(path);
    ASSERT_EQ(requests.size(), 1u) << path;
    EXPECT_EQ(requests[0].headers.at("accept-encoding"), "identity") << path;
  }
  EXPECT_EQ(bounded.waiting(), 0);
}

// Only the most recently used pictures stay decoded; one let go is fetched
// again when asked for.
TEST_F(ImageCacheTest, KeepsABoundedNumberOfDecodedPictures) {
  ImageCache::Settings settings = loopback_images();
  settings.max_kept_pictures = 3;
  ImageCache bounded(settings);
  auto address = [&](int i) {
    return QString::fromStdString(bed.server.url("/pic/" + std::to_string(i) + ".png"));
  };
  auto load = [&](int i) {
    std::optional<bool> got;
    bounded.load(address(i), &owner,
                 [&](const std::optional<QPixmap>& image) { got = image.has_value(); });
    EXPECT_TRUE(wait_until([&] { return got.has_value(); })) << i;
    return got.value_or(false);
  };
  for (int i = 0; i < 6; ++i) {
    bed.server.serve("/pic/" + std::to_string(i) + ".png", home::testing::picture_bytes(),
                     "image/png");
    EXPECT_TRUE(load(i));
    EXPECT_LE(bounded.kept(), 3);
  }
  EXPECT_EQ(bounded.requests_sent(), 6);
  EXPECT_TRUE(load(3));  // kept: no request, and now the most recent
  EXPECT_EQ(bounded.requests_sent(), 6);
  EXPECT_TRUE(load(0));  // let go long ago: asked again, pushing 4 out
  EXPECT_EQ(bounded.requests_sent(), 7);
  EXPECT_TRUE(load(3));
  EXPECT_EQ(bounded.requests_sent(), 7);
  EXPECT_TRUE(load(4));
  EXPECT_EQ(bounded.requests_sent(), 8);
  EXPECT_EQ(bounded.kept(), 3);
}

// The lying JPEG (FF 00 after the start of image hides the real frame from
// a naive walker behind a 1x1 one): the decoder's own size decides.
TEST(ImageCacheDecodeTest, ALyingJpegIsDecodedOnlyWithinTheBounds) {
  EXPECT_FALSE(
      ImageCache::decoded(QByteArray::fromStdString(quillet::testing::lying_jpeg(40000, 40000))));
  const auto fair =
      ImageCache::decoded(QByteArray::fromStdString(quillet::testing::lying_jpeg(300, 200)));
  ASSERT_TRUE(fair);
  EXPECT_EQ(fair->size(), QSize(300, 200));
}

struct HostileImage {
  const char* name;
  std::function<void(home::testing::HttpsTestServer&, const std::string& path)> route;
};

class ImageCacheHostileTest : public ImageCacheTest,
                              public ::testing::WithParamInterface<HostileImage> {};

// Each misbehaving host ends in no image, within the cache's own limits,
// with nothing left waiting.
TEST_P(ImageCacheHostileTest, EndsInNoImageAndNothingWaiting) {
  ImageCache::Settings settings = loopback_images();
  settings.max_body_bytes = 1 << 20;
  settings.connect_timeout_ms = 1000;
  settings.read_timeout_ms = 400;
  settings.total_timeout_ms = 1500;
  ImageCache bounded(settings);
  GetParam().route(bed.server, "/hostile.png");
  bool answered = false, got_image = true;

  bounded.load(QString::fromStdString(bed.server.url("/hostile.png")), &owner,
               [&](const std::optional<QPixmap>& image) {
                 answered = true;
                 got_image = image.has_value();
               });

  ASSERT_TRUE(wait_until([&] { return answered; }));
  EXPECT_FALSE(got_image);
  EXPECT_EQ(bounded.waiting(), 0);
  bed.server.release_stalls();
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ImageCacheHostileTest,
    ::testing::Values(
        HostileImage{"DeclaresTwentyThousandSquare",
                     [](auto& s, const std::string& p) {
                       s.serve(p, home::testing::png_declaring(20000, 20000), "image/png");
                     }},
        HostileImage{"LongerThanTheBodyLimit",
                     [](auto& s, const std::string& p) {
                       s.serve(p, home::testing::picture_bytes(2 << 20), "image/png");
                     }},
        HostileImage{"NeverEnds", [](auto& s, const std::string& p) { s.endless(p); }},
        HostileImage{"DripsAByteAtATime", [](auto& s, const std::string& p) { s.drip(p, 20); }},
        HostileImage{"StallsInTheBody",
                     [](auto& s, const std::string& p) {
                       s.stall_after(p, home::testing::picture_bytes(4096), 100);
                     }},
        HostileImage{"StallsBeforeTheHeaders",
                     [](auto& s, const std::string& p) { s.stall_before_headers(p); }},
        HostileImage{"ErrorStatusWithAStalledBody",
                     [](auto& s, const std::string& p) {
                       s.stall_error_body(p, 503, std::string(4096, 'x'), 10);
                     }}),
    [](const ::testing::TestParamInfo<HostileImage>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ImageCacheTest, HonoursTheOfflineSwitchTheRequestGuardAndTheFileBounds) {
  bed.server.serve("/pic/a.png", home::testing::picture_bytes(), "image/png");
  const QString address = QString::fromStdString(bed.server.url("/pic/a.png"));
  const auto answer = [&](ImageCache& images, const QString& source) {
    std::optional<bool> got;
    images.load(source, &owner,
                [&](const std::optional<QPixmap>& image) { got = image.has_value(); });
    EXPECT_TRUE(wait_until([&] { return got.has_value(); })) << source.toStdString();
    return got.value_or(true);
  };

  qputenv("QLT_OFFLINE", "1");
  EXPECT_FALSE(answer(cache, address));
  qunsetenv("QLT_OFFLINE");
  net::RequestGuard previous = net::set_request_guard([](const QUrl&) { return false; });
  EXPECT_FALSE(answer(cache, address));
  net::set_request_guard(previous);
  EXPECT_EQ(cache.requests_sent(), 0);
  EXPECT_TRUE(bed.server.requests_for("/pic/a.png").empty());
  EXPECT_TRUE(answer(cache, address));

  // A cover file on disk is held to the same bounds as a reply.
  ImageCache::Settings settings = loopback_images();
  settings.cache_dir = bed.dir.file("cache");
  ImageCache files(settings);
  const std::string huge = bed.dir.file("cache/covers/huge.jpg");
  home::testing::write_text(huge, home::testing::png_declaring(20000, 20000));
  EXPECT_FALSE(answer(files, QString::fromStdString(huge)));
}

}  // namespace
}  // namespace quillet::ui
