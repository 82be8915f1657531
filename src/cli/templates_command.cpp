// `templates`: the user's own templates from a terminal — list, cut from a
// screen, test on a screen, reset to the shipped one, and packs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <opencv2/imgcodecs.hpp>

#include "adb/screenshot.h"
#include "cli/cli_context.h"
#include "image_recognition/image_conversion.h"
#include "image_recognition/image_file.h"
#include "image_recognition/template_loader.h"
#include "image_recognition/template_test.h"
#include "platform/print_sink.h"
#include "templates/template_catalogue.h"
#include "templates/template_cut_rules.h"
#include "templates/template_pack.h"

namespace quillet::cli {

namespace {

const char* const kUsage =
    "用法: templates list [--custom] | cut DIR/NAME X Y W H [--image FILE] | "
    "test DIR/NAME [--image FILE] | reset DIR/NAME | export FILE.zip [--name NAME] [--note NOTE] "
    "| import FILE.zip [--dry-run]";

std::string box_text(const cv::Rect& box) {
  return "(" + std::to_string(box.x) + ", " + std::to_string(box.y) + ", " +
         std::to_string(box.width) + ", " + std::to_string(box.height) + ")";
}

std::string score_text(double score) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", score);
  return text;
}

// The arguments left after taking out "--image FILE" (and other valued flags).
struct Split {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::vector<std::string> flags;
  bool ok = true;
};

Split split(const std::vector<std::string>& args, size_t from,
            const std::vector<std::string>& valued, const std::vector<std::string>& bare) {
  Split out;
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
      if (++i >= args.size()) {
        out.ok = false;
        return out;
      }
      out.values[arg] = args[i];
    } else if (std::find(bare.begin(), bare.end(), arg) != bare.end()) {
      out.flags.push_back(arg);
    } else if (arg.rfind("--", 0) == 0) {
      out.ok = false;
      return out;
    } else {
      out.positional.push_back(arg);
    }
  }
  return out;
}

bool has_flag(const Split& split, const std::string& flag) {
  return std::find(split.flags.begin(), split.flags.end(), flag) != split.flags.end();
}

// The picture to cut from or test on: a file, or the device's screen.
std::optional<cv::Mat> frame_for(CliContext& context, const Split& args) {
  auto image = args.values.find("--image");
  if (image != args.values.end()) {
    cv::Mat frame = read_image_file(image->second, cv::IMREAD_COLOR);
    if (frame.empty()) {
      print("无法读取图像: " + image->second);
      return std::nullopt;
    }
    return frame;
  }
  Screenshot capture(context.adb_path, context.device_id, {}, context.runtime);
  auto frame = pil_to_cv2(capture.capture_to_memory());
  if (!frame)
    print("截图失败");
  return frame;
}

const CatalogueEntry* catalogued(const std::vector<CatalogueEntry>& catalogue,
                                 const std::string& entry) {
  const CatalogueEntry* found = find_catalogued(catalogue, entry);
  if (!found)
    print("未知模板: " + entry + "（不在模板目录中，可用 templates list 查看）");
  return found;
}

int list(CliContext& context, const Split& args) {
  if (!args.positional.empty())
    return usage_error(kUsage);
  const auto catalogue = template_catalogue();
  if (has_flag(args, "--custom")) {
    for (const auto& entry : custom_templates(context.templates))
      print(entry);
    return 0;
  }
  int custom = 0;
  for (const auto& entry : catalogue) {
    const bool mine = is_custom_template(context.templates, entry.entry);
    custom += mine ? 1 : 0;
    print(entry.entry + "  " + (mine ? "自定义" : "内置"));
  }
  print("已自定义 " + std::to_string(custom) + " / " + std::to_string(catalogue.size()));
  return 0;
}

std::optional<int> whole_number(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || value < -100000 || value > 100000)
    return std::nullopt;
  return static_cast<int>(value);
}

int cut(CliContext& context, const Split& args) {
  if (args.positional.size() != 5)
    return usage_error(kUsage);
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    auto number = whole_number(args.positional[1 + i]);
    if (!number)
      return usage_error(kUsage);
    numbers[i] = *number;
  }
  const auto catalogue = template_catalogue();
  const CatalogueEntry* entry = catalogued(catalogue, args.positional[0]);
  if (!entry)
    return 1;
  auto frame = frame_for(context, args);
  if (!frame)
    return 1;
  const cv::Rect box(numbers[0], numbers[1], numbers[2], numbers[3]);
  if (auto problem = template_cut_problem(*entry, frame->size(), box)) {
    print(*problem);
    return 1;
  }
  const TemplateWrite written =
      save_custom_template(context.templates, entry->entry, (*frame)(box));
  if (!written.ok) {
    print("保存自定义模板失败: " + written.error);
    return 1;
  }
  print("已保存自定义模板: " + entry->entry + " " + box_text(box));
  if (!written.backup.empty())
    print("原自定义模板已备份到: " + written.backup);
  return 0;
}

