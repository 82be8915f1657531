#include "scripts/coordinate_script_executor.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "image_recognition/image_conversion.h"
#include "image_recognition/image_recognizer.h"
#include "platform/print_sink.h"
#include "scripts/common/script_text.h"
#include "utils/bounded_json.h"
#include "utils/resource_path.h"
#include "utils/text.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

// A step that cannot be carried out; its text is the line's error.
struct StepFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool present(const CoordinateScriptExecutor::Json& step, const char* key) {
  auto found = step.find(key);
  return found != step.end() && !found->is_null();
}

// A number as the step wrote it: 100 stays "100", 100.5 stays "100.5".
Coordinate coordinate(const CoordinateScriptExecutor::Json& value) {
  if (value.is_number_integer() || value.is_number_unsigned())
    return Coordinate(value.get<long>());
  if (value.is_number_float())
    return Coordinate(value.get<double>());
  throw StepFailure("坐标不是数字: " + value.dump());
}

std::string text_of(const CoordinateScriptExecutor::Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

double number_or(const CoordinateScriptExecutor::Json& step, const char* key, double fallback) {
  if (!present(step, key))
    return fallback;
  const auto& value = step[key];
  if (!value.is_number())
    throw StepFailure(std::string(key) + " 不是数字: " + value.dump());
  return value.get<double>();
}

std::string string_or_empty(const CoordinateScriptExecutor::Json& step, const char* key) {
  if (!present(step, key))
    return {};
  return text_of(step[key]);
}

}  // namespace

void read_script_table(const std::string& text, std::vector<std::string>& names,
                       std::map<std::string, CoordinateScriptExecutor::Json>& scripts) {
  using Json = CoordinateScriptExecutor::Json;
  const Json root = parse_bounded_json<Json>(text);
  if (!root.is_object())
    throw std::runtime_error("顶层不是对象");
  auto listed = root.find("scripts");
  if (listed == root.end() || listed->is_null())
    return;
  if (!listed->is_array())
    throw std::runtime_error("scripts 不是数组");
  for (const auto& script : *listed) {
    if (!script.is_object() || !present(script, "name"))
      throw std::runtime_error("脚本缺少 name 字段");
    const std::string name = text_of(script["name"]);
    if (!scripts.count(name))
      names.push_back(name);
    scripts[name] = script;
  }
}

bool is_quiet_script_name(const std::string& name) {
  return name.find("求饶") != std::string::npos ||
         ascii_lower(name).find("beg") != std::string::npos;
}

CoordinateScriptExecutor::CoordinateScriptExecutor(std::string device, std::string adb,
                                                   std::optional<std::string> window_title,
                                                   const std::string& dir, std::string file,
                                                   Runtime runtime)
    : device_id(std::move(device)),
      adb_path(std::move(adb)),
      mouse(std::make_shared<MouseSimulator>(adb_path, device_id, std::nullopt, runtime)),
      screenshot(std::make_shared<Screenshot>(adb_path, device_id, window_title, runtime)),
      menu_navigator(std::make_shared<MenuNavigator>(screenshot, mouse, runtime)),
      script_dir(get_resource_path(dir)),
      script_file(std::move(file)),
      runtime_(std::move(runtime)) {
  screenshot->set_stop_check([this] { return stop_asked.load(); });
  load_scripts();
}

void CoordinateScriptExecutor::load_scripts() {
  const fs::path path = fs::u8path(script_dir) / fs::u8path(script_file);
  if (!fs::exists(path)) {
    print("操作脚本文件不存在: " + path.u8string());
    return;
  }
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file)
      throw std::runtime_error("无法读取文件 " + path.u8string());
    std::stringstream text;
    text << file.rdbuf();
    read_script_table(text.str(), names_, scripts_);
    print("成功加载 " + std::to_string(names_.size()) + " 个操作脚本");
  } catch (const std::exception& error) {
    print(std::string("加载操作脚本失败: ") + error.what());
  }
}

void CoordinateScriptExecutor::reload_scripts() {
  names_.clear();
  scripts_.clear();
  load_scripts();
}

std::optional<CoordinateScriptExecutor::Json> CoordinateScriptExecutor::get_script_info(
    const std::string& script_name) const {
  auto found = scripts_.find(script_name);
  if (found == scripts_.end())
    return std::nullopt;
  return found->second;
}

bool CoordinateScriptExecutor::execute_script(const std::string& script_name) {
  auto found = scripts_.find(script_name);
  if (found == scripts_.end()) {
    print("脚本 " + script_name + " 不存在");
    return false;
  }
  const Json script = found->second;
  print("开始执行脚本: " + script_name);
  const std::string description = string_or_empty(script, "description");
  print("脚本描述: " + (description.empty() ? std::string("无描述") : description));
  const bool quiet = is_quiet_script_name(script_name);
  auto say = [quiet](const std::string& line) {
    if (!quiet)
      print(line);
  };

  const Json actions = present(script, "actions") ? script["actions"] : Json::array();
  int number = 0;
  for (const auto& step : actions) {
    ++number;
    const std::string n = std::to_string(number);
    if (!running) {
      print("执行被用户中断");
      return false;
    }
    const std::string type = step.is_object() ? string_or_empty(step, "type") : std::string();
    if (type.empty()) {
      say("第 " + n + " 步: 缺少操作类型");
      return false;
    }
    say("执行第 " + n + " 步: " + string_or_empty(step, "description") + " (" + type + ")");
    try {
      run_step(step, quiet);
      const double delay = number_or(step, "delay", 0);
      if (delay > 0)
        pause_while_running(*runtime_.clock, running, delay / 1000.0);
    } catch (const std::exception& error) {
      say("执行第 " + n + " 步时出错: " + error.what());
      return false;
    }
  }
  print("脚本 " + script_name + " 执行完成");
  return true;
}

