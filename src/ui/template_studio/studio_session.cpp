#include "ui/template_studio/studio_session.h"

#include <algorithm>
#include <opencv2/imgcodecs.hpp>

#include "image_recognition/image_file.h"
#include "templates/template_cut_rules.h"

namespace quillet::ui {

namespace {

const cv::Rect kScreen(0, 0, 1280, 720);

}  // namespace

std::string size_text(const cv::Size& size) {
  return std::to_string(size.width) + "×" + std::to_string(size.height);
}

StudioSession::StudioSession(TemplateFolders folders, std::vector<CatalogueEntry> catalogue)
    : folders_(std::move(folders)), catalogue_(std::move(catalogue)) {}

int StudioSession::custom_count() const {
  return int(std::count_if(catalogue_.begin(), catalogue_.end(),
                           [this](const CatalogueEntry& e) { return is_custom(e.entry); }));
}

bool StudioSession::is_custom(const std::string& entry) const {
  return is_custom_template(folders_, entry);
}

void StudioSession::set_frame(const cv::Mat& frame) {
  frame_ = frame.clone();
}

bool StudioSession::choose(const std::string& entry) {
  const CatalogueEntry* found = find_catalogued(catalogue_, entry);
  if (found == chosen_ && found)
    return true;
  chosen_ = found;
  candidate_.release();
  shipped_size_.reset();
  guide_.reset();
  if (!found)
    return false;
  const cv::Mat shipped = read_image_file(folders_.shipped + "/" + entry, cv::IMREAD_UNCHANGED);
  if (!shipped.empty())
    shipped_size_ = shipped.size();
  guide_ = find_template_guide(entry);
  cv::Size size = shipped_size_.value_or(cv::Size(64, 64));
  if (const auto limit = size_limit()) {
    size.width = std::min(size.width, limit->width);
    size.height = std::min(size.height, limit->height);
  }
  if (guide_) {
    // The guide's box where the sprite lies; the shipped size from its corner.
    initial_selection_ = cv::Rect(guide_->box.tl(), size);
  } else {
    const cv::Rect area = found->region.value_or(kScreen);
    initial_selection_ =
        cv::Rect(area.x + (area.width - size.width) / 2, area.y + (area.height - size.height) / 2,
                 size.width, size.height);
  }
  initial_selection_ &= kScreen;
  return true;
}

std::optional<cv::Size> StudioSession::size_limit() const {
  return chosen_ ? chosen_->required_size : std::nullopt;
}

std::optional<std::string> StudioSession::selection_problem(const cv::Rect& selection) const {
  if (!chosen_)
    return "请先在左侧选择一个模板";
  if (frame_.empty())
    return "暂无截图：请先刷新截图或打开图片";
  if (selection.width <= 0 || selection.height <= 0)
    return "请先在截图上框选模板区域";
  // The rules every cut keeps, the command line's too.
  return template_cut_problem(*chosen_, frame_.size(), selection);
}

std::optional<std::string> StudioSession::cut(const cv::Rect& selection) {
  if (auto problem = selection_problem(selection))
    return problem;
  candidate_ = frame_(selection).clone();
  return std::nullopt;
}

StudioSession::Trial StudioSession::test() const {
  Trial trial;
  if (!chosen_) {
    trial.test.error = "请先在左侧选择一个模板";
    return trial;
  }
  if (frame_.empty()) {
    trial.test.error = "暂无截图：请先刷新截图或打开图片";
    return trial;
  }
  cv::Mat templ = candidate_;
  trial.what = "选区截取";
  if (templ.empty()) {
    trial.what = is_custom(chosen_->entry) ? "自定义模板" : "内置模板";
    templ = read_image_file(template_file(folders_, chosen_->entry), cv::IMREAD_COLOR);
    if (templ.empty()) {
      trial.test.error = "无法读取模板文件: " + chosen_->entry;
      trial.test.threshold = chosen_->threshold;
      return trial;
    }
  }
  trial.test = test_template(frame_, templ, chosen_->threshold, chosen_->region);
  return trial;
}

TemplateWrite StudioSession::save(const cv::Rect& selection) {
  if (candidate_.empty()) {
    if (auto problem = cut(selection)) {
      TemplateWrite refused;
      refused.error = *problem;
      return refused;
    }
  }
  TemplateWrite written = save_custom_template(folders_, chosen_->entry, candidate_);
  if (written.ok)
    candidate_.release();  // saved: what is in use from now on is the user's file
  return written;
}

TemplateWrite StudioSession::reset() {
  if (!chosen_) {
    TemplateWrite refused;
    refused.error = "请先在左侧选择一个模板";
    return refused;
  }
  candidate_.release();
  return reset_custom_template(folders_, chosen_->entry);
}

PackResult StudioSession::export_pack(const std::string& zip_path) const {
  return export_template_pack(folders_, zip_path, "Quillet 自定义模板",
                              std::to_string(custom_count()) + " 个模板，截自 1280×720 的游戏画面");
}

PackResult StudioSession::inspect_pack(const std::string& zip_path) const {
  return inspect_template_pack_for(folders_, zip_path, [this](const std::string& entry) {
    return find_catalogued(catalogue_, entry) != nullptr;
  });
}

PackResult StudioSession::import_pack(const std::string& zip_path) {
  candidate_.release();
  return import_template_pack(folders_, zip_path, [this](const std::string& entry) {
    return find_catalogued(catalogue_, entry) != nullptr;
  });
}

}  // namespace quillet::ui
