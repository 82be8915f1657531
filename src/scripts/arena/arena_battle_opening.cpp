// The arena's battle entry and opening: first-turn check, ultimates,
// coordinate scripts, the second-round monitor, auto battle and the beg step.
#include "platform/print_sink.h"
#include "scripts/arena/arena_script.h"
#include "scripts/common/script_text.h"

namespace quillet {

namespace {

const cv::Point kAutoBattleButton{585, 650};

}  // namespace

bool ArenaScript::battle_over(const std::string& state) const {
  return state == "victory" || state == "defeat" || state == "ended";
}

bool ArenaScript::enter_battle() {
  const double started = now();
  while (now() - started < 30) {
    if (!running)
      return false;
    try {
      auto frame = capture_frame();
      std::optional<MatchResult> found;
      if (frame)
        found = find(*frame, "jjc_gohome.png");
      frame.reset();  // the opening makes its own captures
      if (found) {
        print("识别到战斗开始标志，置信度: " + format_confidence(found->confidence));
        const bool beg_wanted = options.beg_in_battle && options.beg_template;
        bool own_first = false;
        if (beg_wanted && options.beg_only_without_first_turn && _check_first_turn()) {
          print("检测到己方有一手，跳过求饶操作");
          own_first = true;
        }

        bool over = false;
        if (options.advanced_mode && !options.selected_ninjas.empty()) {
          release_ninja_ultimates();
          const std::string state = _detect_battle_state();
          if (battle_over(state)) {
            print("释放奥义后检测到战斗已结束（" + state + "），提前返回");
            over = true;
          }
        }
        bool scripts_ran = false;
        if (!over && options.advanced_mode && !options.selected_scripts.empty()) {
          execute_coordinate_scripts();
          scripts_ran = true;
          const std::string state = _detect_battle_state();
          if (battle_over(state)) {
            print("执行脚本后检测到战斗已结束（" + state + "），提前返回");
            over = true;
          }
          if (!over && options.obito_ultimate) {
            print("[带土奥义] 启动奥义切换监测");
            _monitor_obito_ultimate();
            const std::string after = _detect_battle_state();
            if (battle_over(after)) {
              print("[带土奥义] 监测后检测到战斗已结束（" + after + "）");
              over = true;
            }
          }
        }
        if (!over && running) {
          pause(5);
          if (!scripts_ran)
            click_auto_battle();
          const std::string state = _detect_battle_state();
          if (battle_over(state)) {
            print("点击自动战斗后检测到战斗已结束（" + state + "）");
            over = true;
          }
        }
        // A stop during the opening: the battle was not entered by this run.
        if (!running)
          return false;
        if (!over && beg_wanted && !own_first) {
          print("执行求饶操作: " + *options.beg_template);
          pause(5);
          coordinate_executor.execute_script(*options.beg_template);
        }
        return true;
      }
    } catch (const std::exception& error) {
      print(std::string("进入战斗失败: ") + error.what());
    }
    pause(1);
  }
  print("进入战斗超时");
  return false;
}

void ArenaScript::release_ninja_ultimates() {
  print("开始释放忍者奥义...");
  for (const auto& file : options.selected_ninjas) {
    const std::string name = get_ninja_name(ninja_id_from_file(file));
    print("尝试释放 " + name + " 的奥义...");
    bool released = false;
    for (int attempt = 1; attempt <= 3 && !released; ++attempt) {
      if (!running)
        return;
      try {
        if (auto frame = capture_frame()) {
          if (auto found = recognizer.recognize(*frame, file, 0.7)) {
            if (!running)
              return;
            print("识别到 " + name + " 技能图标，置信度: " + format_confidence(found->confidence));
            print("点击位置: " + format_point(found->center));
            tap(found->center.x, found->center.y);
            pause(0.5);
            released = true;
            break;
          }
        }
      } catch (const std::exception& error) {
        print(std::string("释放忍者奥义失败: ") + error.what());
      }
      print("第" + std::to_string(attempt) + "次未识别到 " + name + " 技能图标");
      pause(1);
    }
    if (!released)
      print("三次未找到 " + name + " 技能图标");
    pause(0.5);
  }
}

bool ArenaScript::click_auto_battle() {
  if (!running)  // the line below claims a tap: none is sent after a stop
    return false;
  try {
    print("点击自动战斗按钮（坐标: " + std::to_string(kAutoBattleButton.x) + ", " +
          std::to_string(kAutoBattleButton.y) + "）");
    tap(kAutoBattleButton.x, kAutoBattleButton.y);
    last_click_coords["auto_battle"] = kAutoBattleButton;
    pause(1);
    return true;
  } catch (const std::exception& error) {
    print(std::string("点击自动战斗按钮失败: ") + error.what());
    return false;
  }
}

void ArenaScript::execute_coordinate_scripts() {
  print("开始执行 " + std::to_string(options.selected_scripts.size()) + " 个坐标脚本");
  for (const auto& name : options.selected_scripts) {
    if (!running)
      return;
    try {
      print("执行坐标脚本: " + name);
      coordinate_executor.execute_script(name);
    } catch (const std::exception& error) {
      print("执行坐标脚本 " + name + " 失败: " + error.what());
    }
  }
}

}  // namespace quillet
