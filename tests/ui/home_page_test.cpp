// The home page's boards on the built-in feed and on results handed in by
// its services: gift packs of a set week, remote text shown literally, the
// announcement source, the video grid and its fallbacks, reloads.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "home/home_text.h"
#include "home_page_fixture.h"
#include "ui/home/activity_board.h"
#include "ui/home/carousel.h"
#include "ui/home/cover_label.h"
#include "ui/home/gift_packs.h"
#include "ui/home/home_board.h"
#include "ui/home/image_cache.h"

namespace quillet::ui {
namespace {

using nlohmann::json;
using testing::card_count;
using testing::cell;
using testing::HomePageBed;

home::VideoRecord video(const std::string& title, const std::string& cover = "") {
  home::VideoRecord record;
  record.title = title;
  record.author = "作者";
  record.date = "2026-10-20";
  record.duration = "3:21";
  record.cover = cover;
  record.url = "https://v.test/" + title;
  return record;
}

home::VideoList videos(int count) {
  home::VideoList list;
  for (int i = 0; i < count; ++i)
    list.push_back(video("视频" + std::to_string(i)));
  return list;
}

TEST(HomeFormatTest, DatesAndServerPrefixes) {
  const std::vector<std::pair<QString, QString>> dates = {
      {"2026-10-23", "10/23"}, {" 2026-01-05 12:00", "01/05"}, {"10-23", "10-23"}, {"", ""}};
  for (const auto& [given, shown] : dates)
    EXPECT_EQ(format_home_date(given), shown) << given.toStdString();
  EXPECT_EQ(strip_server_prefix(" 《游戏》 新服开启 ", "《游戏》"), "新服开启");
  EXPECT_EQ(strip_server_prefix("新服《游戏》", "《游戏》"), "新服《游戏》");
  QStringList opened;
  const UrlOpener record = [&](const QUrl& url) {
    opened << url.toString();
    return true;
  };
  EXPECT_TRUE(open_home_url(" https://a.test/x ", record));
  EXPECT_FALSE(open_home_url("javascript:alert(1)", record));
  EXPECT_FALSE(open_home_url("file:///etc/passwd", record));
  EXPECT_EQ(opened, QStringList{"https://a.test/x"});
}

TEST(GiftPackTest, TheWeekOfASetDateAndItsPreviews) {
  struct Case {
    QDate today;
    QStringList labels;
    QString period;
  };
  const std::vector<Case> cases = {
      {QDate(2026, 10, 29), {"查克拉", "速玉", "蚀刻", "神器"}, "10月23日\n至10月29日"},
      {QDate(2026, 10, 30), {"速玉", "蚀刻", "神器", "精炼"}, "10月30日\n至11月5日"},
      {QDate(2026, 11, 27), {"查克拉", "速玉", "蚀刻", "神器"}, "11月27日\n至12月3日"},
      {QDate(2026, 10, 1), {"查克拉", "速玉", "蚀刻", "神器"}, "10月23日\n至10月29日"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
    HomePageBed bed;
    bed.bed.context.clock = testing::clock_on(c.today);
    HomePage& page = bed.open(true);
    EXPECT_EQ(page.today(), c.today);
    const auto cards = page.pack_board->cards();
    ASSERT_EQ(cards.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(cards[i]->name_label->text(), c.labels[i] + "礼包");
      EXPECT_EQ(cards[i]->badge_label->text(), i == 0 ? "本期" : "预告");
      EXPECT_EQ(cards[i]->property("state").toString(), i == 0 ? "current" : "future");
      EXPECT_EQ(cards[i]->graphicsEffect() != nullptr, i != 0);  // previews are faded
    }
    EXPECT_EQ(cards[0]->period_label->text(), c.period);
    EXPECT_FALSE(cards[0]->image_label->pixmap(Qt::ReturnByValue).isNull());  // shipped image
  }
}

TEST(HomePageTest, MarkupInRemoteTextShowsLiterally) {
  HomePageBed bed;
  json feed = testing::test_feed();
  feed["boards"]["update"]["items"][0]["title"] = "<img src=x>&lt;b&gt;公告</b>";
  HomePage& page = bed.open(true, feed);
  bed.settle();
  const auto rows = page.news_board->update_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->title(), "<img src=x>&lt;b&gt;公告</b>");
  EXPECT_EQ(rows[0]->title_label->textFormat(), Qt::PlainText);

  const std::string markup = home::clean_text(std::string("&lt;img src=x&gt;标题"));
  home::VideoRecord record = video(markup);
  record.url = "https://v.test/<b>";
  emit page.video_service->videos_ready("忍界大战", {record});
  auto* card = dynamic_cast<HomeGuideCard*>(cell(page.video_grid, 0, 0));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->title_label->text(), "<img src=x>标题");
  EXPECT_EQ(card->title_label->textFormat(), Qt::PlainText);
  EXPECT_TRUE(card->toolTip().contains("https://v.test/&lt;b&gt;"))
      << card->toolTip().toStdString();
  EXPECT_FALSE(card->toolTip().contains("<b>"));

