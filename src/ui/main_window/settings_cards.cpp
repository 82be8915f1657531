// The settings column: each function's script list and the cards it shows.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "config/config_options.h"
#include "platform/print_sink.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/template_studio/template_studio_page.h"
#include "ui/widgets/panel_card.h"

namespace quillet::ui {

namespace {

QLabel* note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName("panelNote");
  label->setWordWrap(true);
  return label;
}

QComboBox* combo(QWidget* parent, int width = 140) {
  auto* box = new QComboBox(parent);
  box->setFixedWidth(width);
  return box;
}

QComboBox* match_limit_combo(QWidget* parent) {
  auto* box = combo(parent);
  for (int limit : ConfigOptions::match_limits())
    box->addItem(limit == 0 ? "不限" : QString::number(limit), limit);
  return box;
}

// A row of a field label and its widget, left-aligned.
QHBoxLayout* field_row(QLabel* label, QWidget* field) {
  auto* row = new QHBoxLayout();
  row->addWidget(label);
  row->addWidget(field);
  row->addStretch(1);
  return row;
}

}  // namespace

void MainWindow::_add_setting_card(const QString& key, SettingsCard* card) {
  setting_cards[key] = card;
  settings_column_->addWidget(card);
  card->hide();
}

void MainWindow::_build_settings_cards() {
  auto card_for = [this](const QString& key) {
    auto* card = new SettingsCard(Navigation::card_title(key), Navigation::card_hint(key), this);
    return card;
  };

  auto* empty = card_for("empty");
  auto* heading = new QLabel("当前脚本无需额外设置", empty);
  heading->setObjectName("emptyTitle");
  empty->body->addWidget(heading);
  empty->body->addSpacing(4);
  const QStringList tips{"模拟器分辨率需调整至 1280×720，暂不支持其他分辨率。",
                         "若检测不到设备：结束ADB → 验证路径 → 刷新设备。",
                         "更多说明见标题栏「说明书」。"};
  for (int i = 0; i < tips.size(); ++i) {
    auto* row = new QHBoxLayout();
    auto* index = new QLabel(QString("%1").arg(i + 1, 2, 10, QChar('0')), empty);
    index->setObjectName("tipIndex");
    index->setFixedWidth(22);
    index->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* text = new QLabel(tips[i], empty);
    text->setObjectName("tipText");
    text->setWordWrap(true);
    row->addWidget(index, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    empty->body->addLayout(row);
  }

  auto* yabiao = card_for("yabiao");
  tow_password_input = new QLineEdit(yabiao);
  tow_password_input->setFixedWidth(180);
  tow_password_input->setPlaceholderText("没有则留空");
  tow_password_input->setMaxLength(6);
  tow_password_input->setEchoMode(QLineEdit::Password);
  yabiao->body->addLayout(field_row(_field_label("二级密码"), tow_password_input));
  yabiao->body->addWidget(note("押镖遇到二级密码校验时会自动输入；未设置则跳过。", yabiao));

  auto* sa = card_for("sa");
  sa_country_combo = combo(sa);
  for (const auto& country : ConfigOptions::countries())
    sa_country_combo->addItem(QString::fromStdString(country));
  sa->body->addLayout(field_row(_field_label("生存探险国家"), sa_country_combo));
  sa->body->addWidget(note("默认不使用点券购买锻造石；脚本会按所选国家执行。", sa));

  auto* sweep = card_for("sweep");
  force_sweep_checkbox = new QCheckBox("强制扫荡所有忍者碎片", sweep);
  sweep->body->addWidget(force_sweep_checkbox);
  sweep->body->addWidget(
      note("开启后会遍历所有可扫荡的忍者碎片关卡；关闭时仅处理默认关卡。", sweep));

  auto* hot_spring = card_for("hot_spring");
  hot_spring_skip_ninja_checkbox = new QCheckBox("自动泡温泉不切换忍者", hot_spring);
  hot_spring->body->addWidget(hot_spring_skip_ninja_checkbox);
  hot_spring->body->addWidget(
      note("开启后泡温泉流程不会切换忍者；关闭时按游戏默认流程处理。", hot_spring));

  auto* talisman = card_for("talisman");
  talisman->body->addWidget(note(
      "持续一键许愿；背包满时只筛选紫色 1 级忍符，手动选择其他紫色 1 级材料后选中升级，每次最多选 "
      "8 "
      "个；会避开速度符、橙色符以及暗淡/锁定卡，材料不足时下滑列表继续找。遇到二级密码时沿用「押镖"
      "设置」中填写的二级密码，并勾选当日不再提示。",
      talisman));

  auto* arena = card_for("arena_match");
  arena_match_mode_combo = combo(arena);
  arena_match_mode_combo->addItem("段位战", "rank");
  arena_match_mode_combo->addItem("娱乐战", "entertainment");
  arena_max_matches_combo = match_limit_combo(arena);
  arena->body->addLayout(field_row(_field_label("匹配模式"), arena_match_mode_combo));
  arena->body->addLayout(field_row(_field_label("参与场数"), arena_max_matches_combo));
  arena->body->addWidget(note("达到参与场数后，本场结算完停止；选择「不限」则持续匹配。", arena));

  auto* attack = card_for("attack");
  attack_strategy_combo = new QComboBox(attack);
  attack_strategy_combo->setMinimumWidth(300);
  attack_strategy_combo->addItem("日常任务（先攻累计3场）", "daily");
  attack_strategy_combo->addItem("奖励任务（死斗先攻3连胜 → 普通先攻5连胜）", "rewards");
  attack_strategy_combo->addItem("仅循环匹配", "default");
  attack->body->addLayout(field_row(_field_label("训练策略"), attack_strategy_combo));
  attack->body->addWidget(note(
      "请先进入攻防特训大厅（1280×720）。脚本会尝试自动切换「先攻」阵营/普通/死斗；奖励任务在 3 "
      "连胜后切到普通模式。若画面未变化，请手动切换后继续。",
      attack));

  auto* twin = card_for("twin");
  auto* role = new QLabel("队长（自动匹配）", twin);
  role->setObjectName("factValue");
  twin->body->addLayout(field_row(_field_label("当前身份"), role));
  twin->body->addWidget(
      note("首版仅支持队长：队长点击匹配，战斗逻辑与竞技场共用；队员模式暂未开放。", twin));

  auto* peak = card_for("peak");
  peak->body->addWidget(note(
      "请先手动进入巅峰试炼主界面（1280×720）。脚本会自动匹配、战斗，并在结算后返回大厅循环，需要手"
      "动停止。",
      peak));

  auto* champion = card_for("champion");
  champion_max_matches_combo = match_limit_combo(champion);
  champion->body->addLayout(field_row(_field_label("完整战斗场次"), champion_max_matches_combo));
  champion->body->addWidget(note(
      "先领取奖励，再开始比赛；每场为三局两胜，单局固定执行「1手断1手」。达到完整战斗场次后停止，选"
      "择「不限」则持续匹配。",
      champion));

  auto* seal = card_for("seal");
  seal_full_daily_checkbox = new QCheckBox("封印试炼日活拿满（5场战斗，至少2胜）", seal);
  seal->body->addWidget(seal_full_daily_checkbox);
  seal->body->addWidget(note("开启后按 5 场战斗、至少 2 胜的目标执行；关闭时使用默认场次。", seal));

  for (auto [key, card] :
       std::vector<std::pair<QString, SettingsCard*>>{{"empty", empty},
                                                      {"yabiao", yabiao},
                                                      {"sa", sa},
                                                      {"sweep", sweep},
                                                      {"hot_spring", hot_spring},
                                                      {"talisman", talisman},
                                                      {"arena_match", arena},
                                                      {"attack", attack},
                                                      {"twin", twin},
                                                      {"peak", peak},
                                                      {"champion", champion},
                                                      {"seal", seal},
                                                      {"basic", _build_basic_settings()},
                                                      {"advanced", _build_advanced_settings()}}) {
    if (key != "advanced")
      card->body->addStretch(1);
    _add_setting_card(key, card);
  }
  build_retired_cards();

  auto* closed = card_for("summer_closed");
  auto* closed_title = new QLabel("该活动已结束", closed);
  closed_title->setObjectName("emptyTitle");
  closed->body->addWidget(closed_title);
  closed->body->addWidget(note(
      "活动入口和内容仍保留用于查看，但相关脚本已关闭，无法启动。后续版本将不再随安装包分发该活动的"
      "脚本资源。",
      closed));
  closed->body->addStretch(1);
  _add_setting_card("summer_closed", closed);
  connect_save_triggers();
}

SettingsCard* MainWindow::_build_basic_settings() {
  auto* card =
      new SettingsCard(Navigation::card_title("basic"), Navigation::card_hint("basic"), this);
  card->body->setSpacing(10);
  basic_stop_on_3_losses_checkbox = new QCheckBox("失败累计 3 场后停止匹配", card);
  card->body->addWidget(basic_stop_on_3_losses_checkbox);
  auto* row = new QHBoxLayout();
  basic_win_stop_checkbox = new QCheckBox("胜利场数达到", card);
  basic_win_count_combo = new QComboBox(card);
  basic_win_count_combo->setFixedWidth(74);
  for (int count = 1; count <= 100; ++count)
    basic_win_count_combo->addItem(QString::number(count), count);
  basic_win_count_combo->setEnabled(false);
  connect(basic_win_stop_checkbox, &QCheckBox::stateChanged, this,
          &MainWindow::on_basic_win_stop_changed);
  row->addWidget(basic_win_stop_checkbox);
  row->addWidget(basic_win_count_combo);
  row->addWidget(new QLabel("次后停止匹配", card));
  row->addStretch(1);
  card->body->addLayout(row);
  card->body->addWidget(note("请将模拟器分辨率调整至 1280×720，暂不支持其他分辨率。", card));
  return card;
}

SettingsCard* MainWindow::_build_advanced_settings() {
  auto* card =
      new SettingsCard(Navigation::card_title("advanced"), Navigation::card_hint("advanced"), this);
  card->body->setSpacing(10);
  advanced_stop_on_3_losses_checkbox = new QCheckBox("失败累计 3 场后停止匹配", card);
  card->body->addWidget(advanced_stop_on_3_losses_checkbox);

  auto* beg_row = new QHBoxLayout();
  advanced_beg_checkbox = new QCheckBox("战斗中求饶", card);
  auto* help = new QPushButton("?", card);
  help->setObjectName("circleHelpButton");
  help->setFixedSize(20, 20);
  help->setToolTip("该功能存在社交风险，谨慎使用！");
  beg_row->addWidget(advanced_beg_checkbox);
  beg_row->addWidget(help);
  beg_row->addStretch(1);
  card->body->addLayout(beg_row);
  connect(advanced_beg_checkbox, &QCheckBox::stateChanged, this,
          &MainWindow::on_beg_option_changed);

  advanced_beg_only_without_first_checkbox = new QCheckBox("仅在己方无一手时进行求饶", card);
  card->body->addWidget(advanced_beg_only_without_first_checkbox);
  advanced_beg_template_combo = new QComboBox(card);
  advanced_beg_template_combo->setFixedWidth(260);
  advanced_beg_template_combo->addItem("（勾选「战斗中求饶」后载入模板）");
  advanced_beg_template_combo->setEnabled(false);
  card->body->addWidget(advanced_beg_template_combo);

  advanced_operation_type_combo = new QComboBox(card);
  advanced_operation_type_combo->setMinimumWidth(180);
  advanced_operation_type_combo->addItem("请选择", 0);
  advanced_operation_type_combo->addItem("释放固定忍者奥义", 1);
  advanced_operation_type_combo->addItem("自定义脚本操作", 2);
  card->body->addLayout(field_row(_field_label("操作类型"), advanced_operation_type_combo));
  obito_ultimate_checkbox = new QCheckBox("2 回合主动释放奥义（带土专属）", card);
  card->body->addWidget(obito_ultimate_checkbox);
  auto* warning = new QLabel("仅当使用自定义脚本操作类型时生效", card);
  warning->setObjectName("warnText");
  card->body->addWidget(warning);

  // The two pick areas: available entries, the add and remove buttons, the chosen one.
  auto pick_area = [this, card](const QString& left, const QString& right, QListWidget*& available,
                                QListWidget*& chosen, void (MainWindow::*add)(),
                                void (MainWindow::*remove)()) {
    auto* area = new QWidget(card);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left_column = new QVBoxLayout();
    left_column->addWidget(_field_label(left));
    available = new QListWidget(area);
    available->setSelectionMode(QAbstractItemView::MultiSelection);
    available->setMinimumHeight(120);
    left_column->addWidget(available);
    auto* buttons = new QVBoxLayout();
    buttons->addStretch(1);
    auto* add_button = new QPushButton("添加 →", area);
    auto* remove_button = new QPushButton("← 移除", area);
    for (auto* button : {add_button, remove_button}) {
      button->setObjectName("miniButton");
      buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(add_button, &QPushButton::clicked, this, add);
    connect(remove_button, &QPushButton::clicked, this, remove);
    auto* right_column = new QVBoxLayout();
    right_column->addWidget(_field_label(right));
    chosen = new QListWidget(area);
    chosen->setMinimumHeight(120);
    right_column->addWidget(chosen);
    row->addLayout(left_column, 2);
    row->addLayout(buttons);
    row->addLayout(right_column, 1);
    return area;
  };
  ninja_area = pick_area("可用忍者", "已选择忍者", available_ninja_list, selected_ninja_list,
                         &MainWindow::add_ninjas, &MainWindow::remove_ninjas);
  coordinate_area =
      pick_area("可用坐标脚本", "已选择坐标脚本", available_script_list, selected_script_list,
                &MainWindow::add_scripts, &MainWindow::remove_scripts);
  card->body->addWidget(ninja_area, 1);
  card->body->addWidget(coordinate_area, 1);
  connect(advanced_operation_type_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &MainWindow::on_operation_type_changed);
  return card;
}

// The retired summer scripts' cards, empty: their settings live on in the
// settings model only, so that the file keeps their values.
void MainWindow::build_retired_cards() {
  for (const char* key : {"flip", "haijiao", "fishing"})
    _add_setting_card(key, new SettingsCard({}, {}, this));
}

void MainWindow::_apply_settings_for(const QString& function_name, const QString& script_name) {
  const QStringList visible = Navigation::visible_cards(function_name, script_name);
  for (const QString& key : Navigation::card_keys()) {
    if (setting_cards.count(key))
      setting_cards[key]->setVisible(visible.contains(key));
  }
  settings_scroll->verticalScrollBar()->setValue(0);
}

QStringList MainWindow::visible_card_keys() const {
  QStringList keys;
  for (const QString& key : Navigation::card_keys()) {
    auto found = setting_cards.find(key);
    if (found != setting_cards.end() && !found->second->isHidden())
      keys << key;
  }
  return keys;
}

void MainWindow::on_function_changed(QListWidgetItem* current, QListWidgetItem*) {
  script_list->clear();
  const QString name = current ? current->text() : QString();
  if (name == Navigation::kHome || name == Navigation::kAnnouncement ||
      name == Navigation::kStudio) {
    page_stage->setCurrentWidget(name == Navigation::kHome ? home_page
                                 : name == Navigation::kAnnouncement
                                     ? announcement_page
                                     : static_cast<QWidget*>(template_studio_page));
    script_card->set_hint({});
    refresh_session_view();
    return;
  }
  page_stage->setCurrentWidget(workbench_page);
  const QStringList scripts = Navigation::scripts_for(name);
  const bool disabled = Navigation::scripts_disabled(name);
  const QFontMetrics metrics(script_list->font());
  for (const QString& script : scripts) {
    auto* item = new QListWidgetItem(script, script_list);
    item->setToolTip(disabled ? "该活动已结束，脚本功能已关闭" : script);
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, 160, 10000), Qt::TextWordWrap, script);
    item->setSizeHint(QSize(200, wrapped.height() + 28));
    if (disabled)
      item->setFlags(Qt::NoItemFlags);
  }
  script_card->set_hint(disabled ? "活动已结束" : QString("%1 个脚本").arg(scripts.size()));
  _update_page_header(name);
  if (!disabled && script_list->count() > 0)
    script_list->setCurrentRow(0);
  _apply_settings_for(name, _current_script_name());
  refresh_session_view();
}

void MainWindow::on_script_changed(QListWidgetItem* current, QListWidgetItem*) {
  if (!current)
    return;
  _apply_settings_for(_current_function_name(), current->text());
  refresh_session_view();
}

void MainWindow::on_basic_win_stop_changed(int state) {
  basic_win_count_combo->setEnabled(state == Qt::Checked);
}

void MainWindow::on_operation_type_changed(int index) {
  if (!ninja_area || !coordinate_area)
    return;
  ninja_area->setVisible(index == 1);
  coordinate_area->setVisible(index == 2);
  if (index == 1)
    print("已选择释放固定忍者奥义，请选择要释放奥义的忍者");
  if (index == 2)
    print("已选择自定义脚本操作，请选择要执行的坐标脚本");
}

void MainWindow::on_beg_option_changed(int state) {
  const bool on = state == Qt::Checked;
  advanced_beg_template_combo->setEnabled(on);
  if (on)
    load_beg_templates();
}

}  // namespace quillet::ui