void CoordinateScriptExecutor::run_step(const Json& step, bool quiet) {
  auto say = [quiet](const std::string& line) {
    if (!quiet)
      print(line);
  };
  const std::string type = string_or_empty(step, "type");
  if (type == "click") {
    click_step(step, quiet);
  } else if (type == "wait") {
    wait_step(step, quiet);
  } else if (type == "swipe") {
    swipe_step(step, quiet);
  } else if (type == "text") {
    text_step(step, quiet);
  } else if (type == "ensure_main_screen") {
    say("确保在主界面");
    menu_navigator->ensure_main_screen();
  } else if (type == "navigate_to_menu") {
    const std::string menu = string_or_empty(step, "menu");
    if (menu.empty())
      throw StepFailure("导航操作缺少菜单名称");
    say("导航到菜单: " + menu);
    menu_navigator->navigate_to_menu(menu, &running);
  } else if (type == "wait_for_element") {
    const std::string png_path = string_or_empty(step, "png_path");
    if (png_path.empty())
      throw StepFailure("等待元素操作缺少图片路径");
    say("等待元素: " + png_path);
    const bool click =
        present(step, "click") && step["click"].is_boolean() && step["click"].get<bool>();
    _wait_for_element(png_path, click, number_or(step, "timeout", 10.0),
                      number_or(step, "threshold", 0.8), number_or(step, "interval", 1.0));
  } else {
    say("未知的操作类型: " + type);
  }
}

void CoordinateScriptExecutor::click_step(const Json& step, bool quiet) {
  if (!present(step, "x") || !present(step, "y"))
    throw StepFailure("点击操作缺少坐标参数");
  const Coordinate x = coordinate(step["x"]), y = coordinate(step["y"]);
  if (!running)  // stopped within the step: no tap, and no line telling of one
    return;
  if (!quiet)
    print("点击坐标: (" + x.text() + ", " + y.text() + ")");
  mouse->click(x, y);
}

void CoordinateScriptExecutor::wait_step(const Json& step, bool quiet) {
  const double duration = number_or(step, "duration", 0);
  if (!(duration > 0))
    throw StepFailure("等待操作缺少持续时间参数");
  if (!quiet)
    print("等待 " + Coordinate(duration).text() + " 毫秒");
  pause_while_running(*runtime_.clock, running, duration / 1000.0);
}

void CoordinateScriptExecutor::swipe_step(const Json& step, bool quiet) {
  for (const char* key : {"start_x", "start_y", "end_x", "end_y"}) {
    if (!present(step, key))
      throw StepFailure("滑动操作缺少坐标参数");
  }
  const Coordinate sx = coordinate(step["start_x"]), sy = coordinate(step["start_y"]);
  const Coordinate ex = coordinate(step["end_x"]), ey = coordinate(step["end_y"]);
  const Coordinate duration =
      present(step, "duration") ? coordinate(step["duration"]) : Coordinate(500);
  if (!quiet) {
    print("滑动从 (" + sx.text() + ", " + sy.text() + ") 到 (" + ex.text() + ", " + ey.text() +
          ")");
  }
  mouse->swipe(sx, sy, ex, ey, duration);
}

void CoordinateScriptExecutor::text_step(const Json& step, bool quiet) {
  const std::string text = string_or_empty(step, "text");
  if (text.empty())
    throw StepFailure("文本输入操作缺少文本内容");
  if (!quiet)
    print("输入文本: " + text);
  mouse->input_text(text, quiet);
}

bool CoordinateScriptExecutor::single_step(void (CoordinateScriptExecutor::*step_fn)(const Json&,
                                                                                     bool),
                                           const Json& step) {
  try {
    (this->*step_fn)(step, false);
    return true;
  } catch (const std::exception& error) {
    print(error.what());
    return false;
  }
}

bool CoordinateScriptExecutor::_execute_click(const Json& step) {
  return single_step(&CoordinateScriptExecutor::click_step, step);
}
bool CoordinateScriptExecutor::_execute_wait(const Json& step) {
  return single_step(&CoordinateScriptExecutor::wait_step, step);
}
bool CoordinateScriptExecutor::_execute_swipe(const Json& step) {
  return single_step(&CoordinateScriptExecutor::swipe_step, step);
}
bool CoordinateScriptExecutor::_execute_text(const Json& step) {
  return single_step(&CoordinateScriptExecutor::text_step, step);
}

bool CoordinateScriptExecutor::_wait_for_element(const std::string& png_path, bool click,
                                                 double timeout, double threshold,
                                                 double interval) {
  const fs::path full = fs::u8path(get_resource_path(png_path));
  ImageRecognizer recognizer(full.parent_path().u8string(), runtime_);
  const std::string name = full.filename().u8string();
  Clock& clock = *runtime_.clock;
  const double started = clock.monotonic();
  while (clock.monotonic() - started < timeout) {
    if (!running)
      return false;
    if (auto frame = pil_to_cv2(screenshot->capture_to_memory())) {
      if (auto found = recognizer.recognize(frame, name, threshold)) {
        print("识别到元素: " + png_path + " (置信度: " + format_confidence(found->confidence) +
              ")");
        if (click) {
          const int x = found->top_left.x + (found->bottom_right.x - found->top_left.x) / 2;
          const int y = found->top_left.y + (found->bottom_right.y - found->top_left.y) / 2;
          print("点击位置: " + format_point(x, y));
          mouse->click(x, y);
        }
        return true;
      }
    }
    clock.sleep(interval);
  }
  print("超时未识别到元素: " + png_path);
  return false;
}

TemplateUses coordinate_executor_templates() {
  return menu_navigator_templates();
}

}  // namespace quillet
