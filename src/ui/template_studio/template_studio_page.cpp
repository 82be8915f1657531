#include "ui/template_studio/template_studio_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "image_recognition/image_file.h"
#include "platform/print_sink.h"
#include "scripts/common/script_registry.h"
#include "ui/style/widget_state.h"
#include "ui/template_studio/capture_canvas.h"
#include "ui/template_studio/template_tree.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/panel_card.h"

namespace quillet::ui {

const QString TemplateStudioPage::kTitle = "模板工坊";

namespace {

constexpr int kSideWidth = 264;
constexpr int kGuideWidth = kSideWidth - 36;

std::string two_decimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string box_text(const cv::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + size_text(r.size());
}

QRect to_qrect(const cv::Rect& r) {
  return {r.x, r.y, r.width, r.height};
}

cv::Rect to_cv(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QPushButton* page_button(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QSpinBox* coordinate_spin(int maximum, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(0, maximum);
  spin->setKeyboardTracking(false);
  spin->setMinimumWidth(64);
  spin->setButtonSymbols(QAbstractSpinBox::NoButtons);  // typed, or stepped by wheel and keys
  return spin;
}

QLabel* wrapped_label(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

QImage frame_image(const cv::Mat& frame) {
  if (frame.empty())
    return {};
  cv::Mat rgb;
  if (frame.channels() == 4) {
    cv::cvtColor(frame, rgb, cv::COLOR_BGRA2RGB);
  } else if (frame.channels() == 1) {
    cv::cvtColor(frame, rgb, cv::COLOR_GRAY2RGB);
  } else {
    cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
  }
  return QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888).copy();
}

TemplateStudioPage::TemplateStudioPage(StudioServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      session_(std::make_unique<StudioSession>(
          services_.folders, services_.catalogue ? *services_.catalogue : template_catalogue())) {
  setObjectName("studioPage");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 18, 26, 16);
  column->setSpacing(14);
  header = new PageHeader(
      "调试 · 模板", kTitle,
      "用自己的游戏截图裁剪模板：选区自动定位到模板在模拟画面中的位置，测试匹配通过后保存为"
      "自定义模板；更新不会覆盖自定义模板。",
      this);
  count_label = new QLabel(this);
  count_label->setObjectName("studioCount");
  count_label->setAlignment(Qt::AlignCenter);
  count_label->setAttribute(Qt::WA_StyledBackground, true);
  import_button = page_button("导入模板包", "ghostButton", this);
  import_button->setToolTip("导入别人分享的模板包（zip）：只接受目录中的模板，替换前先备份");
  export_button = page_button("导出模板包", "ghostButton", this);
  export_button->setToolTip("把全部自定义模板打包为 zip，分享给其他用户");
  connect(import_button, &QPushButton::clicked, this, &TemplateStudioPage::import_pack);
  connect(export_button, &QPushButton::clicked, this, &TemplateStudioPage::export_pack);
  header->actions->addWidget(count_label, 0, Qt::AlignVCenter);
  header->actions->addWidget(import_button, 0, Qt::AlignVCenter);
  header->actions->addWidget(export_button, 0, Qt::AlignVCenter);
  column->addWidget(header);

  auto* body = new QHBoxLayout();
  body->setSpacing(14);
  body->addWidget(build_tree_card());
  body->addWidget(build_capture_card(), 1);
  body->addWidget(build_side_column());
  column->addLayout(body, 1);

  tree->fill(*session_, script_kinds());
  show_count();
  show_entry_info();
  show_guide();
  connect(tree, &TemplateTree::entry_chosen, this, &TemplateStudioPage::on_entry_chosen);
  tree->expandToDepth(0);
}

TemplateStudioPage::~TemplateStudioPage() = default;

QWidget* TemplateStudioPage::build_tree_card() {
  auto* card = new PanelCard("模板目录", {}, "panelCard", this);
  card->setFixedWidth(230);
  search_field = new QLineEdit(card);
  search_field->setPlaceholderText("搜索模板，如 jjc_ready");
  search_field->setClearButtonEnabled(true);
  card->body->addWidget(search_field);
  tree = new TemplateTree(card);
  card->body->addWidget(tree);
  connect(search_field, &QLineEdit::textChanged, tree, &TemplateTree::filter);
  return card;
}

QWidget* TemplateStudioPage::build_capture_card() {
  capture_card = new PanelCard("截图", {}, "panelCard", this);
  capture_card->setMinimumWidth(240);
  refresh_button = page_button("刷新截图", "miniButton", capture_card);
  refresh_button->setToolTip("截取当前所选设备的画面");
  open_button = page_button("打开图片", "ghostButton", capture_card);
  open_button->setToolTip("打开一张 1280×720 的游戏截图（PNG）");
  capture_card->add_header_action(refresh_button);
  capture_card->add_header_action(open_button);
  connect(refresh_button, &QPushButton::clicked, this, &TemplateStudioPage::refresh_capture);
  connect(open_button, &QPushButton::clicked, this, &TemplateStudioPage::open_image);

  capture_scroll = new QScrollArea(capture_card);
  capture_scroll->setObjectName("studioCaptureScroll");
  capture_scroll->setFrameShape(QFrame::NoFrame);
  capture_scroll->setAlignment(Qt::AlignCenter);
  capture_scroll->setWidgetResizable(false);
  canvas = new CaptureCanvas(capture_scroll);
  capture_scroll->setWidget(canvas);
  // Until the user zooms, the capture follows the view's size.
  capture_scroll->viewport()->installEventFilter(this);
  canvas->installEventFilter(this);  // Ctrl and the wheel zoom
  capture_card->body->addWidget(capture_scroll, 1);
  connect(canvas, &CaptureCanvas::selection_changed, this,
          &TemplateStudioPage::on_canvas_selection);

  auto* zoom_row = new QHBoxLayout();
  zoom_row->setSpacing(6);
  capture_label = new QLabel("暂无截图", capture_card);
  capture_label->setObjectName("panelNote");
  capture_label->setMinimumWidth(40);
  capture_label->setToolTip("截图来源");
  zoom_out_button = page_button("－", "miniButton", capture_card);
  zoom_out_button->setToolTip("缩小");
  zoom_label = new QLabel("—", capture_card);
  zoom_label->setObjectName("fieldLabel");
  zoom_label->setAlignment(Qt::AlignCenter);
  zoom_label->setMinimumWidth(44);
  zoom_in_button = page_button("＋", "miniButton", capture_card);
  zoom_in_button->setToolTip("放大");
  fit_button = page_button("适应", "miniButton", capture_card);
  fit_button->setToolTip("缩放到整张截图可见（Ctrl+滚轮缩放）");
  zoom_out_button->setFixedWidth(34);
  zoom_in_button->setFixedWidth(34);
  fit_button->setFixedWidth(52);
  connect(zoom_out_button, &QPushButton::clicked, this, [this] { zoom_by(1 / 1.25); });
  connect(zoom_in_button, &QPushButton::clicked, this, [this] { zoom_by(1.25); });
  connect(fit_button, &QPushButton::clicked, this, &TemplateStudioPage::fit_zoom);
  zoom_row->addWidget(capture_label, 1);
  zoom_row->addWidget(zoom_out_button);
  zoom_row->addWidget(zoom_label);
  zoom_row->addWidget(zoom_in_button);
  zoom_row->addWidget(fit_button);
  capture_card->body->addLayout(zoom_row);
  return capture_card;
}

QWidget* TemplateStudioPage::build_side_column() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("settingsScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(kSideWidth + 12);
  auto* side = new QWidget(scroll);
  side->setObjectName("settingsView");
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 12, 0);
  column->setSpacing(12);

  auto* entry_card = new SettingsCard("当前模板", "TEMPLATE", side);
  entry_label = wrapped_label("fieldLabel", entry_card);
  entry_info = wrapped_label("panelNote", entry_card);
  entry_card->body->addWidget(entry_label);
  entry_card->body->addWidget(entry_info);
  column->addWidget(entry_card);

  auto* cut_card = new SettingsCard("选区与操作", "CUT", side);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  x_spin = coordinate_spin(1279, cut_card);
  y_spin = coordinate_spin(719, cut_card);
  w_spin = coordinate_spin(1280, cut_card);
  h_spin = coordinate_spin(720, cut_card);
  w_spin->setMinimum(1);
  h_spin->setMinimum(1);
  const std::pair<QString, QSpinBox*> fields[] = {
      {"X", x_spin}, {"Y", y_spin}, {"宽", w_spin}, {"高", h_spin}};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(fields[i].first, cut_card);
    label->setObjectName("fieldLabel");
    grid->addWidget(label, i / 2, (i % 2) * 2);
    grid->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    connect(fields[i].second, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TemplateStudioPage::on_spin_changed);
  }
  cut_card->body->addLayout(grid);
  size_note = wrapped_label("warnText", cut_card);
  size_note->hide();
  cut_card->body->addWidget(size_note);

  auto* row = new QHBoxLayout();
  cut_button = page_button("截取选区", "miniButton", cut_card);
  cut_button->setToolTip("把选区从截图中裁出，作为待保存的模板");
  test_button = page_button("测试匹配", "miniButton", cut_card);
  test_button->setToolTip("在当前截图上测试：有截取时测试截取，否则测试正在使用的模板");
  row->addWidget(cut_button);
  row->addWidget(test_button);
  cut_card->body->addLayout(row);
  result_label = wrapped_label("studioResult", cut_card);
  result_label->hide();
  cut_card->body->addWidget(result_label);
  candidate_preview = new QLabel(cut_card);
  candidate_preview->setObjectName("studioCandidate");
  candidate_preview->setAlignment(Qt::AlignCenter);
  candidate_preview->hide();
  cut_card->body->addWidget(candidate_preview);
  save_button = page_button("保存为自定义模板", "runButton", cut_card);
  reset_button = page_button("恢复内置", "dangerOutlineButton", cut_card);
  reset_button->setToolTip("删除自定义模板（先备份），重新使用内置模板");
  cut_card->body->addWidget(save_button);
  cut_card->body->addWidget(reset_button);
  message_label = wrapped_label("panelNote", cut_card);
  message_label->hide();
  cut_card->body->addWidget(message_label);
  connect(cut_button, &QPushButton::clicked, this, &TemplateStudioPage::cut_selection);
  connect(test_button, &QPushButton::clicked, this, &TemplateStudioPage::test_match);
  connect(save_button, &QPushButton::clicked, this, &TemplateStudioPage::save_template);
  connect(reset_button, &QPushButton::clicked, this, &TemplateStudioPage::reset_template);
  column->addWidget(cut_card);

  auto* guide_card = new SettingsCard("场景参考", "GUIDE", side);
  guide_picture = new QLabel(guide_card);
  guide_picture->setObjectName("studioGuide");
  guide_picture->setAlignment(Qt::AlignCenter);
  guide_caption = wrapped_label("panelNote", guide_card);
  guide_button = page_button("用作截图", "ghostButton", guide_card);
  guide_button->setToolTip("把这张模拟画面当作截图，用来对照选区");
  connect(guide_button, &QPushButton::clicked, this, &TemplateStudioPage::use_guide_as_capture);
  guide_card->body->addWidget(guide_picture);
  guide_card->body->addWidget(guide_caption);
  guide_card->body->addWidget(guide_button, 0, Qt::AlignLeft);
  column->addWidget(guide_card);
  column->addStretch(1);
  scroll->setWidget(side);
  return scroll;
}

bool TemplateStudioPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == capture_scroll->viewport() && event->type() == QEvent::Resize && fit_mode_)
    fit_zoom();
  if (watched == canvas && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      zoom_by(wheel->angleDelta().y() > 0 ? 1.25 : 1 / 1.25);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TemplateStudioPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh_marks();
}

void TemplateStudioPage::refresh_marks() {
  tree->refresh_marks(*session_);
  show_count();
  show_entry_info();
}

void TemplateStudioPage::show_count() {
  count_label->setText(
      QString("已自定义 %1 / %2").arg(session_->custom_count()).arg(session_->total()));
}

void TemplateStudioPage::set_capture(const cv::Mat& frame, const QString& source) {
  session_->set_frame(frame);
  canvas->set_image(frame_image(session_->frame()));
  capture_label->setText(QString("%1 · %2×%3").arg(source).arg(frame.cols).arg(frame.rows));
  capture_label->setToolTip(capture_label->text());
  if (fit_mode_)
    fit_zoom();
  if (session_->chosen() && canvas->selection().isEmpty())
    set_selection(to_qrect(session_->initial_selection()));
  result_label->hide();
}

void TemplateStudioPage::refresh_capture() {
  if (!services_.capture) {
    say("截图失败: 未配置设备", true);
    return;
  }
  const StudioServices::Capture captured = services_.capture();
  if (captured.frame.empty()) {
    say(captured.error.empty() ? "截图失败" : captured.error, true);
    return;
  }
  set_capture(captured.frame, QString::fromStdString(captured.source));
  say("[模板工坊] 已刷新截图: " + captured.source + " " + size_text(captured.frame.size()));
}

void TemplateStudioPage::open_image() {
  const QString path = services_.choose_image ? services_.choose_image(this) : QString();
  if (path.isEmpty())
    return;
  const cv::Mat frame = read_image_file(path.toStdString(), cv::IMREAD_COLOR);
  if (frame.empty()) {
    say("无法打开图片: " + path.toStdString(), true);
    return;
  }
  set_capture(frame, "图片 " + path.section('/', -1));
  if (frame.cols != 1280 || frame.rows != 720) {
    say("图片尺寸为 " + size_text(frame.size()) +
            "，游戏画面应为 1280×720：可以查看，但不能从中裁剪模板",
        true);
  } else {
    say("[模板工坊] 已打开图片: " + path.toStdString());
  }
}

void TemplateStudioPage::use_guide_as_capture() {
  const auto& guide = session_->guide();
  if (!guide) {
    say("该模板没有可参考的模拟画面", true);
    return;
  }
  const auto picture = render_template_guide(*guide, false);
  if (!picture) {
    say("无法绘制模拟画面: " + guide->scene, true);
    return;
  }
  set_capture(*picture, QString::fromStdString("模拟画面 " + guide->scene));
}

bool TemplateStudioPage::choose_entry(const std::string& entry) {
  if (!tree->select_entry(entry))
    return false;
  // The tree's signal chose it already, unless it was current before.
  if (!session_->chosen() || session_->chosen()->entry != entry)
    on_entry_chosen(QString::fromStdString(entry));
  return true;
}

void TemplateStudioPage::on_entry_chosen(const QString& entry) {
  if (!session_->choose(entry.toStdString()))
    return;
  set_selection(to_qrect(session_->initial_selection()));
  canvas->set_found_box(std::nullopt, false);
  result_label->hide();
  message_label->hide();
  show_entry_info();
  show_guide();
  show_candidate();
  if (session_->guide() && canvas->selection().isValid()) {
    // Bring the selection into view.
    const QRect shown = canvas->to_widget(canvas->selection());
    capture_scroll->ensureVisible(shown.center().x(), shown.center().y(), shown.width(),
                                  shown.height());
  }
}

void TemplateStudioPage::show_entry_info() {
  const CatalogueEntry* chosen = session_->chosen();
  cut_button->setEnabled(chosen);
  test_button->setEnabled(chosen);
  save_button->setEnabled(chosen);
  reset_button->setEnabled(chosen && session_->is_custom(chosen->entry));
  if (!chosen) {
    entry_label->setText("未选择模板");
    entry_info->setText("在左侧目录中选择一个模板：选区会放到它在模拟画面中的位置和内置尺寸。");
    size_note->hide();
    return;
  }
  entry_label->setText(QString::fromStdString(chosen->entry));
  QStringList lines;
  lines << QString("来源：%1")
               .arg(session_->is_custom(chosen->entry) ? TemplateTree::kCustom
                                                       : TemplateTree::kShipped);
  QStringList kinds;
  for (const std::string& kind : chosen->kinds)
    kinds << kind_label_of(script_kinds(), kind);
  lines << QString("使用脚本：%1").arg(kinds.isEmpty() ? "—" : kinds.join("、"));
  lines << QString("匹配阈值：%1").arg(QString::fromStdString(two_decimals(chosen->threshold)));
  if (chosen->region)
    lines << QString("识别区域：%1").arg(QString::fromStdString(box_text(*chosen->region)));
  if (const auto shipped = session_->shipped_size())
    lines << QString("内置尺寸：%1").arg(QString::fromStdString(size_text(*shipped)));
  entry_info->setText(lines.join("\n"));
  if (const auto limit = session_->size_limit()) {
    size_note->setText(QString("脚本只在 %1 的区域内识别，模板不能超过这个尺寸")
                           .arg(QString::fromStdString(size_text(*limit))));
    size_note->show();
  } else {
    size_note->hide();
  }
}

void TemplateStudioPage::show_guide() {
  const auto& guide = session_->guide();
  guide_button->setEnabled(guide.has_value());
  if (!session_->chosen()) {
    guide_picture->hide();
    guide_caption->setText("选择模板后，这里显示它在模拟画面中的位置。");
    return;
  }
  if (!guide) {
    guide_picture->clear();
    guide_picture->hide();
    guide_caption->setText("模拟场景中没有出现这个模板，请在游戏中找到对应画面后手动框选。");
    return;
  }
  const auto picture = render_template_guide(*guide, true);
  if (picture) {
    guide_picture->setPixmap(QPixmap::fromImage(frame_image(*picture))
                                 .scaledToWidth(kGuideWidth, Qt::SmoothTransformation));
    guide_picture->show();
  } else {
    guide_picture->hide();
  }
  guide_caption->setText(QString("场景：%1 · %2\n位置：%3")
                             .arg(QString::fromStdString(guide->scenario),
                                  QString::fromStdString(guide->scene),
                                  QString::fromStdString(box_text(guide->box))));
}

void TemplateStudioPage::show_candidate() {
  const cv::Mat& candidate = session_->candidate();
  if (candidate.empty()) {
    candidate_preview->clear();
    candidate_preview->hide();
    return;
  }
  QPixmap picture = QPixmap::fromImage(frame_image(candidate));
  if (picture.width() > kGuideWidth || picture.height() > 120)
    picture = picture.scaled(kGuideWidth, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  candidate_preview->setPixmap(picture);
  candidate_preview->setToolTip(
      QString("待保存的截取 %1").arg(QString::fromStdString(size_text(candidate.size()))));
  candidate_preview->show();
}

QRect TemplateStudioPage::selection() const {
  return canvas->selection().isEmpty()
             ? QRect(x_spin->value(), y_spin->value(), w_spin->value(), h_spin->value())
             : canvas->selection();
}

void TemplateStudioPage::set_selection(const QRect& selection) {
  syncing_ = true;
  x_spin->setValue(selection.x());
  y_spin->setValue(selection.y());
  w_spin->setValue(selection.width());
  h_spin->setValue(selection.height());
  syncing_ = false;
  canvas->set_selection(selection);
}

void TemplateStudioPage::on_canvas_selection(const QRect& selection) {
  if (!syncing_) {
    syncing_ = true;
    x_spin->setValue(selection.x());
    y_spin->setValue(selection.y());
    w_spin->setValue(selection.width());
    h_spin->setValue(selection.height());
    syncing_ = false;
  }
  // A moved selection is a new cut to make: the old one no longer shows it.
  if (!session_->candidate().empty()) {
    session_->drop_candidate();
    show_candidate();
  }
}

void TemplateStudioPage::on_spin_changed() {
  if (syncing_)
    return;
  syncing_ = true;
  canvas->set_selection(QRect(x_spin->value(), y_spin->value(), w_spin->value(), h_spin->value()));
  syncing_ = false;
  // The canvas keeps the selection inside the capture; the fields follow it.
  if (!canvas->selection().isEmpty())
    on_canvas_selection(canvas->selection());
}

void TemplateStudioPage::cut_selection() {
  const QRect shown = selection();
  if (const auto problem = session_->cut(to_cv(shown))) {
    say(*problem, true);
    return;
  }
  show_candidate();
  say("[模板工坊] 已截取选区 " + box_text(to_cv(shown)));
}

void TemplateStudioPage::test_match() {
  const StudioSession::Trial trial = session_->test();
  const TemplateTest& test = trial.test;
  if (!test.error.empty()) {
    canvas->set_found_box(std::nullopt, false);
    result_label->hide();
    say("测试匹配失败: " + test.error, true);
    return;
  }
  const std::string verdict = test.found ? "通过" : "未通过";
  QStringList lines;
  lines << QString::fromStdString("测试对象：" + trial.what);
  lines << QString::fromStdString("匹配度 " + two_decimals(test.score) + "（阈值 " +
                                  two_decimals(test.threshold) + "）· " + verdict);
  lines << QString::fromStdString("位置 " + box_text(test.box));
  if (test.rival) {
    lines << QString::fromStdString("⚠ 另一处也达到阈值：" + box_text(*test.rival) + "，匹配度 " +
                                    two_decimals(test.rival_score) + "，脚本可能点错位置");
  }
  result_label->setText(lines.join("\n"));
  apply_state(result_label, test.found && !test.rival ? "ok" : "error");
  result_label->show();
  canvas->set_found_box(to_qrect(test.box), test.found);
  print("[模板工坊] " + session_->chosen()->entry + " " + trial.what + " 匹配度 " +
        two_decimals(test.score) + "，阈值 " + two_decimals(test.threshold) + "，" + verdict +
        (test.rival ? "（另一处也达到阈值）" : ""));
}

void TemplateStudioPage::save_template() {
  const TemplateWrite written = session_->save(to_cv(selection()));
  if (!written.ok) {
    say("保存失败: " + written.error, true);
    return;
  }
  refresh_marks();
  show_candidate();
  say("[模板工坊] 已保存自定义模板: " + session_->chosen()->entry +
      (written.backup.empty() ? std::string() : "（原自定义模板已备份到 " + written.backup + "）"));
}

void TemplateStudioPage::reset_template() {
  const CatalogueEntry* chosen = session_->chosen();
  if (chosen && !session_->is_custom(chosen->entry)) {
    say("该模板没有自定义版本，正在使用内置模板");
    return;
  }
  const TemplateWrite written = session_->reset();
  if (!written.ok) {
    say("恢复内置失败: " + written.error, true);
    return;
  }
  refresh_marks();
  show_candidate();
  say("[模板工坊] 已恢复内置模板: " + chosen->entry +
      (written.backup.empty() ? std::string() : "（自定义模板已备份到 " + written.backup + "）"));
}

void TemplateStudioPage::zoom_by(double factor) {
  fit_mode_ = false;
  canvas->set_zoom(canvas->zoom() * factor);
  zoom_label->setText(QString("%1%").arg(int(canvas->zoom() * 100 + 0.5)));
}

void TemplateStudioPage::fit_zoom() {
  fit_mode_ = true;
  const QImage& image = canvas->image();
  if (image.isNull()) {
    canvas->resize(capture_scroll->viewport()->size());
    return;
  }
  const QSize room = capture_scroll->viewport()->size() - QSize(4, 4);
  const double zoom =
      std::min(double(room.width()) / image.width(), double(room.height()) / image.height());
  canvas->set_zoom(zoom > 0 ? zoom : 1.0);
  zoom_label->setText(QString("%1%").arg(int(canvas->zoom() * 100 + 0.5)));
}

void TemplateStudioPage::say(const std::string& line, bool warning) {
  message_label->setText(QString::fromStdString(line));
  message_label->setObjectName(warning ? "warnText" : "panelNote");
  repolish(message_label);
  message_label->show();
  print(line);
}

}  // namespace quillet::ui
