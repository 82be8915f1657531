#include "ui/home/carousel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "home/home_text.h"
#include "ui/home/cover_label.h"
#include "ui/home/image_cache.h"

namespace quillet::ui {

namespace {

using nlohmann::json;

QString text_at(const json& slide, const char* key) {
  return QString::fromStdString(home::json_text_at(slide, key)).trimmed();
}

bool flag_at(const json& slide, const char* key, bool fallback) {
  if (!slide.is_object() || !slide.contains(key))
    return fallback;
  const json& value = slide[key];
  if (value.is_boolean())
    return value.get<bool>();
  if (value.is_number())
    return value.get<double>() != 0;
  if (value.is_string())
    return !value.get<std::string>().empty();
  return !value.is_null();
}

QFont yahei(int points, bool bold = false) {
  QFont font("Microsoft YaHei", points);
  font.setBold(bold);
  return font;
}

}  // namespace

json fixed_banners(const json& banners) {
  json slides = json::array();
  slides.push_back({{"title", ""},
                    {"subtitle", ""},
                    {"url", ""},
                    {"badge", ""},
                    {"image", QLT_BANNER_PATH},
                    {"dynamic", false},
                    {"overlay", false},
                    {"fit", "contain"}});
  if (!banners.is_array())
    return slides;
  QSet<QString> taken;
  for (const json& banner : banners) {
    if (slides.size() > 3)
      break;
    if (!banner.is_object() || !flag_at(banner, "dynamic", false))
      continue;
    QString identity = text_at(banner, "bvid");
    if (identity.isEmpty())
      identity = text_at(banner, "url");
    if (identity.isEmpty())
      identity = text_at(banner, "image");
    if (taken.contains(identity))
      continue;
    taken.insert(identity);
    json slide = banner;
    slide["subtitle"] = "B站官方·最新爆料";
    slides.push_back(slide);
  }
  return slides;
}

Carousel::Carousel(ImageCache* image_cache, QWidget* parent)
    : QWidget(parent), image_cache_(image_cache) {
  setObjectName("homeCarousel");
  setMinimumHeight(270);
  setMaximumHeight(310);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(290);
  setCursor(Qt::PointingHandCursor);
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &Carousel::next_slide);
  prev_button_ = new QToolButton(this);
  next_button_ = new QToolButton(this);
  for (auto [button, text] : {std::pair{prev_button_, "‹"}, std::pair{next_button_, "›"}}) {
    button->setObjectName("carouselArrow");
    button->setText(text);
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
  }
  connect(prev_button_, &QToolButton::clicked, this, &Carousel::prev_slide);
  connect(next_button_, &QToolButton::clicked, this, &Carousel::next_slide);
  place_arrows();
}

void Carousel::set_slides(const json& slides) {
  ++generation_;
  slides_.clear();
  if (slides.is_array())
    slides_.assign(slides.begin(), slides.end());
  images_.assign(slides_.size(), std::nullopt);
  index_ = 0;
  for (size_t i = 0; i < slides_.size(); ++i) {
    std::vector<QString> sources;
    for (const char* key : {"image", "remote_image", "fallback_image"}) {
      const QString source = text_at(slides_[i], key);
      if (!source.isEmpty() && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
    }
    load_image(static_cast<int>(i), std::move(sources), 0, generation_);
  }
  if (slides_.size() >= 2)
    timer_.start();
  else
    timer_.stop();
  update();
}

void Carousel::load_image(int index, std::vector<QString> sources, size_t next, int generation) {
  if (next >= sources.size())
    return;
  const QString source = sources[next];
  image_cache_->load(source, this, [=](const std::optional<QPixmap>& image) {
    // Late images of replaced slides never reach the new ones.
    if (generation != generation_ || index >= slide_count())
      return;
    if (!image) {
      load_image(index, sources, next + 1, generation);
      return;
    }
    images_[index] = image;
    update();
  });
}

void Carousel::set_current(int index) {
  if (slides_.empty())
    return;
  index_ = std::clamp(index, 0, slide_count() - 1);
  update();
  if (slides_.size() >= 2)
    restart_timer();
}

json Carousel::current_slide() const {
  return slides_.empty() ? json::object() : slides_[index_];
}

void Carousel::next_slide() {
  if (slides_.size() < 2)
    return;
  index_ = (index_ + 1) % slide_count();
  update();
  restart_timer();
}

void Carousel::prev_slide() {
  if (slides_.size() < 2)
    return;
  index_ = (index_ - 1 + slide_count()) % slide_count();
  update();
  restart_timer();
}

bool Carousel::has_image(int index) const {
  return index >= 0 && index < slide_count() && images_[index].has_value();
}

void Carousel::restart_timer() {
  // The pointer resting on the carousel keeps it still.
  if (underMouse())
    timer_.stop();
  else
    timer_.start();
}

void Carousel::place_arrows() {
  const int top = (height() - 34) / 2;
  prev_button_->move(14, top);
  next_button_->move(width() - 14 - 34, top);
}

void Carousel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_arrows();
}

