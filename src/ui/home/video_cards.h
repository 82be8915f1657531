#pragma once

#include <QString>

#include <vector>

#include <nlohmann/json.hpp>

#include "home/home_records.h"
#include "ui/home/home_board.h"

class QGridLayout;

namespace quillet::ui {

class CoverLabel;
class ImageCache;

// One video: its cover (through the image cache), title and meta line.
class HomeGuideCard : public LinkFrame {
 public:
  HomeGuideCard(const home::VideoRecord& item, ImageCache& image_cache, QWidget* parent = nullptr);
  CoverLabel* cover = nullptr;
  QLabel* title_label = nullptr;
  QLabel* meta_label = nullptr;
};

// "更多攻略": the link to the platform's search for the category.
class HomeMoreCard : public LinkFrame {
 public:
  explicit HomeMoreCard(const QString& url, QWidget* parent = nullptr);
};

// The built-in guide cards of a feed (`boards.guides.items`) as videos.
home::VideoList builtin_guides(const nlohmann::json& feed);

// The built-in cards shown for a category when nothing better exists: all of
// them for "攻略" (or when there are none), else those whose title holds one
// of the category's words.
home::VideoList fallback_guides(const home::VideoList& builtin, const QString& category);

// The grid of up to six videos in rows of three, with a more card after
// fewer than six, or "暂无相关视频".
void render_video_grid(QGridLayout* grid, const home::VideoList& items, const QString& more_url,
                       ImageCache& image_cache, HomeBoard* board);

}  // namespace quillet::ui
