// The whole home page against loopback fixtures: the remote feed's video
// slides with their covers, live announcements, the guide folder and a full
// video grid. Under a real X server (ctest runs it under xvfb-run) it also
// writes the page's picture to the path in QLT_HOME_SNAPSHOT.
#include <QBuffer>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTest>

#include "home_page_fixture.h"
#include "ui/home/activity_board.h"
#include "ui/home/carousel.h"
#include "ui/home/cover_label.h"
#include "ui/home/gift_packs.h"
#include "ui/home/home_board.h"

namespace quillet::ui {
namespace {

using home::testing::search_body;
using home::testing::search_hit;
using nlohmann::json;

constexpr const char* kNewsPath = "/list-news.shtml";

std::string news_page() {
  return home::testing::encode_as(
      R"(<html><body>
<a href="/n/1"><span class="title">《游戏》10月30日版本更新公告</span><span class="date">2026-10-30</span></a>
<a href="/n/2"><span class="title">《游戏》新区「木叶」开服公告</span><span class="date">2026-10-29</span></a>
<a href="/n/3"><span class="title">10月23日停机更新公告</span><span class="date">2026-10-23</span></a>
<a href="/n/4"><span class="title">合服公告：第12区与第13区</span><span class="date">2026-10-21</span></a>
</body></html>)",
      "GBK");
}

// Covers in warm colours, each a little different.
std::string cover_png(int shade) {
  QImage image(320, 180, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 320, 180);
  gradient.setColorAt(0, QColor(90 + shade * 20, 60 + shade * 10, 40));
  gradient.setColorAt(1, QColor(220, 150 + shade * 12, 90));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QPen(QColor(255, 250, 240, 160), 6));
  painter.drawEllipse(QPoint(160, 90), 40 + shade * 4, 40 + shade * 4);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The suite's main keeps the client off the network; this test reaches only
// its own loopback server.
struct NetworkOn {
  NetworkOn() { qunsetenv("QLT_OFFLINE"); }
  ~NetworkOn() { qputenv("QLT_OFFLINE", "1"); }
};

TEST(HomePageSnapshotTest, ShowsCarouselBoardsAndGridFromLoopback) {
  NetworkOn network;
  testing::HomePageBed bed;
  auto& server = bed.bed.server;
  const std::vector<std::string> titles = {"忍界大战：五影阵容实战", "斗祭战场冲分思路",
                                           "竞技场奥义释放时机",     "新忍者技能全解析",
                                           "一周资源规划",           "秘境探险路线"};
  std::vector<json> hits;
  for (int i = 0; i < 6; ++i) {
    const std::string pic = "/pic/" + std::to_string(i) + ".png";
    server.serve(pic, cover_png(i), "image/png");
    hits.push_back(search_hit("BV1home" + std::to_string(i), "777", titles[i],
                              1793000000 - i * 86400, server.url(pic)));
  }
  server.serve(home::kSearchPath, search_body(hits), "application/json");
  server.serve(kNewsPath, news_page(), "text/html; charset=gbk");
  server.serve("/g/1.png", cover_png(2), "image/png");
  const json contents = json::array({{{"type", "file"},
                                      {"name", "2026-10-30 周末活动.png"},
                                      {"size", 3000},
                                      {"download_url", server.url("/g/1.png")}},
                                     {{"type", "file"},
                                      {"name", "2026-10-23 版本攻略.png"},
                                      {"size", 3000},
                                      {"download_url", server.url("/g/1.png")}}});
  server.serve(home::kGuideApiPath, contents.dump(), "application/json");
  json feed = testing::test_feed();
  feed["sources"] = {{"bilibili", {{"enabled", true}, {"max_pages", 1}}}};
  bed.bed.context.clock = testing::clock_on(QDate(2026, 10, 30));
  HomePage& page = bed.open(false, feed);
  page.resize(1180, 1500);
  page.show();

  ASSERT_TRUE(home::testing::wait_until([&] {
    const bool grid_ready =
        testing::card_count(page.video_grid) == 6 &&
        dynamic_cast<HomeGuideCard*>(testing::cell(page.video_grid, 1, 2))->cover->has_image();
    return page.carousel->slide_count() == 4 && page.carousel->has_image(0) &&
           page.carousel->has_image(1) && page.news_board->update_rows().size() == 2 &&
           page.activity_board->list->count() == 2 && grid_ready;
  })) << "slides "
      << page.carousel->slide_count() << " news " << page.news_board->update_rows().size()
      << " guides " << page.activity_board->list->count() << " cards "
      << testing::card_count(page.video_grid) << " log " << bed.logged.join("\n").toStdString();
  bed.settle();
  EXPECT_EQ(page.news_board->update_rows()[0]->title(), "10月30日版本更新公告");
  EXPECT_EQ(page.news_board->server_rows().size(), 2u);
  EXPECT_EQ(page.carousel->current_slide()["image"], QLT_BANNER_PATH);
  EXPECT_EQ(page.pack_board->cards()[0]->name_label->text(), "速玉礼包");
  EXPECT_TRUE(bed.logged.isEmpty()) << bed.logged.join("\n").toStdString();

  if (QGuiApplication::platformName() == "offscreen")
    return;
  const QByteArray out = qgetenv("QLT_HOME_SNAPSHOT");
  if (out.isEmpty())
    return;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTest::qWait(100);  // painted once more with every image in place
  EXPECT_TRUE(page.grab().save(QString::fromLocal8Bit(out)));
  RecordProperty("snapshot", out.toStdString());
}

}  // namespace
}  // namespace quillet::ui
