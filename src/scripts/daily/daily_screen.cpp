#include "scripts/daily/daily_screen.h"

#include "adb/screenshot.h"
#include "image_recognition/image_recognizer.h"
#include "mouse/mouse_simulator.h"
#include "platform/print_sink.h"
#include "scripts/common/run_control.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

constexpr int kTries = 10;
const cv::Point kArenaEntryFallback{790, 520};

class DailyGroupScreen : public DailyScreen {
 public:
  DailyGroupScreen(const std::string& device, const std::string& adb, const Runtime& runtime)
      : screenshot_(adb, device, std::nullopt, runtime),
        mouse_(adb, device, std::nullopt, runtime),
        menu_("assets/templates/menu", runtime),
        daily_group_("assets/templates/sa", runtime),
        arena_("assets/templates/jjc", runtime),
        clock_(runtime.clock) {}

  bool is_main_screen() override {
    try {
      auto frame = screenshot_.capture_frame();
      auto found = frame ? menu_.recognize(*frame, "zhanli.png", 0.7) : std::nullopt;
      if (found) {
        print("识别到日组主界面，置信度: " + format_confidence(found->confidence));
        return true;
      }
      print("未识别到日组主界面");
    } catch (const std::exception& error) {
      print(std::string("判断日组主界面失败: ") + error.what());
    }
    return false;
  }

  bool navigate_to_arena(const std::atomic<bool>& running) override {
    print("\n[导航] 从主界面前往竞技场...");
    if (!wait_and_tap("sa_pre_1.png", running)) {
      if (running)
        print("[错误] 未能点击sa_pre_1.png");
      return false;
    }
    pause_while_running(*clock_, running, 1.0);
    if (!wait_and_tap("jjc_pre_2.png", running)) {
      if (!running)
        return false;
      print("[警告] 未能检测到jjc_pre_2.png，使用坐标(790, 520)代替");
      mouse_.click(kArenaEntryFallback.x, kArenaEntryFallback.y);
      pause_while_running(*clock_, running, 1.0);
    }
    if (!wait_for_arena(running)) {
      if (running)
        print("[错误] 未能识别到竞技场界面，可能不在竞技场开启时间");
      return false;
    }
    pause_while_running(*clock_, running, 1.0);
    print("[导航] 已进入竞技场界面");
    return true;
  }

 private:
  bool wait_and_tap(const std::string& name, const std::atomic<bool>& running) {
    print("等待检测: " + name + "...");
    for (int attempt = 0; attempt < kTries; ++attempt) {
      if (!running)
        return false;
      auto frame = screenshot_.capture_frame();
      if (!running)
        return false;  // what the last look found is not tapped after a stop
      if (auto found = frame ? daily_group_.recognize(*frame, name, 0.8) : std::nullopt) {
        print("检测到 " + name + "（置信度: " + format_confidence(found->confidence) +
              "），点击: " + format_point(found->center));
        mouse_.click(found->center.x, found->center.y);
        return true;
      }
      pause_while_running(*clock_, running, 1.0);
    }
    if (running)
      print("未能检测到 " + name);
    return false;
  }

  bool wait_for_arena(const std::atomic<bool>& running) {
    print("等待检测竞技场准备界面: jjc_ready.png...");
    for (int attempt = 0; attempt < kTries; ++attempt) {
      if (!running)
        return false;
      auto frame = screenshot_.capture_frame();
      if (auto found = frame ? arena_.recognize(*frame, "jjc_ready.png", 0.7) : std::nullopt) {
        print("检测到竞技场准备界面 jjc_ready.png（置信度: " +
              format_confidence(found->confidence) + "）");
        return true;
      }
      pause_while_running(*clock_, running, 1.0);
    }
    if (running)
      print("未能检测到竞技场准备界面");
    return false;
  }

  Screenshot screenshot_;
  MouseSimulator mouse_;
  ImageRecognizer menu_;
  ImageRecognizer daily_group_;
  ImageRecognizer arena_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace

std::unique_ptr<DailyScreen> make_daily_group_screen(const std::string& device_id,
                                                     const std::string& adb_path,
                                                     const Runtime& runtime) {
  return std::make_unique<DailyGroupScreen>(device_id, adb_path, runtime);
}

TemplateUses daily_group_screen_templates() {
  TemplateUses uses = uses_in("menu", {"zhanli.png"}, 0.7);
  append_uses(uses, uses_in("sa", {"sa_pre_1.png", "jjc_pre_2.png"}, 0.8));
  append_uses(uses, uses_in("jjc", {"jjc_ready.png"}, 0.7));
  return uses;
}

}  // namespace quillet
