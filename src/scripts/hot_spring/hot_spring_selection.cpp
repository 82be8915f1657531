// The ninja selection of the hot spring: the chosen ninjas whose number
// reached 1000 are let go, and as many are taken from the end of the list.
#include <string>

#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "scripts/hot_spring/hot_spring_script.h"

namespace quillet {

using namespace hot_spring;

namespace {

constexpr int kMaxSwipes = 24;
constexpr double kStillDifference = 2.0;
constexpr int kStillSwipes = 2;

}  // namespace

void HotSpringScript::select_ninjas() {
  // Nothing here checks the run flag: once begun, the selection is finished
  // (a stop only shortens its pauses).
  const auto frame = capture();
  if (!frame || frame->empty())
    return;
  int replacements = 0;
  for (int i = 0; i < 2; ++i) {
    if (!label_reads_1000_or_more(*frame, scale_.rect(kNumberLabels[i])))
      continue;
    print("已选忍者数值达到 1000+，取消选择: " + format_point(kDeselectTaps[i]));
    tap(kDeselectTaps[i]);
    _sleep(0.5);
    ++replacements;
  }
  if (replacements == 0) {
    print("第二、第三个忍者未达到 1000，无需补选底部忍者");
  } else {
    const std::string n = std::to_string(replacements);
    print("需要补选 " + n + " 个忍者，长按忍者头像上滑到底部");
    scroll_list_to_bottom();
    _sleep(1);
    print("选择底部最后 " + n + " 个忍者");
    const auto points = find_last_avatars(replacements);
    if (static_cast<int>(points.size()) < replacements) {
      print("未能识别到底部足够的忍者头像，使用备用坐标补选");
      for (int i = 2 - replacements; i < 2; ++i) {
        tap(kFallbackTaps[i]);
        _sleep(0.6);
      }
    } else {
      for (const auto& point : points) {
        mouse_->click(point.x, point.y);
        _sleep(0.6);
      }
    }
  }
  print("确认忍者选择");
  tap(kSelectConfirm);
}

std::optional<cv::Mat> HotSpringScript::fingerprint() {
  const auto frame = capture();
  if (!frame || frame->empty())
    return std::nullopt;
  return list_fingerprint(*frame, scale_.rect(kNinjaList));
}

void HotSpringScript::scroll_list_to_bottom() {
  auto previous = fingerprint();
  int unchanged = 0;
  for (int swipe = 0; swipe < kMaxSwipes; ++swipe) {
    if (!running)
      return;
    const cv::Point from = scale_.point(kSwipeFrom);
    const cv::Point to = scale_.point(kSwipeTo);
    mouse_->swipe(from.x, from.y, to.x, to.y, kSwipeMilliseconds);
    _sleep(0.2);
    auto current = fingerprint();
    if (previous && current) {
      if (fingerprint_difference(*previous, *current) < kStillDifference) {
        if (++unchanged >= kStillSwipes) {
          print("忍者列表已滑到底部");
          return;
        }
      } else {
        unchanged = 0;
      }
    }
    previous = std::move(current);
  }
  print("忍者列表滑动达到上限，按当前底部画面继续");
}

std::vector<cv::Point> HotSpringScript::find_last_avatars(int n) {
  const auto frame = capture();
  if (!frame || frame->empty())
    return {};
  return last_avatar_points(avatar_boxes(*frame, scale_.rect(kNinjaList)), n, scale_.height);
}

}  // namespace quillet
