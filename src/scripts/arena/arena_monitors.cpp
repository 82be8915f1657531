// The arena's second-round ultimate monitor, first-turn check and recovery.
#include <filesystem>
#include <fstream>
#include <map>

#include "image_recognition/image_conversion.h"

#include "platform/print_sink.h"
#include "scripts/arena/arena_script.h"
#include "scripts/arena/first_turn_strip.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

// The arena's threshold, the one find() uses.
constexpr double kArenaThreshold = 0.7;

// What the recovery says and does for the best-matching screen.
struct RecoveryPlace {
  const char* message;
  bool (ArenaScript::*step)();
};

const std::map<std::string, RecoveryPlace> kRecoveryTable = {
    {"jjc_ready.png", {"当前位于竞技场准备界面", &ArenaScript::click_rank_battle}},
    {"jjc_play_start.png", {"当前位于开始匹配界面", &ArenaScript::click_rank_battle}},
    {"jjc_paly_end.png", {"当前位于匹配中界面", nullptr}},
    {"jjc_gohome.png", {"当前位于战斗开始界面", &ArenaScript::enter_battle}},
    {"jjc_fighting.png", {"当前位于战斗中界面", &ArenaScript::click_auto_battle}},
    {"jjc_victory.png", {"当前位于战斗胜利界面", &ArenaScript::click_play_again}},
    {"jjc_defeat.png", {"当前位于战斗失败界面", &ArenaScript::click_play_again}},
    {"jjc_play_again.png", {"当前位于再来一场界面", &ArenaScript::click_play_again}},
};

}  // namespace

bool arena_recovery_template(const std::string& name) {
  return name.rfind("jjc_", 0) == 0 && name.size() > 4 &&
         name.compare(name.size() - 4, 4, ".png") == 0;
}

bool ArenaScript::_monitor_obito_ultimate() {
  print("[带土奥义] 开始监测第二回合和带土奥义切换...");
  bool waiting_for_round_two = true;
  bool tag_seen = false;
  const double started = now();
  while (now() - started < 600) {
    if (!running)
      return true;
    const std::string state = _detect_battle_state();
    if (battle_over(state)) {
      print("[带土奥义] 战斗已结束（" + state + "），停止监测");
      return true;
    }
    try {
      auto frame = capture_frame();
      if (!frame) {
        pause(1);
        continue;
      }
      if (waiting_for_round_two) {
        if (find(*frame, "jjc_round_1.png")) {
          pause(1);
          continue;
        }
        if (auto round_two = find(*frame, "jjc_round_2.png")) {
          print("[带土奥义] 识别到第二回合标志，置信度: " +
                format_confidence(round_two->confidence));
          waiting_for_round_two = false;
        }
      }
      if (!waiting_for_round_two) {
        if (auto tag = find(*frame, "jjc_obito_tag.png")) {
          if (!tag_seen) {
            print("[带土奥义] 识别到带土奥义标签，置信度: " + format_confidence(tag->confidence));
            tag_seen = true;
          } else {
            print("[带土奥义] 带土奥义切换完成！重新执行坐标脚本");
            if (!options.selected_scripts.empty()) {
              print("[带土奥义] 开始第二次执行坐标脚本");
              execute_coordinate_scripts();
            }
            return true;
          }
        }
      }
    } catch (const std::exception& error) {
      print(std::string("[带土奥义] 监测异常: ") + error.what());
    }
    pause(1);
  }
  print("[带土奥义] 监测超时，未检测到带土奥义切换");
  return false;
}

bool ArenaScript::_check_first_turn() {
  const int attempts = 5;
  for (int n = 1; n <= attempts; ++n) {
    print("第" + std::to_string(n) + "次尝试识别...");
    try {
      auto frame = capture_frame();
      if (!frame)
        continue;
      if (!first_turn_strip_fits(*frame)) {
        print("裁剪区域超出图像范围，图像尺寸: " + std::to_string(frame->cols) + "x" +
              std::to_string(frame->rows));
        pause(1);
        continue;
      }
      const cv::Mat strip = (*frame)(kFirstTurnStrip).clone();
      if (auto first = find(strip, kFirstTurnTemplate)) {
        print("识别到一手，置信度: " + format_confidence(first->confidence));
        return true;
      }
      if (auto second = find(strip, kSecondTurnTemplate)) {
        print("识别到二手，置信度: " + format_confidence(second->confidence));
        return false;
      }
      print("未识别到一手或二手，重试...");
      pause(1);
    } catch (const std::exception& error) {
      print(std::string("检查一手失败: ") + error.what());
      pause(1);
    }
  }
  print("经过" + std::to_string(attempts) + "次尝试后，仍未识别到一手或二手，默认按无一手处理");
  return false;
}

void ArenaScript::handle_recognition_failure() {
  try {
    print("开始轮询识别所有jjc模板...");
    for (int n = 1; n <= 3; ++n) {
      const std::string attempt = "第" + std::to_string(n) + "次尝试：";
      if (!running)
        return;
      auto frame = screenshot->capture_frame();
      if (!frame) {
        print(attempt + "无法获取屏幕截图");
        pause(1);
        continue;
      }
      std::vector<std::string> templates;
      try {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::u8path(recognizer.template_dir()))) {
          const std::string name = entry.path().filename().u8string();
          if (arena_recovery_template(name)) {
            templates.push_back(name);
          }
        }
      } catch (const std::exception& error) {
        print(std::string("获取模板文件失败: ") + error.what());
        pause(1);
        continue;
      }
      print("找到 " + std::to_string(templates.size()) + " 个jjc模板");
      std::optional<MatchResult> best;
      std::string best_name;
      // One grey frame and its sums serve every template; let go before a step captures again.
      std::optional<FrameSearch> search;
      search.emplace(recognizer, std::move(frame));
      for (const auto& name : templates) {
        try {
          auto found = search->recognize(name, kArenaThreshold);
          if (found && (!best || found->confidence > best->confidence)) {
            best = found;
            best_name = name;
          }
        } catch (const std::exception& error) {
          print("识别模板 " + name + " 失败: " + error.what());
        }
      }
      search.reset();
      if (!best) {
        print(attempt + "未识别到任何jjc界面");
        pause(1);
        continue;
      }
      print("最佳匹配: " + best_name + "，置信度: " + format_confidence(best->confidence));
      auto place = kRecoveryTable.find(best_name);
      if (place == kRecoveryTable.end()) {
        print("识别到未知界面: " + best_name);
        continue;
      }
      print(place->second.message);
      // No step means matchmaking is already running: leave it be.
      if (!place->second.step || (this->*place->second.step)())
        return;
    }
    print("三次尝试都未识别到任何jjc界面，尝试点击屏幕中央");
    tap(640, 360);
    pause(2);
  } catch (const std::exception& error) {
    print(std::string("处理识别失败时出错: ") + error.what());
  }
}

}  // namespace quillet
