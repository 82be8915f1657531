// The about strip's folding and unfolding at set animation times, its cards,
// the title bar's toggle, and the announcement page.
#include <gtest/gtest.h>
#include <QAbstractAnimation>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/about_panel.h"
#include "ui/announcement_page.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"
#include "window_fixture.h"

namespace quillet::ui {
namespace {

constexpr int kOpeningMs = AboutPanel::kOpenMs + AboutPanel::kCardDelayMs +
                           2 * AboutPanel::kCardStaggerMs + AboutPanel::kCardFadeInMs;
constexpr int kClosingMs = AboutPanel::kCardFadeOutMs + AboutPanel::kCloseMs;

std::vector<double> opacities(const AboutPanel& panel) {
  return {panel.card_opacity(0), panel.card_opacity(1), panel.card_opacity(2)};
}

TEST(AboutPanelTest, UnfoldsThenFadesTheCardsInOneAfterAnother) {
  AboutPanel panel;
  QSignalSpy states(&panel, &AboutPanel::state_changed);
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(panel.maximumHeight(), 0);
  EXPECT_FALSE(panel.is_open());

  panel.open_panel();
  panel.open_panel();  // already open: nothing
  ASSERT_EQ(states.count(), 1);
  EXPECT_TRUE(states[0][0].toBool());
  EXPECT_TRUE(panel.is_open());
  EXPECT_FALSE(panel.isHidden());
  EXPECT_EQ(panel.opening()->totalDuration(), kOpeningMs);

  QAbstractAnimation& opening = *panel.opening();
  opening.setCurrentTime(130);  // half the growth, easing out cubically
  EXPECT_EQ(panel.maximumHeight(), 159);
  EXPECT_EQ(opacities(panel), std::vector<double>({0, 0, 0}));
  opening.setCurrentTime(260 + 39);
  EXPECT_EQ(panel.maximumHeight(), 182);
  EXPECT_EQ(opacities(panel), std::vector<double>({0, 0, 0}));
  // Card i starts 40 + 85 i ms after the growth and fades over 190 ms.
  opening.setCurrentTime(260 + 40 + 95);
  EXPECT_NEAR(panel.card_opacity(0), 0.875, 1e-6);
  for (int card : {1, 2}) {
    const int turn = 260 + 40 + 85 * card;
    opening.setCurrentTime(turn - 1);
    EXPECT_DOUBLE_EQ(panel.card_opacity(card), 0) << card;
    opening.setCurrentTime(turn + 95);
    EXPECT_NEAR(panel.card_opacity(card), 0.875, 1e-6) << card;
  }
  EXPECT_NEAR(panel.card_opacity(0), 1, 1e-6);
  opening.setCurrentTime(kOpeningMs);
  EXPECT_EQ(opacities(panel), std::vector<double>({1, 1, 1}));
  EXPECT_EQ(opening.state(), QAbstractAnimation::Stopped);
  EXPECT_TRUE(panel.is_open());
  EXPECT_EQ(states.count(), 1);
}

TEST(AboutPanelTest, FoldsFromWhereverItIsAndHidesOnlyAtTheEnd) {
  AboutPanel panel;
  panel.open_panel();
  panel.opening()->setCurrentTime(260 + 40 + 84);  // the first card fading, the others not begun
  const double first = panel.card_opacity(0);
  EXPECT_GT(first, 0.5);
  QSignalSpy states(&panel, &AboutPanel::state_changed);
  panel.close_panel();
  panel.close_panel();  // already closed: nothing
  ASSERT_EQ(states.count(), 1);
  EXPECT_FALSE(states[0][0].toBool());
  EXPECT_EQ(panel.opening()->state(), QAbstractAnimation::Stopped);

  QAbstractAnimation& closing = *panel.closing();
  EXPECT_EQ(closing.totalDuration(), kClosingMs);
  closing.setCurrentTime(65);  // the cards fade together from where they were
  EXPECT_NEAR(panel.card_opacity(0), first / 2, 1e-6);
  EXPECT_DOUBLE_EQ(panel.card_opacity(1), 0);
  EXPECT_EQ(panel.maximumHeight(), 182);
  closing.setCurrentTime(130 + 110);  // half the shrink, easing in cubically
  EXPECT_DOUBLE_EQ(panel.card_opacity(0), 0);
  EXPECT_EQ(panel.maximumHeight(), 159);
  EXPECT_FALSE(panel.isHidden());
  closing.setCurrentTime(kClosingMs);
  EXPECT_EQ(panel.maximumHeight(), 0);
  EXPECT_TRUE(panel.isHidden());
  // The second and third cards' fade-ins, due after the close, never come.
  EXPECT_EQ(opacities(panel), std::vector<double>({0, 0, 0}));
}

TEST(AboutPanelTest, EachTransitionInterruptsTheOther) {
  AboutPanel panel;
  // Pressed while opening: it folds from its current height.
  panel.toggle();
  panel.opening()->setCurrentTime(65);
  const int grown = panel.maximumHeight();
  EXPECT_GT(grown, 0);
  EXPECT_LT(grown, 182);
  panel.toggle();
  EXPECT_FALSE(panel.is_open());
  panel.closing()->setCurrentTime(130);
  EXPECT_EQ(panel.maximumHeight(), grown);
  panel.closing()->setCurrentTime(130 + 110);
  EXPECT_LT(panel.maximumHeight(), grown);
  EXPECT_GT(panel.maximumHeight(), 0);

  // Pressed while closing: it jumps to height 0 and unfolds anew, never hidden.
  panel.toggle();
  EXPECT_TRUE(panel.is_open());
  EXPECT_EQ(panel.maximumHeight(), 0);
  EXPECT_EQ(panel.closing()->state(), QAbstractAnimation::Stopped);
  EXPECT_FALSE(panel.isHidden());
  panel.opening()->setCurrentTime(kOpeningMs);
  EXPECT_EQ(panel.maximumHeight(), 182);
  EXPECT_EQ(opacities(panel), std::vector<double>({1, 1, 1}));
  EXPECT_FALSE(panel.isHidden());

  // Opened from fully open and shown cards, a fold then an unfold starts
  // transparent again.
  panel.toggle();
  panel.closing()->setCurrentTime(30);
  panel.toggle();
  EXPECT_EQ(opacities(panel), std::vector<double>({0, 0, 0}));
}

TEST(AboutPanelTest, TheCardsNameTheGroupTheOriginAndTheMailAddress) {
  AboutPanel panel(nullptr, AboutContacts{"24680", "来自测试的出处。", "a&b@mail.example"});
  EXPECT_EQ(panel.objectName(), "aboutPanel");
  const char* kickers[] = {"COMMUNITY", "ORIGIN", "FEEDBACK"};
  const char* titles[] = {"加入群聊", "关于Quill", "联系与反馈"};
  for (int i = 0; i < 3; ++i) {
    AboutCard* card = panel.card(i);
    EXPECT_EQ(card->objectName(), "aboutCard");
    EXPECT_GE(card->minimumHeight(), 138);
    EXPECT_EQ(card->kicker_label->objectName(), "aboutCardKicker");
    EXPECT_EQ(card->title_label->objectName(), "aboutCardTitle");
    EXPECT_EQ(card->text_label->objectName(), "aboutCardText");
    EXPECT_EQ(card->kicker_label->text(), kickers[i]);
    EXPECT_EQ(card->title_label->text(), titles[i]);
    EXPECT_TRUE(card->text_label->wordWrap());
  }
  EXPECT_EQ(panel.card(0)->text_label->text(), "群号 24680\n搜索群号加入交流群。");
  EXPECT_EQ(panel.card(1)->text_label->text(), "来自测试的出处。\n不参与盈利，免费使用。");
  QLabel* mail = panel.card(2)->text_label;
  EXPECT_TRUE(mail->openExternalLinks());
  EXPECT_EQ(mail->textFormat(), Qt::RichText);
  EXPECT_TRUE(mail->text().startsWith("邮箱："));
  EXPECT_TRUE(mail->text().contains("href=\"mailto:a&amp;b@mail.example\""));
  EXPECT_TRUE(mail->text().contains(">a&amp;b@mail.example</a>"));
  EXPECT_TRUE(mail->text().contains("color: #d9b08e; text-decoration: none;"));
  // The plain cards show their settings literally.
  AboutPanel marked(nullptr, AboutContacts{"<b>1</b>", "x", "y@z.example"});
  EXPECT_EQ(marked.card(0)->text_label->textFormat(), Qt::PlainText);
}

using AboutToggleTest = MainWindowTest;

TEST_F(AboutToggleTest, TwoQuickPressesEndClosedWithTheArrowDown) {
  MainWindow& w = open();
  auto* panel = qobject_cast<AboutPanel*>(w.about_panel);
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.about_toggle->text(), "关于Quill  ▾");
  QTest::mouseClick(w.about_toggle, Qt::LeftButton);
  EXPECT_EQ(w.about_toggle->text(), "关于Quill  ▴");
  EXPECT_TRUE(panel->isVisible());
  QTest::mouseClick(w.about_toggle, Qt::LeftButton);
  EXPECT_EQ(w.about_toggle->text(), "关于Quill  ▾");
  panel->closing()->setCurrentTime(kClosingMs);
  EXPECT_FALSE(panel->is_open());
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(panel->maximumHeight(), 0);
  EXPECT_EQ(panel->opening()->state(), QAbstractAnimation::Stopped);
}

TEST(AnnouncementPageTest, TheNotesStandInOrderBetweenTheTwoSections) {
  AnnouncementPage page;
  EXPECT_EQ(page.objectName(), "announcementPage");
  EXPECT_EQ(QString(AnnouncementPage::VERSION),
            "Quillet" + QString(MainWindow::CURRENT_VERSION).mid(1));
  auto* header = page.findChild<PageHeader*>();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->kicker_label->text(), "OVERVIEW · Quill公告");
  EXPECT_EQ(header->title_label->text(), "Quill公告");
  EXPECT_EQ(header->description_label->text(), "版本更新与下载渠道说明");
  auto* card = page.findChild<PanelCard*>();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title_label->text(), "版本公告");
  EXPECT_EQ(card->hint_label->text(), "NOTICE");

  QStringList texts, names;
  std::vector<QLabel*> labels;
  for (int i = 0; i < card->body->count(); ++i) {
    if (auto* label = qobject_cast<QLabel*>(card->body->itemAt(i)->widget())) {
      labels.push_back(label);
      texts << label->text();
      names << label->objectName();
    }
  }
  const QStringList expected{AnnouncementPage::VERSION,
                             "版本新增",
                             "1.重构了整体的UI表现，并新增首页标签。",
                             AnnouncementPage::NOTES[1],
                             "3.新增登录动画，可自行开关。",
                             "4.新增冠军赛功能。",
                             "版本提示",
                             AnnouncementPage::NOTICE()};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(names, QStringList({"announcementVersion", "announcementSection", "announcementText",
                                "announcementText", "announcementText", "announcementText",
                                "announcementSection", "announcementText"}));
  EXPECT_TRUE(AnnouncementPage::NOTICE().endsWith(
      "\n推荐进入QQ群聊群文件下载，后续会明确稳定公网下载渠道。"));
  // The version, the notes and the notice can be selected for copying.
  for (QLabel* label : labels) {
    const bool section = label->objectName() == "announcementSection";
    EXPECT_EQ(bool(label->textInteractionFlags() & Qt::TextSelectableByMouse), !section)
        << label->text().toStdString();
  }
  // The stretch closes the body.
  EXPECT_TRUE(card->body->itemAt(card->body->count() - 1)->spacerItem());
}

TEST_F(AboutToggleTest, TheAnnouncementFunctionShowsTheAnnouncementPage) {
  MainWindow& w = open();
  select("Quill公告");
  EXPECT_TRUE(dynamic_cast<AnnouncementPage*>(w.page_stage->currentWidget()));
}

}  // namespace
}  // namespace quillet::ui
