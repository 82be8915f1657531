// The shared widgets, the tinted icons and the theme, on the offscreen platform.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include "support/print_capture.h"
#include "ui/style/icon_set.h"
#include "ui/style/style_sheet.h"
#include "ui/style/widget_state.h"
#include "ui/widgets/capsule_tabs.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"
#include "utils/resource_path.h"

namespace quillet::ui {
namespace {

TEST(IconSetTest, DrawsAtTwiceTheSizeInTheColourAsked) {
  IconSet icons(default_icon_directory());
  const QPixmap play = icons.icon_pixmap("play", "#d7cbbb", 22);
  EXPECT_EQ(play.size(), QSize(44, 44));
  EXPECT_EQ(icons.icon_pixmap("play", "#d7cbbb", 4).size(), QSize(16, 16));
  EXPECT_TRUE(icons.icon_pixmap("no_such_icon").isNull());
  EXPECT_TRUE(icons.icon("no_such_icon").isNull());

  // Every drawn pixel has the colour; the rest stays transparent.
  const QImage image = icons.icon_pixmap("play", "#c2412d", 24).toImage();
  int drawn = 0, clear = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 0) {
        ++clear;
      } else if (pixel.alpha() == 255) {
        ++drawn;
        EXPECT_EQ(pixel.rgb() & 0xFFFFFF, 0xC2412Du) << x << "," << y;
      }
    }
  }
  EXPECT_GT(drawn, 50);
  EXPECT_GT(clear, drawn);
}

TEST(IconSetTest, EveryIconInUseShipsAndTheCacheKeepsTheMostRecent) {
  IconSet icons(default_icon_directory());
  for (const char* name : {"arena", "books", "champion", "headband", "leaf", "minato_kunai", "play",
                           "scroll", "terminal", "gift", "kunai", "news"}) {
    EXPECT_FALSE(icons.icon_pixmap(name).isNull()) << name;
  }
  const qint64 first = icons.icon_pixmap("leaf", "#000000", 10).cacheKey();
  const qint64 second = icons.icon_pixmap("leaf", "#000000", 11).cacheKey();
  for (int size = 12; size < 11 + 95; ++size)
    icons.icon_pixmap("leaf", "#000000", size);
  EXPECT_EQ(icons.cached(), IconSet::kCacheSize);
  EXPECT_EQ(icons.icon_pixmap("leaf", "#000000", 10).cacheKey(), first);  // still kept
  icons.icon_pixmap("leaf", "#000000", 200);  // pushes out the least recent: size 11
  EXPECT_EQ(icons.cached(), IconSet::kCacheSize);
  EXPECT_EQ(icons.icon_pixmap("leaf", "#000000", 10).cacheKey(), first);
  EXPECT_NE(icons.icon_pixmap("leaf", "#000000", 11).cacheKey(), second);  // drawn anew
}

TEST(CapsuleTabsTest, SignalsOnlyARealChangeWhenAsked) {
  CapsuleTabs tabs({"运行日志", "会话", "帮助"});
  QSignalSpy changes(&tabs, &CapsuleTabs::currentChanged);
  EXPECT_EQ(tabs.current_index(), 0);
  tabs.set_current(1);
  EXPECT_EQ(tabs.current_index(), 1);
  EXPECT_EQ(changes.count(), 0);
  tabs.set_current(1, true);  // ticked already
  EXPECT_EQ(changes.count(), 0);
  tabs.set_current(2, true);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.takeFirst().at(0).toInt(), 2);
  tabs.set_current(7, true);
  tabs.set_current(-1, true);
  EXPECT_EQ(tabs.current_index(), 2);
  tabs.tab(0)->click();
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.takeFirst().at(0).toInt(), 0);
  tabs.tab(0)->click();  // the same tab again
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(tabs.current_index(), 0);
}

TEST(ConfirmDialogTest, CentresOnItsParentsWindowAndAnswers) {
  QWidget window;
  window.setGeometry(100, 80, 801, 601);
  auto* inner = new QWidget(&window);
  window.show();
  ConfirmDialog dialog("退出", "确定要退出吗？", "退出", "取消", true, inner);
  dialog.show();
  EXPECT_EQ(dialog.width(), 440);
  EXPECT_EQ(dialog.pos(), QPoint(100 + 400 - dialog.width() / 2, 80 + 300 - dialog.height() / 2));
  EXPECT_EQ(dialog.confirm_button->objectName(), "dialogDanger");
  dialog.confirm_button->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  ConfirmDialog plain("提示", "继续？", "确定", "取消", false, &window);
  EXPECT_EQ(plain.confirm_button->objectName(), "dialogConfirm");
  plain.show();
  plain.cancel_button->click();
  EXPECT_EQ(plain.result(), QDialog::Rejected);
}