int test(CliContext& context, const Split& args) {
  if (args.positional.size() != 1)
    return usage_error(kUsage);
  const auto catalogue = template_catalogue();
  const CatalogueEntry* entry = catalogued(catalogue, args.positional[0]);
  if (!entry)
    return 1;
  const bool mine = is_custom_template(context.templates, entry->entry);
  std::string error;
  auto templ = read_template_file(template_file(context.templates, entry->entry), error);
  if (!templ) {
    print("加载模板失败: " + error);
    return 1;
  }
  auto frame = frame_for(context, args);
  if (!frame)
    return 1;
  const TemplateTest tried = test_template(*frame, *templ, entry->threshold, entry->region);
  if (!tried.error.empty()) {
    print("测试匹配失败: " + tried.error);
    return 1;
  }
  print("模板 " + entry->entry + "（" + (mine ? "自定义" : "内置") + "）: 得分 " +
        score_text(tried.score) + "，位置 " + box_text(tried.box) + "，阈值 " +
        score_text(tried.threshold) + "，" + (tried.found ? "通过" : "未通过"));
  if (tried.rival) {
    print("警告: 同一画面的另一处 " + box_text(*tried.rival) + " 得分 " +
          score_text(tried.rival_score) + " 也达到阈值，脚本可能点错位置");
  }
  return tried.found ? 0 : 1;
}

int reset(CliContext& context, const Split& args) {
  if (args.positional.size() != 1)
    return usage_error(kUsage);
  const std::string& entry = args.positional[0];
  if (!is_custom_template(context.templates, entry)) {
    print("模板 " + entry + " 没有自定义文件，已在使用内置模板");
    return 0;
  }
  const TemplateWrite reset = reset_custom_template(context.templates, entry);
  if (!reset.ok) {
    print("恢复内置模板失败: " + reset.error);
    return 1;
  }
  print("已恢复内置模板: " + entry + "（原自定义模板已备份到: " + reset.backup + "）");
  return 0;
}

int export_pack(CliContext& context, const Split& args) {
  if (args.positional.size() != 1)
    return usage_error(kUsage);
  auto value = [&](const char* key) {
    auto found = args.values.find(key);
    return found == args.values.end() ? std::string() : found->second;
  };
  const PackResult done =
      export_template_pack(context.templates, args.positional[0], value("--name"), value("--note"));
  if (!done.ok) {
    print("导出模板包失败: " + done.error);
    return 1;
  }
  print("已导出模板包: " + args.positional[0] + "（" + std::to_string(done.added.size()) +
        " 个自定义模板）");
  for (const auto& entry : done.skipped)
    print("未导出（不在模板目录中）: " + entry);
  return 0;
}

int import_pack(CliContext& context, const Split& args) {
  if (args.positional.size() != 1)
    return usage_error(kUsage);
  const std::string& zip = args.positional[0];
  const bool dry_run = has_flag(args, "--dry-run");
  const PackResult done = dry_run ? inspect_template_pack_for(context.templates, zip, is_catalogued)
                                  : import_template_pack(context.templates, zip, is_catalogued);
  if (!done.ok && done.replaced.empty() && done.added.empty()) {
    print("导入模板包失败，未写入任何文件: " + done.error);
    return 1;
  }
  const std::string label = done.info.name.empty() ? zip : done.info.name;
  print("模板包 " + label + (done.info.note.empty() ? "" : "（" + done.info.note + "）") +
        ": 替换 " + std::to_string(done.replaced.size()) + " 个，新增 " +
        std::to_string(done.added.size()) + " 个");
  for (const auto& entry : done.replaced)
    print((dry_run ? "将替换: " : "替换: ") + entry);
  for (const auto& entry : done.added)
    print((dry_run ? "将新增: " : "新增: ") + entry);
  if (!done.ok) {
    print("导入模板包失败: " + done.error);
    return 1;
  }
  if (!done.backup.empty())
    print("被替换的自定义模板已备份到: " + done.backup);
  if (!dry_run)
    print("模板包已导入");
  return 0;
}

int templates(CliContext& context, const std::vector<std::string>& args) {
  if (args.empty())
    return usage_error(kUsage);
  const std::string& action = args[0];
  const Split parsed = split(args, 1, {"--image", "--name", "--note"}, {"--custom", "--dry-run"});
  if (!parsed.ok)
    return usage_error(kUsage);
  if (action == "list")
    return list(context, parsed);
  if (action == "cut")
    return cut(context, parsed);
  if (action == "test")
    return test(context, parsed);
  if (action == "reset")
    return reset(context, parsed);
  if (action == "export")
    return export_pack(context, parsed);
  if (action == "import")
    return import_pack(context, parsed);
  return usage_error(kUsage);
}

}  // namespace

void add_templates_command(std::map<std::string, CliCommand>& table) {
  table["templates"] = templates;
}

}  // namespace quillet::cli
