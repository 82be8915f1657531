#include "ui/home/activity_board.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/home/home_format.h"
#include "ui/home/image_cache.h"

namespace quillet::ui {

namespace {
constexpr int kItemRole = Qt::UserRole + 1;
}

ActivityGuideBoard::ActivityGuideBoard(QWidget* parent)
    : HomeBoard("活动攻略速递", "ACTIVITY", {}, parent) {
  refresh_button = new QPushButton("刷新", this);
  refresh_button->setObjectName("homeMini");
  refresh_button->setToolTip("立即从 Gitee 拉取最新图片列表");
  refresh_button->setCursor(Qt::PointingHandCursor);
  connect(refresh_button, &QPushButton::clicked, this, &ActivityGuideBoard::refresh_requested);
  add_header_action(refresh_button);
  list = new QListWidget(this);
  list->setObjectName("activityList");
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setMinimumHeight(150);
  list->setMaximumHeight(210);
  connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    bool ok = false;
    const int index = item->data(kItemRole).toInt(&ok);
    if (ok && index >= 0 && index < static_cast<int>(items_.size()))
      emit guide_selected(items_[static_cast<size_t>(index)]);
  });
  body->addWidget(list);
  status = plain_label("正在读取 Gitee 目录…", "activityStatus", this);
  body->addWidget(status);
  auto* source = plain_label("Gitee 图片目录", "activityGitee", this);
  source->setToolTip("仅用于说明图片来源，不提供跳转");
  body->addWidget(source);
}

void ActivityGuideBoard::set_loading() {
  failed_ = false;
  refresh_button->setEnabled(false);
  refresh_button->setText("更新中…");
  status->setText("正在读取 Gitee 目录…");
}

void ActivityGuideBoard::set_guides(const home::GuideList& items, const QDateTime& updated) {
  refresh_button->setEnabled(true);
  refresh_button->setText("刷新");
  list->clear();
  items_ = items;
  if (items.empty()) {
    auto* row = new QListWidgetItem("暂无图片，去 Gitee 上传", list);
    row->setFlags(Qt::NoItemFlags);
    if (!failed_)
      status->setText("目录为空");
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const home::GuideItem& item = items[i];
    const QString name = QString::fromStdString(item.name);
    // QListWidgetItem draws its text as written; the tooltip is escaped.
    // Names come from the web: cut at the last dot, never read as a path.
    const int dot = name.lastIndexOf('.');
    auto* row = new QListWidgetItem(dot > 0 ? name.left(dot) : name, list);
    row->setToolTip(plain_tooltip(name));
    row->setData(kItemRole, static_cast<int>(i));
  }
  // A list that comes after this refresh's failure is the cached one: the
  // failure line stays.
  if (!failed_)
    status->setText(
        QString("共 %1 张 · 更新于 %2").arg(items.size()).arg(updated.toString("HH:mm")));
}

void ActivityGuideBoard::set_error() {
  failed_ = true;
  refresh_button->setEnabled(true);
  refresh_button->setText("刷新");
  status->setText("更新失败，展示上次内容");
}

ImageViewerDialog::ImageViewerDialog(const home::GuideItem& item, ImageCache& image_cache,
                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName("imageViewer");
  const QString name = QString::fromStdString(item.name).trimmed();
  const QString title = name.isEmpty() ? "活动攻略" : name;
  setWindowTitle(title);
  resize(1040, 760);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 16, 18, 16);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  auto* title_label = plain_label(title, "imageViewerTitle", this);
  title_label->setToolTip(plain_tooltip(name));
  header->addWidget(title_label, 1);
  for (auto [text, action] :
       {std::pair<const char*, int>{"适应窗口", 0}, {"原始大小", 1}, {"关闭", 2}}) {
    auto* button = new QPushButton(text, this);
    button->setObjectName("imageViewerButton");
    connect(button, &QPushButton::clicked, this, [this, action = action] {
      if (action == 2)
        close();
      else
        set_fit(action == 0);
    });
    header->addWidget(button);
  }
  column->addLayout(header);
  scroll = new QScrollArea(this);
  scroll->setObjectName("imageViewerScroll");
  scroll->setWidgetResizable(false);
  scroll->setAlignment(Qt::AlignCenter);
  image_label = new QLabel("正在加载图片…");
  image_label->setObjectName("imageViewerImage");
  image_label->setAlignment(Qt::AlignCenter);
  scroll->setWidget(image_label);
  column->addWidget(scroll, 1);

  const QString url = QString::fromStdString(item.url).trimmed();
  // Asked of the cache, not of the file system: a guide's address may name a
  // network share that must never be probed.
  if (image_cache.local_file(url)) {
    image_cache.load(url, this, [this](const std::optional<QPixmap>& image) {
      image_ = image;
      show_image();
    });
    return;
  }
  if (!url.startsWith("http://") && !url.startsWith("https://")) {
    show_image();  // a local file the cache will not open
    return;
  }
  image_label->setText("正在从 Gitee 加载图片…");
  image_label->adjustSize();
  // Tied to the dialog: an image that arrives after it closed is dropped.
  // Not isVisible(): a cached image is answered here, before the dialog shows.
  image_cache.load(url, this, [this](const std::optional<QPixmap>& image) {
    if (closed_)
      return;
    image_ = image;
    show_image();
  });
}

void ImageViewerDialog::hideEvent(QHideEvent* event) {
  // Closed, not minimised: what still arrives is for nobody.
  if (!event->spontaneous())
    closed_ = true;
  QDialog::hideEvent(event);
}

void ImageViewerDialog::set_fit(bool fit) {
  fit_ = fit;
  show_image();
}

void ImageViewerDialog::show_image() {
  if (!image_) {
    image_label->setText("图片加载失败");
    image_label->adjustSize();
    return;
  }
  if (fit_) {
    const QSize room = scroll->viewport()->size() - QSize(16, 16);
    image_label->setPixmap(image_->scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
  } else {
    image_label->setPixmap(*image_);
  }
  image_label->adjustSize();
}

void ImageViewerDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (fit_ && image_)
    show_image();
}

}  // namespace quillet::ui
