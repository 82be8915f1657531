#include <cstdlib>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "adb/screenshot.h"
#include "cli/cli_context.h"
#include "image_recognition/image_conversion.h"
#include "image_recognition/image_file.h"
#include "image_recognition/image_recognizer.h"
#include "platform/print_sink.h"

namespace quillet::cli {

namespace {

std::string point_json(const cv::Point& point) {
  return "[" + std::to_string(point.x) + ", " + std::to_string(point.y) + "]";
}

std::string match_json(const MatchResult& match) {
  std::ostringstream line;
  line.precision(6);
  line << "{\"found\": true, \"center\": " << point_json(match.center)
       << ", \"top_left\": " << point_json(match.top_left)
       << ", \"bottom_right\": " << point_json(match.bottom_right)
       << ", \"confidence\": " << match.confidence << "}";
  return line.str();
}

struct MatchArgs {
  std::string dir;
  std::string name;
  double threshold = 0.8;
  bool all = false;
  std::optional<std::string> image;
};

std::optional<MatchArgs> parse(const std::vector<std::string>& args) {
  MatchArgs parsed;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--all") {
      parsed.all = true;
    } else if (args[i] == "--image") {
      if (++i >= args.size())
        return std::nullopt;
      parsed.image = args[i];
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() < 2 || positional.size() > 3)
    return std::nullopt;
  parsed.dir = positional[0];
  parsed.name = positional[1];
  if (positional.size() == 3) {
    char* end = nullptr;
    parsed.threshold = std::strtod(positional[2].c_str(), &end);
    if (end == positional[2].c_str() || *end != '\0')
      return std::nullopt;
  }
  return parsed;
}

std::optional<cv::Mat> frame_for(CliContext& context, const MatchArgs& args) {
  if (args.image) {
    cv::Mat frame = read_image_file(*args.image, cv::IMREAD_COLOR);
    if (frame.empty()) {
      print("无法读取图像: " + *args.image);
      return std::nullopt;
    }
    return frame;
  }
  Screenshot capture(context.adb_path, context.device_id, {}, context.runtime);
  return pil_to_cv2(capture.capture_to_memory());
}

int match(CliContext& context, const std::vector<std::string>& raw) {
  auto args = parse(raw);
  if (!args)
    return usage_error("用法: match DIR NAME [THRESHOLD] [--all] [--image FILE]");
  auto frame = frame_for(context, *args);
  if (!frame)
    return 1;
  ImageRecognizer recognizer(args->dir, context.runtime);
  try {
    if (args->all) {
      std::string list = "[";
      for (const auto& found : recognizer.recognize_all(frame, args->name, args->threshold)) {
        if (list.size() > 1)
          list += ", ";
        list += match_json(found);
      }
      print(list + "]");
    } else {
      auto found = recognizer.recognize(frame, args->name, args->threshold);
      print(found ? match_json(*found) : "{\"found\": false}");
    }
  } catch (const std::exception& failure) {
    print(std::string("匹配失败: ") + failure.what());
    return 1;
  }
  return 0;
}

}  // namespace

void add_match_command(std::map<std::string, CliCommand>& table) {
  table["match"] = match;
}

}  // namespace quillet::cli