  emit page.activity_service->guides_ready({{"<i>图</i>.png", "https://g.test/1.png", 1, true}});
  ASSERT_EQ(page.activity_board->list->count(), 1);
  EXPECT_EQ(page.activity_board->list->item(0)->text(), "<i>图</i>");
  EXPECT_FALSE(page.activity_board->list->item(0)->toolTip().contains("<i>"));
}

TEST(HomePageTest, BuiltInAnnouncementsUntilTheNewsServiceAnswers) {
  HomePageBed bed;
  HomePage& page = bed.open(true);
  bed.settle();
  EXPECT_EQ(page.status_label->text(), "更新于 2026-10-23");
  auto updates = page.news_board->update_rows();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0]->title(), "10月更新");  // the bracketed game title goes
  EXPECT_EQ(page.news_board->server_rows().size(), 1u);
  EXPECT_EQ(page.carousel->slide_count(), 1);

  home::NewsResult news;
  news.update = {{"《游戏》实时更新", "2026-10-24", "https://news.test/live"}};
  emit page.news_service->news_ready(news);
  EXPECT_EQ(page.status_label->text(), "游戏公告已更新");
  page.refresh_all();  // a later feed keeps the live result
  bed.settle();
  updates = page.news_board->update_rows();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]->title(), "实时更新");
  EXPECT_TRUE(page.news_board->server_rows().empty());
  auto* empty = page.news_board->findChild<QLabel*>("homeEmpty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), "暂无合服/开服公告");

  // Rows open http(s) links only.
  QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(5, 5), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(updates[0], &release);
  EXPECT_EQ(bed.opened, QStringList{"https://news.test/live"});
}

TEST(HomePageTest, VideoGridCardsMoreCardAndCategories) {
  HomePageBed bed;
  HomePage& page = bed.open(true);
  bed.settle();
  // No videos yet: the built-in cards of the category.
  EXPECT_EQ(card_count(page.video_grid), 1);
  emit page.video_service->videos_ready("忍界大战", videos(4));
  EXPECT_EQ(card_count(page.video_grid), 4);
  EXPECT_NE(dynamic_cast<HomeMoreCard*>(cell(page.video_grid, 1, 1)), nullptr);
  emit page.video_service->videos_ready("忍界大战", videos(7));
  EXPECT_EQ(card_count(page.video_grid), 6);
  EXPECT_EQ(page.video_grid->count(), 6);                      // no more card
  emit page.video_service->videos_ready("竞技场", videos(1));  // not shown: another category
  EXPECT_EQ(card_count(page.video_grid), 6);
  auto* meta = dynamic_cast<HomeGuideCard*>(cell(page.video_grid, 0, 0))->meta_label;
  EXPECT_EQ(meta->text(), "作者 · 10/20 · 3:21");

  page.category_combo->setCurrentText("斗祭战场");
  ASSERT_EQ(card_count(page.video_grid), 1);
  EXPECT_EQ(dynamic_cast<HomeGuideCard*>(cell(page.video_grid, 0, 0))->title_label->text(),
            "斗祭战场积分");
  EXPECT_TRUE(page.video_board->more_url().contains("order=pubdate"));
  page.category_combo->setCurrentText("攻略");
  EXPECT_EQ(card_count(page.video_grid), 3);
  page.category_combo->setCurrentText("忍界大战");  // what arrived for it is remembered
  EXPECT_EQ(card_count(page.video_grid), 6);
}

