// A fight with one enemy from the map, and one camp's event.
#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "scripts/dreamland/dreamland_script.h"

namespace quillet {

namespace {

const cv::Point kCampExit{500, 500};
constexpr double kFightButtonWait = 5;
constexpr double kBattleStartWait = 30;
constexpr double kBattleEndWait = 180;
constexpr int kCampButtonPolls = 10;
constexpr int kCampEndPolls = 20;

}  // namespace

bool DreamlandScript::wait_template(const std::string& name, double threshold, double timeout,
                                    double interval) {
  const double deadline = now() + timeout;
  while (now() < deadline) {
    if (!running)
      return false;
    try {
      if (seen(capture(), name, threshold))
        return true;
    } catch (const std::exception&) {
      // A poll that fails is a poll without the mark.
    }
    wait(interval);
  }
  return false;
}

bool DreamlandScript::tap_template(const std::string& name, double threshold,
                                   const std::string& failure) {
  try {
    if (auto found = seen(capture(), name, threshold)) {
      tap(found->center);
      return true;
    }
    print(failure);
  } catch (const std::exception& error) {
    print(failure + ": " + error.what());
  }
  return false;
}

// "win", "defeat", or nothing after the time limit or a stop.
std::optional<std::string> DreamlandScript::wait_battle_end() {
  const double deadline = now() + kBattleEndWait;
  while (now() < deadline) {
    if (!running)
      return std::nullopt;
    try {
      auto frame = capture();
      FrameSearch search(recognizer_, frame);
      if (auto win = search.recognize("win.png", 0.7)) {
        print("识别到win.png，战斗胜利，置信度: " + format_confidence(win->confidence));
        return "win";
      }
      if (auto defeat = search.recognize("defeat.png", 0.7)) {
        print("识别到defeat.png，战斗失败，置信度: " + format_confidence(defeat->confidence));
        return "defeat";
      }
    } catch (const std::exception& error) {
      print(std::string("检查战斗结束失败: ") + error.what());
    }
    wait(0.5);
  }
  return std::nullopt;
}

bool DreamlandScript::_fight_enemy(const DreamlandTarget& enemy) {
  tap({enemy.x, enemy.y});
  wait(1);
  for (const std::string button : {"fight_1", "fight_2"}) {
    if (!wait_template(button + ".png", 0.5, kFightButtonWait, 0.2)) {
      print("未出现" + button);
      return false;
    }
    if (!tap_template(button + ".png", 0.5, "点击" + button + "失败"))
      return false;
    wait(1);
  }
  if (!wait_template("fight_tag.png", 0.7, kBattleStartWait, 0.3)) {
    print("战斗未开始");
    return false;
  }
  const auto end = wait_battle_end();
  if (!end) {
    print("战斗等待失败");
    return false;
  }
  if (*end == "win") {
    wait(2);
    try {
      if (auto found = seen(capture(), "win.png", 0.5)) {
        tap(found->center);
        wait(2);
      }
    } catch (const std::exception& error) {
      print(std::string("点击win失败: ") + error.what());
    }
  }
  if (_handle_post_battle_events() != EventsEnd::kOnMap) {
    print("事件处理失败");
    return false;
  }
  return true;
}

bool DreamlandScript::_handle_camp(const DreamlandTarget& camp) {
  try {
    const std::string where = format_point(camp.x, camp.y);
    print("\n处理营地事件: 营地 at " + where);
    tap({camp.x, camp.y});
    print("点击营地: " + where);
    wait(1);
    struct Step {
      const char* waiting;
      const char* button;
      const char* found;
    };
    const Step steps[] = {
        {"等待营地选项出现...", "camp_select.png", "识别到营地选项，点击选择"},
        {"等待确认按钮出现...", "camp_confirm.png", "识别到确认按钮，点击确认"},
    };
    for (const Step& step : steps) {
      print(step.waiting);
      for (int poll = 0; poll < kCampButtonPolls; ++poll) {
        if (!running)
          return false;
        if (auto found = seen(capture(), step.button, 0.5)) {
          print(step.found);
          tap(found->center);
          wait(0.5);
          break;
        }
        wait(0.5);
      }
    }
    print("等待营地事件结束...");
    for (int poll = 0; poll < kCampEndPolls; ++poll) {
      if (!running)
        return false;
      auto frame = capture();
      if (frame && !seen(frame, "camp_now.png", 0.5)) {
        print("营地事件已结束");
        return true;
      }
      wait(0.5);
    }
    print("营地事件超时，尝试点击空白处返回地图");
    tap(kCampExit);
    wait(1);
    return true;
  } catch (const std::exception& error) {
    print(std::string("处理营地事件失败: ") + error.what());
    return false;
  }
}

}  // namespace quillet
