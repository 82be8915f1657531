#include "cli/cli_context.h"
#include "mouse/mouse_simulator.h"
#include "platform/print_sink.h"

namespace quillet::cli {

namespace {

// Longer than any screen coordinate or duration anyone types.
constexpr size_t kLongestNumber = 32;

// An optional minus, digits, and optionally a point and more digits.
bool is_number(const std::string& text) {
  if (text.empty() || text.size() > kLongestNumber)
    return false;
  size_t at = text[0] == '-' ? 1 : 0;
  auto digits = [&] {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at > start;
  };
  if (!digits())
    return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits())
      return false;
  }
  return at == text.size();
}

// Coordinates pass through as typed, once they are known to be numbers.
std::optional<std::vector<Coordinate>> coordinates(const std::vector<std::string>& args) {
  std::vector<Coordinate> values;
  for (const auto& arg : args) {
    if (!is_number(arg))
      return std::nullopt;
    values.emplace_back(arg);
  }
  return values;
}

MouseSimulator simulator(CliContext& context) {
  return MouseSimulator(context.adb_path, context.device_id, {}, context.runtime);
}

int tap(CliContext& context, const std::vector<std::string>& args) {
  auto xy = coordinates(args);
  if (!xy || xy->size() != 2)
    return usage_error("用法: tap X Y");
  return simulator(context).click((*xy)[0], (*xy)[1]) ? 0 : 1;
}

int swipe(CliContext& context, const std::vector<std::string>& args) {
  auto values = coordinates(args);
  if (!values || (values->size() != 4 && values->size() != 5)) {
    return usage_error("用法: swipe X1 Y1 X2 Y2 [MS]");
  }
  auto& v = *values;
  bool done = v.size() == 5 ? simulator(context).swipe(v[0], v[1], v[2], v[3], v[4])
                            : simulator(context).swipe(v[0], v[1], v[2], v[3]);
  return done ? 0 : 1;
}

int key(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty())
    return usage_error("用法: key CODE");
  return simulator(context).press_key(args[0]) ? 0 : 1;
}

int text(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() != 1)
    return usage_error("用法: text TEXT");
  return simulator(context).input_text(args[0]) ? 0 : 1;
}

}  // namespace

void add_input_commands(std::map<std::string, CliCommand>& table) {
  table["tap"] = tap;
  table["swipe"] = swipe;
  table["key"] = key;
  table["text"] = text;
}

}  // namespace quillet::cli