TEST(CardsTest, HideEmptyTextsAndChangeOnlyWhatIsGiven) {
  PanelCard card("设备", "");
  EXPECT_EQ(card.objectName(), "panelCard");
  EXPECT_FALSE(card.hint_label->isVisibleTo(&card));
  card.set_hint("已连接");
  EXPECT_TRUE(card.hint_label->isVisibleTo(&card));
  auto* first = new QLabel("!");
  card.add_header_widget(first);
  EXPECT_EQ(card.header->itemAt(0)->widget(), first);
  EXPECT_EQ(SettingsCard().objectName(), "settingsCard");
  EXPECT_FALSE(SettingsCard().title_label->isVisibleTo(nullptr));

  PageHeader header("工作台", "竞技场", "自动匹配");
  header.set_text(std::nullopt, QString("决斗场"));
  EXPECT_EQ(header.kicker_label->text(), "工作台");
  EXPECT_EQ(header.title_label->text(), "决斗场");
  EXPECT_EQ(header.description_label->text(), "自动匹配");
  EXPECT_EQ(Divider().height(), 1);
}

TEST(StyleSheetTest, LoadsTheThemeWithTheAssetsPathAndCoversItsNames) {
  QTemporaryDir folder;
  QFile sheet(folder.filePath("theme.qss"));
  ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
  sheet.write("#logView { background: url({ASSETS}/a.png); }");
  sheet.close();
  QWidget window;
  testing::PrintCapture printed;
  EXPECT_TRUE(load_style_sheet(window, sheet.fileName().toStdString(), "/opt/quillet/assets"));
  EXPECT_EQ(window.styleSheet(), "#logView { background: url(/opt/quillet/assets/a.png); }");
  EXPECT_TRUE(printed.contains("主题样式加载成功"));

  // Without the file: one line, and Qt's own look stays.
  QWidget plain;
  const std::string missing = folder.filePath("none.qss").toStdString();
  EXPECT_FALSE(load_style_sheet(plain, missing, "/opt"));
  EXPECT_TRUE(printed.contains("样式文件不存在: " + missing));
  EXPECT_TRUE(plain.styleSheet().isEmpty());

  // The shipped theme styles every name the windows select on, and the states.
  const std::string theme =
      theme_text(get_resource_path("assets/styles/theme.qss"), get_resource_path("assets"));
  for (const char* name : {"centralWidget",
                           "bodySplitter",
                           "titleBar",
                           "brandMark",
                           "brandTitle",
                           "brandCaption",
                           "versionPill",
                           "aboutToggle",
                           "titleLabel",
                           "titleCombo",
                           "titleQuietButton",
                           "updateDot",
                           "titleBarButton",
                           "closeButton",
                           "sideRail",
                           "railSection",
                           "navItem",
                           "startupToggle",
                           "deviceMenu",
                           "railDivider",
                           "railButton",
                           "railLabel",
                           "railPrimary",
                           "railStatusBox",
                           "statusDot",
                           "statusName",
                           "statusValue",
                           "devicePopup",
                           "devicePopupTitle",
                           "devicePopupClose",
                           "pageStage",
                           "workbenchPage",
                           "contentArea",
                           "statusPill",
                           "runButton",
                           "stopButton",
                           "scriptList",
                           "settingsView",
                           "settingsScroll",
                           "emptyTitle",
                           "tipIndex",
                           "tipText",
                           "fieldLabel",
                           "panelNote",
                           "factKey",
                           "factValue",
                           "warnText",
                           "circleHelpButton",
                           "miniButton",
                           "ghostButton",
                           "dangerOutlineButton",
                           "consoleStack",
                           "logView",
                           "sessionView",
                           "timerLabel",
                           "confirmDialog",
                           "confirmCard",
                           "dialogTitle",
                           "dialogMessage",
                           "dialogCancel",
                           "dialogConfirm",
                           "dialogDanger",
                           "updateTitle",
                           "updateMeta",
                           "updateSection",
                           "updateNotes",
                           "updateStatus",
                           "updateLater",
                           "updatePrimary",
                           "announcementPage",
                           "announcementVersion",
                           "announcementSection",
                           "announcementText",
                           "aboutPanel",
                           "aboutCard",
                           "aboutCardKicker",
                           "aboutCardTitle",
                           "aboutCardText",
                           "divider",
                           "panelCard",
                           "settingsCard",
                           "panelTitle",
                           "panelHint",
                           "pageHeader",
                           "pageKicker",
                           "pageTitle",
                           "pageLede",
                           "capsuleBar",
                           "capsuleTab",
                           "homePage",
                           "homeStatus",
                           "homeRefresh",
                           "homeScroll",
                           "homeContent",
                           "homeBoard",
                           "homeBoardTitle",
                           "homeBoardKicker",
                           "homeBoardIcon",
                           "homeMore",
                           "homeMini",
                           "homeEmpty",
                           "homeSubhead",
                           "homeDivider",
                           "homeNewsRow",
                           "homeNewsDate",
                           "homeNewsTitle",
                           "homeNewsSource",
                           "homeGuideCard",
                           "homeGuideTitle",
                           "homeGuideMeta",
                           "homeMoreCard",
                           "homeMoreTitle",
                           "homeMoreSubtitle",
                           "guideCategory",
                           "giftPackCard",
                           "giftPackImage",
                           "giftPackName",
                           "giftPackPeriod",
                           "giftPackBadge",
                           "activityList",
                           "activityStatus",
                           "activityGitee",
                           "homeFooter",
                           "imageViewer",
                           "imageViewerTitle",
                           "imageViewerButton",
                           "imageViewerScroll",
                           "imageViewerImage",
                           "homeCarousel"}) {
    EXPECT_NE(theme.find(std::string("#") + name), std::string::npos) << name;
  }
  for (const char* selector :
       {"#statusDot[state=\"ok\"]", "#statusDot[state=\"error\"]", "#statusDot[state=\"unknown\"]",
        "#statusPill[state=\"idle\"]", "#statusPill[state=\"running\"]",
        "#statusPill[state=\"stopped\"]", "#sideRail[compact=\"true\"]",
        "#navItem[compact=\"true\"]", "#startupToggle[compact=\"true\"]", "#navItem:checked",
        "#capsuleTab:checked", "#giftPackCard[state=\"current\"]",
        "#giftPackBadge[state=\"future\"]"}) {
    EXPECT_NE(theme.find(selector), std::string::npos) << selector;
  }
  EXPECT_EQ(theme.find("{ASSETS}"), std::string::npos);
}