TEST(HomePageTest, NoBuiltInCardsAndNoVideosSaysSo) {
  HomePageBed bed;
  json feed = testing::test_feed();
  feed["boards"]["guides"]["items"] = json::array();
  HomePage& page = bed.open(true, feed);
  bed.settle();
  page.category_combo->setCurrentText("斗祭战场");
  auto* empty = qobject_cast<QLabel*>(cell(page.video_grid, 0, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), "暂无相关视频");
}

TEST(HomePageTest, ABrokenBuiltInFeedLeavesTheCarouselEmpty) {
  HomePageBed bed;
  HomePage& page = bed.open(true, json());
  bed.settle();
  EXPECT_EQ(page.status_label->text(), "首页内容加载失败，请检查网络或 home_feed.json");
  EXPECT_EQ(page.carousel->slide_count(), 0);
  EXPECT_TRUE(page.news_board->update_rows().empty());
  ASSERT_FALSE(bed.logged.isEmpty());
  EXPECT_TRUE(bed.logged[0].startsWith("首页内容加载失败")) << bed.logged[0].toStdString();
  EXPECT_FALSE(page.loading());
  EXPECT_TRUE(page.refresh_button->isEnabled());
}

TEST(HomePageTest, VideoBannersJoinTheOwnSlide) {
  HomePageBed bed;
  HomePage& page = bed.open(true);
  emit page.feed_service->banners_ready(json::array({{{"dynamic", true}, {"bvid", "BV1"}}}));
  EXPECT_EQ(page.carousel->slide_count(), 0);  // no feed yet: ignored
  bed.settle();
  const json banners = json::array({{{"dynamic", true}, {"bvid", "BV1"}, {"title", "一"}},
                                    {{"dynamic", true}, {"bvid", "BV1"}},
                                    {{"dynamic", false}, {"bvid", "BV2"}},
                                    {{"dynamic", true}, {"bvid", "BV3"}, {"title", "三"}}});
  emit page.feed_service->banners_ready(banners);
  EXPECT_EQ(page.carousel->slide_count(), 3);
  EXPECT_EQ(page.status_label->text(), "B站官方最新 2 个视频已更新");
  EXPECT_EQ(page.carousel->current_index(), 0);
}

TEST(HomePageTest, ReloadsOnceAtATimeAndWhenTheFeedIsStale) {
  HomePageBed bed;
  HomePage& page = bed.open(true);
  EXPECT_TRUE(page.loading());
  EXPECT_EQ(page.refresh_button->text(), "刷新中…");
  EXPECT_FALSE(page.refresh_button->isEnabled());
  bed.settle();
  EXPECT_EQ(page.refresh_button->text(), "刷新");
  page.show();
  // Nine minutes after the feed nothing happens; eleven after it, everything.
  for (auto [minutes, reloads] : {std::pair{9, false}, std::pair{2, true}}) {
    page.hide();
    bed.bed.clock->advance(minutes * 60.0);
    page.show();
    EXPECT_EQ(page.loading(), reloads) << minutes;
    bed.settle();
  }
}

TEST(HomePageTest, CardsReplacedWhileTheirCoversLoadAreNotCalledBack) {
  HomePageBed bed;
  bed.bed.server.serve("/pic/c.png", home::testing::picture_bytes(), "image/png");
  const std::string cover = bed.bed.server.url("/pic/c.png");
  HomePage& page = bed.open(true);
  bed.settle();
  home::VideoList list{video("甲", cover), video("乙", cover)};
  emit page.video_service->videos_ready("忍界大战", list);
  emit page.video_service->videos_ready("忍界大战", {video("丙", cover)});
  QApplication::processEvents();  // the first cards are gone before their cover arrives
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* card = dynamic_cast<HomeGuideCard*>(cell(page.video_grid, 0, 0));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(home::testing::wait_until([&] { return card->cover->has_image(); }));
  EXPECT_EQ(bed.bed.server.requests_for("/pic/c.png").size(), 1u);
  EXPECT_EQ(card_count(page.video_grid), 1);
}

