// The events after a battle: the loop that waits for the map, and the buff,
// assist and theme choices it answers.
#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "scripts/dreamland/dreamland_buffs.h"
#include "scripts/dreamland/dreamland_script.h"

namespace quillet {

bool DreamlandScript::event_seen(const std::string& name, const std::string& seen_line,
                                 const std::string& failure) {
  try {
    if (auto found = seen(capture(), name, 0.75)) {
      print(seen_line + format_confidence(found->confidence));
      return true;
    }
  } catch (const std::exception& error) {
    print(failure + error.what());
  }
  return false;
}

bool DreamlandScript::_check_buff_event() {
  return event_seen("event_buff_tag.png", "检测到增益选择事件，置信度: ", "检查增益事件失败: ");
}

bool DreamlandScript::_check_help_event() {
  return event_seen("event_help_tag.png", "检测到助战忍者事件，置信度: ", "检查助战事件失败: ");
}

bool DreamlandScript::_check_theme_event() {
  return event_seen("event_theme_tag.png", "检测到主题选择事件，置信度: ", "检查主题事件失败: ");
}

DreamlandScript::EventsEnd DreamlandScript::_handle_post_battle_events() {
  print("开始处理战斗后事件...");
  print("等待2.5秒让界面稳定...");
  wait(2.5);
  int rounds = 0;
  int quiet_rounds = 0;
  bool floor_counted = false;  // one theme choice may take several rounds
  while (running) {
    print("第一次判定是否在地图...");
    if (is_in_map()) {
      print("第一次判定在地图，等待2秒后二次确认...");
      wait(2);
      if (is_in_map()) {
        print("二次确认在地图，准备进行下一次敌人选取");
        return EventsEnd::kOnMap;
      }
      print("二次确认不在地图，继续事件检测");
    } else {
      print("第一次判定不在地图，开始事件检测...");
    }
    bool handled = true;
    if (_check_buff_event()) {
      print("检测到增益事件，处理中...");
      _handle_buff_event();
    } else if (_check_help_event()) {
      print("检测到助战事件，处理中...");
      _handle_help_event();
    } else if (_check_theme_event()) {
      print("检测到主题事件，处理中...");
      _handle_theme_event();
      // The theme choice opens the next floor whoever answers it, once
      // however many rounds it takes.
      if (!floor_counted)
        ++current_floor;
      floor_counted = true;
      floor_moved_ = true;
    } else {
      handled = false;
    }
    ++rounds;
    if (handled) {
      quiet_rounds = 0;
      print("事件处理完成，等待1.5秒后进行下一次判定...");
      if (rounds >= kEventRounds)
        break;
      wait(1.5);
      continue;
    }
    // Without an event the screen may be the dreamland's main screen (the
    // run left the map): entering again is the passes' business.
    bool main_screen = false;
    try {
      main_screen = seen(capture(), "menu_tag.png", 0.5).has_value();
    } catch (const std::exception&) {
      // Not recognised is not the main screen.
    }
    if (main_screen) {
      print("检测到幻境主界面，结束战斗后事件处理");
      left_map_ = true;
      return EventsEnd::kLeft;
    }
    if (++quiet_rounds >= kQuietEventRounds || rounds >= kEventRounds)
      break;
    print("未检测到任何事件，再等待0.5秒后重试...");
    wait(0.5);
  }
  if (!running) {
    print("脚本已停止");
    return EventsEnd::kStopped;
  }
  print("战斗后事件处理已达上限 (" + std::to_string(rounds) + "轮)，交由主流程重新识别界面");
  left_map_ = true;
  return EventsEnd::kLeft;
}

void DreamlandScript::press_take_button(const cv::Mat& frame) {
  FrameSearch search(recognizer_, frame);
  if (auto get = search.recognize("event_buff_get1.png", 0.7)) {
    print("识别到event_buff_get1.png，点击获取增益");
    tap(get->center);
  } else if (auto replace = search.recognize("event_buff_get2.png", 0.7)) {
    print("识别到event_buff_get2.png，点击替换增益");
    tap(replace->center);
  } else {
    print("未识别到按钮，使用坐标点击");
    tap(BuffLayout::take_fallback);
  }
  wait(0.5);
}

void DreamlandScript::_handle_buff_event() {
  print("处理增益选择事件...");
  try {
    // One frame for the whole choice, also after the taps.
    const cv::Mat frame = capture().value_or(cv::Mat());
    std::optional<FoundBuff> core;
    if (!frame.empty()) {
      core = offered_core_buff(recognizer_, frame);
      if (core) {
        print("在右侧区域识别到核心增益: " + core->name + "，坐标: " + format_point(core->center));
      }
    }
    const auto full = seen(frame, "event_buff_full.png", 0.7);
    const auto take_core = [&] {
      print("点击选中核心增益: " + format_point(core->center));
      tap(core->center);
      wait(0.5);
    };
    if (!full) {
      print("增益未满，直接获取增益");
      print("处理增益未满情况...");
      if (core) {
        take_core();
      } else {
        print("未识别到核心增益，选择右侧第一个增益");
        tap(BuffLayout::offered_slots[0]);
        wait(0.5);
      }
      press_take_button(frame);
      print("增益获取完成");
      return;
    }
    print("增益已满，需要替换增益");
    print("处理增益已满情况...");
    if (!core) {
      print("未识别到核心增益，点击增益已满按钮");
      tap(full->center);
      wait(0.5);
      press_take_button(frame);
      print("跳过增益替换");
      return;
    }
    take_core();
    print("在左侧区域寻找非核心增益...");
    std::optional<cv::Point> give_up;
    for (const cv::Point& slot : BuffLayout::owned_slots) {
      if (!slot_holds_core_buff(recognizer_, frame, slot)) {
        give_up = slot;
        print("找到非核心增益位置: " + format_point(slot));
        break;
      }
    }
    if (!give_up) {
      print("所有增益都是核心增益，选择第一个位置");
      give_up = BuffLayout::owned_slots[0];
    }
    print("点击选中左侧非核心增益: " + format_point(*give_up));
    tap(*give_up);
    wait(0.5);
    press_take_button(frame);
    print("增益替换完成");
  } catch (const std::exception& error) {
    print(std::string("处理增益事件失败: ") + error.what());
  }
}

void DreamlandScript::_handle_help_event() {
  print("处理助战忍者事件...");
  try {
    if (auto found = seen(capture(), "event_help_select.png", 0.5)) {
      tap(found->center);
      print("助战选择完成");
    }
  } catch (const std::exception& error) {
    print(std::string("处理助战事件失败: ") + error.what());
  }
}

void DreamlandScript::_handle_theme_event() {
  print("处理主题选择事件...");
  try {
    const auto frame = capture();
    FrameSearch search(recognizer_, frame);
    for (int n = 1; n <= 4; ++n) {
      const std::string name = "event_theme_" + std::to_string(n) + ".png";
      if (auto found = search.recognize(name, 0.5)) {
        tap(found->center);
        print("选择主题: " + name);
        wait(0.5);
        break;
      }
    }
    if (auto go = search.recognize("event_theme_go.png", 0.5)) {
      tap(go->center);
      print("主题选择完成");
    }
  } catch (const std::exception& error) {
    print(std::string("处理主题事件失败: ") + error.what());
  }
}

}  // namespace quillet
