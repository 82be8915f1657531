#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "image_recognition/image_recognizer.h"
#include "platform/template_matcher.h"
#include "scripts/common/template_use.h"

namespace quillet::hot_spring {

enum class Screen { kResult, kMain, kSelection };

// Tells the hot spring's three screens apart in one frame: by their
// templates, or by the colours of their title, button or footer.
class HotSpringScreens {
 public:
  explicit HotSpringScreens(std::shared_ptr<TemplateMatcher> matcher);
  // With the runtime's matcher and the user's templates of its run.
  explicit HotSpringScreens(const Runtime& runtime);

  bool shows(const cv::Mat& frame, Screen screen) const;

 private:
  ImageRecognizer recognizer_;
};

// What the screens are told by: every screen's templates.
TemplateUses hot_spring_templates();

}  // namespace quillet::hot_spring
