#include "templates/template_cut_rules.h"

namespace quillet {

namespace {

std::string size_text(const cv::Size& size) {
  return std::to_string(size.width) + "×" + std::to_string(size.height);
}

bool fits(const cv::Size& inner, const cv::Size& outer) {
  return inner.width <= outer.width && inner.height <= outer.height;
}

}  // namespace

std::optional<std::string> template_cut_problem(const CatalogueEntry& entry, cv::Size frame_size,
                                                const cv::Rect& box) {
  if (frame_size != cv::Size(1280, 720)) {
    return "截图尺寸为 " + size_text(frame_size) + "，模板须从 1280×720 的截图中裁剪";
  }
  if (box.width <= 0 || box.height <= 0)
    return std::string("裁剪区域的宽和高必须大于 0");
  if ((box & cv::Rect(cv::Point(), frame_size)) != box)
    return "裁剪区域 (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ") " +
           size_text(box.size()) + " 超出截图范围 " + size_text(frame_size);
  if (entry.required_size && !fits(box.size(), *entry.required_size)) {
    return "模板 " + entry.entry + " 须能放入 " + size_text(*entry.required_size) +
           " 的识别区域，当前裁剪为 " + size_text(box.size());
  }
  if (entry.region && !fits(box.size(), entry.region->size())) {
    return "模板 " + entry.entry + " 的裁剪 " + size_text(box.size()) + " 大于其识别区域 " +
           size_text(entry.region->size()) + "，脚本将无法匹配";
  }
  return std::nullopt;
}

}  // namespace quillet