TEST(HomePageTest, ActivityGuidesListViewerAndFailure) {
  HomePageBed bed;
  bed.bed.server.serve("/g/a.png", home::testing::picture_bytes(), "image/png");
  HomePage& page = bed.open(true);
  bed.settle();
  emit page.activity_service->guides_ready({});
  EXPECT_EQ(page.activity_board->status->text(), "目录为空");
  ASSERT_EQ(page.activity_board->list->count(), 1);
  EXPECT_EQ(page.activity_board->list->item(0)->flags(), Qt::NoItemFlags);

  const home::GuideItem item{"2026-10-07.png", bed.bed.server.url("/g/a.png"), 1, true};
  emit page.activity_service->guides_ready({item});
  EXPECT_TRUE(page.activity_board->status->text().startsWith("共 1 张 · 更新于 "));
  EXPECT_EQ(page.activity_board->list->item(0)->text(), "2026-10-07");
  emit page.activity_service->error("读取失败");
  EXPECT_EQ(page.activity_board->status->text(), "更新失败，展示上次内容");
  EXPECT_EQ(page.activity_board->list->count(), 1);
  EXPECT_EQ(bed.logged.back(), "读取失败");

  emit page.activity_board->list->itemClicked(page.activity_board->list->item(0));
  auto* viewer = page.findChild<ImageViewerDialog*>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->windowTitle(), "2026-10-07.png");
  EXPECT_EQ(viewer->image_label->text(), "正在从 Gitee 加载图片…");
  ASSERT_TRUE(home::testing::wait_until(
      [&] { return !viewer->image_label->pixmap(Qt::ReturnByValue).isNull(); }));
  viewer->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The second opening is answered from the cache, before the dialog shows.
  emit page.activity_board->list->itemClicked(page.activity_board->list->item(0));
  auto* again = page.findChild<ImageViewerDialog*>();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->image_label->pixmap(Qt::ReturnByValue).isNull());
  EXPECT_EQ(bed.bed.server.requests_for("/g/a.png").size(), 1u);
  again->close();
}

TEST(HomePageTest, AFailedGuideRefreshKeepsItsLineOverTheCachedList) {
  HomePageBed bed;
  HomePage& page = bed.open(true);
  bed.settle();
  const home::GuideItem item{"2026-10-07.png", "https://g.test/1.png", 1, true};
  for (const bool failed : {true, false}) {
    page.activity_board->set_loading();
    if (failed)
      emit page.activity_service->error("Gitee 活动攻略目录读取失败，使用上次同步：HTTP 429");
    emit page.activity_service->guides_ready({item});
    EXPECT_EQ(page.activity_board->list->count(), 1);
    EXPECT_EQ(page.activity_board->status->text().startsWith("更新失败，展示上次内容"), failed);
    EXPECT_EQ(page.activity_board->status->text().startsWith("共 1 张 · 更新于 "), !failed);
  }
}

TEST(HomePageTest, TheGuideViewerOpensOnlyCachedLocalFiles) {
  HomePageBed bed;
  HomePage& page = bed.open(true);
  bed.settle();
  const std::string cached = bed.bed.cache_file("guides/a.png");
  const std::string outside = bed.bed.dir.file("elsewhere/a.png");
  for (const std::string& path : {cached, outside})
    home::testing::write_text(path, home::testing::picture_bytes());
  for (const auto& [url, shown] :
       std::vector<std::pair<std::string, bool>>{{cached, true},
                                                 {"/" + cached, false},
                                                 {outside, false},
                                                 {"\\\\host\\g\\a.png", false}}) {
    ImageViewerDialog viewer({"a.png", url, 1, false}, *page.image_cache, &page);
    EXPECT_EQ(!viewer.image_label->pixmap(Qt::ReturnByValue).isNull(), shown) << url;
    if (!shown) {
      EXPECT_EQ(viewer.image_label->text(), "图片加载失败") << url;
    }
  }
  EXPECT_EQ(page.image_cache->requests_sent(), 0);
}

}  // namespace
}  // namespace quillet::ui