TEST(StyleSheetTest, ApplyStateSetsThePropertyTheSheetSelectsOn) {
  QWidget window;
  window.setStyleSheet(
      "#statusPill[state=\"running\"] { background: #3e8a69; } "
      "#statusPill[state=\"stopped\"] { background: #c2412d; }");
  auto* pill = new QLabel("运行中", &window);
  pill->setObjectName("statusPill");
  pill->setAutoFillBackground(true);
  window.show();
  apply_state(pill, "running");
  EXPECT_EQ(pill->property("state").toString(), "running");
  EXPECT_EQ(pill->palette().color(pill->backgroundRole()), QColor("#3e8a69"));
  apply_state(pill, "stopped");
  EXPECT_EQ(pill->palette().color(pill->backgroundRole()), QColor("#c2412d"));
  apply_state(nullptr, "ok");  // nothing to do, and no crash
}

TEST(FontsTest, ChineseTextHasAFontAndTheSplashItsKaiFace) {
  QFontDatabase fonts;
  EXPECT_FALSE(fonts.families(QFontDatabase::SimplifiedChinese).isEmpty());
  EXPECT_TRUE(fonts.families().contains("WenQuanYi Micro Hei")) << "fonts-wqy-microhei";
  bool kai = false;
  for (const QString& family : fonts.families())
    kai |= family.contains("UKai", Qt::CaseInsensitive);
  EXPECT_TRUE(kai) << "fonts-arphic-ukai";
  // The theme's first choice draws the program's own words.
  QFontMetrics metrics(QFont("WenQuanYi Micro Hei"));
  EXPECT_TRUE(metrics.inFont(QChar(0x5FCD)));  // 忍
}

}  // namespace
}  // namespace quillet::ui