void Carousel::enterEvent(QEvent* event) {
  QWidget::enterEvent(event);
  timer_.stop();
}

void Carousel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (slides_.size() >= 2)
    timer_.start();
}

QPoint Carousel::dot_centre(int index) const {
  // The painting's drawing area starts 1 px in; its dots start 20 px plus
  // one pitch per slide left of its right edge.
  const int area_width = width() - 2;
  const int area_height = height() - 2;
  const int first_x = area_width - 20 - slide_count() * kDotPitch;
  return QPoint(1 + first_x + index * kDotPitch + 5, 1 + area_height - 20);
}

std::optional<int> Carousel::dot_at(const QPoint& point) const {
  if (slides_.size() < 2 || point.y() < height() - 28 || point.y() > height() - 8)
    return std::nullopt;
  const int first = dot_centre(0).x();
  const int index = static_cast<int>(std::floor((point.x() - first + kDotPitch / 2.0) / kDotPitch));
  if (index < 0 || index >= slide_count())
    return std::nullopt;
  if (std::abs(point.x() - dot_centre(index).x()) > kDotPitch / 2)
    return std::nullopt;
  return index;
}

void Carousel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  if (auto dot = dot_at(event->pos())) {
    index_ = *dot;
    update();
    return;
  }
  const QString url = text_at(current_slide(), "url");
  if (!url.isEmpty())
    emit link_activated(url);
}

void Carousel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect area = rect().adjusted(1, 1, -1, -1);
  painter.translate(area.topLeft());
  const QRect local(0, 0, area.width(), area.height());
  QPainterPath clip;
  clip.addRoundedRect(QRectF(local), 18, 18);
  painter.setClipPath(clip);

  const std::optional<QPixmap> image = slides_.empty() ? std::nullopt : images_[index_];
  if (image) {
    const json& slide = slides_[index_];
    const int w = std::max(1, local.width());
    const int h = std::max(1, local.height());
    if (auto crop = cover_pixmap(image, w, h))
      painter.drawPixmap(0, 0, *crop);
    if (text_at(slide, "fit") == "contain") {
      painter.fillRect(local, QColor(20, 18, 16, 205));
      const QPixmap fitted =
          image->scaled(local.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      painter.drawPixmap((local.width() - fitted.width()) / 2,
                         (local.height() - fitted.height()) / 2, fitted);
    }
  } else {
    QLinearGradient gradient(local.topLeft(), local.bottomRight());
    gradient.setColorAt(0, QColor("#2a2521"));
    gradient.setColorAt(1, QColor("#6b4f3a"));
    painter.fillRect(local, gradient);
    painter.setFont(yahei(80, true));
    painter.setPen(QColor(255, 250, 240, 22));
    painter.drawText(local.adjusted(40, -20, -40, 0), Qt::AlignRight | Qt::AlignVCenter, "忍");
  }
  if (slides_.empty())
    return;
  const json& slide = slides_[index_];
  if (flag_at(slide, "overlay", true))
    paint_overlay(painter, local, slide);
  if (slides_.size() >= 2) {
    painter.setPen(Qt::NoPen);
    const int first_x = local.width() - 20 - slide_count() * kDotPitch;
    const int y = local.height() - 20;
    for (int i = 0; i < slide_count(); ++i) {
      painter.setBrush(QColor(255, 250, 240, i == index_ ? 225 : 90));
      painter.drawEllipse(QPoint(first_x + i * kDotPitch + 5, y), 4, 4);
    }
  }
}

void Carousel::paint_overlay(QPainter& painter, const QRect& area, const json& slide) {
  QLinearGradient shade(0, area.height() * 0.35, 0, area.height());
  shade.setColorAt(0, QColor(24, 22, 20, 0));
  shade.setColorAt(1, QColor(24, 22, 20, 226));
  painter.fillRect(area, shade);
  const QString badge = text_at(slide, "badge");
  if (!badge.isEmpty()) {
    painter.setFont(yahei(9, true));
    const int width = painter.fontMetrics().horizontalAdvance(badge) + 18;
    const QRect pill(22, 20, width, 24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 250, 240, 225));
    painter.drawRoundedRect(pill, 12, 12);
    painter.setPen(QColor("#5a4637"));
    painter.drawText(pill, Qt::AlignCenter, badge);
  }
  // Remote texts are drawn as they are: the painter knows no markup.
  painter.setFont(yahei(18, true));
  painter.setPen(QColor("#fffaf0"));
  const QString title = painter.fontMetrics().elidedText(text_at(slide, "title"), Qt::ElideRight,
                                                         std::max(120, area.width() - 52));
  painter.drawText(QRect(26, area.height() - 84, area.width() - 52, 34),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
  painter.setFont(yahei(10));
  painter.setPen(QColor(235, 222, 205, 210));
  painter.drawText(QRect(26, area.height() - 47, area.width() - 52, 22),
                   Qt::AlignLeft | Qt::AlignVCenter, text_at(slide, "subtitle"));
}

}  // namespace quillet::ui
