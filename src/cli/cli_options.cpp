#include "cli/cli_options.h"

namespace quillet::cli {

std::optional<CliOptions> parse_cli_options(const std::vector<std::string>& args,
                                            std::string& error) {
  CliOptions options;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0 || arg == "--")
      break;
    if (arg == "--events") {
      options.events = true;
      continue;
    }
    if (arg != "--adb" && arg != "--device" && arg != "--sim" && arg != "--templates") {
      error = "未知选项: " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "选项 " + arg + " 缺少参数";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (arg == "--adb") {
      options.adb_path = value;
    } else if (arg == "--device") {
      options.device_id = value;
    } else if (arg == "--templates") {
      options.user_templates = value;
    } else {
      options.sim_scenario = value;
    }
  }
  if (options.device_id && options.sim_scenario) {
    error = "--device 与 --sim 不能同时使用";
    return std::nullopt;
  }
  if (options.events && !options.sim_scenario) {
    error = "--events 只能与 --sim 一起使用";
    return std::nullopt;
  }
  if (i < args.size() && args[i] == "--")
    ++i;
  if (i >= args.size()) {
    error = "缺少命令";
    return std::nullopt;
  }
  options.command = args[i];
  options.arguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
  return options;
}

std::string cli_usage() {
  return "用法: quillet-cli [--adb PATH] [--device SERIAL | --sim SCENARIO] [--events] "
         "[--templates DIR] COMMAND [ARGS...]\n"
         "  --sim SCENARIO 在模拟设备上运行 (虚拟时间)\n"
         "  --events       打印模拟设备收到的每个输入\n"
         "  --templates DIR 自定义模板目录 (默认为 config.json 旁的 user_templates)\n"
         "命令:\n"
         "  devices                         列出已连接的设备\n"
         "  screenshot [FILE]               截图并保存为PNG (默认 screenshot.png)\n"
         "  tap X Y                         点击\n"
         "  swipe X1 Y1 X2 Y2 [MS]          滑动 (默认 500 毫秒)\n"
         "  key CODE                        按键\n"
         "  text TEXT                       输入文本\n"
         "  match DIR NAME [THRESHOLD] [--all] [--image FILE]  模板匹配\n"
         "  replay NAME... [--file FILE]    回放坐标脚本\n"
         "  run KIND [key=value ...]        运行脚本 (例如 run arena max_matches=3 "
         "battle_mode=rank)\n"
         "                                  KIND: arena, peak_trial, twin_trial "
         "(role=captain|member),\n"
         "                                  attack_defense (strategy=daily|rewards|default), "
         "bond_duel,\n"
         "                                  champion_trial (max_matches=N), seal_trial "
         "(full_daily=true|false),\n"
         "                                  alliance, sa (country=...), yabiao (count=1|2 "
         "tow_password=...),\n"
         "                                  ninja_fragments (force=true), daily_combination\n"
         "                                  (include_arena= include_yabiao= "
         "skip_ninja_fragments=)\n"
         "                                  hot_spring (skip_ninja_selection=true|false)\n"
         "                                  ninja_talisman (tow_password=...)\n"
         "                                  dreamland (幻境探险，直到停止)\n"
         "                                  stop_after=SECONDS 到时停止脚本\n"
         "                                  看门狗: watchdog=false 关闭; game_package= "
         "game_activity= (默认取自 config.json)\n"
         "  templates list [--custom]       列出模板 (内置/自定义)\n"
         "  templates cut DIR/NAME X Y W H [--image FILE]  从截图裁剪自定义模板\n"
         "  templates test DIR/NAME [--image FILE]         测试模板匹配\n"
         "  templates reset DIR/NAME        恢复内置模板 (自定义文件先备份)\n"
         "  templates export FILE.zip [--name NAME] [--note NOTE]  导出模板包\n"
         "  templates import FILE.zip [--dry-run]  导入模板包 (--dry-run 只列出将替换的模板)\n"
         "  schedule [FILE] [stop_after=SECONDS]  按定时任务运行 (FILE 中的 schedule，默认 "
         "config.json)，直到 Ctrl-C\n"
         "  report FILE.zip                 导出问题报告 "
         "(日志、错误记录、去除密钥的配置、版本、设备)\n";
}

}  // namespace quillet::cli
