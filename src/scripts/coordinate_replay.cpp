#include "scripts/coordinate_replay.h"

#include "platform/print_sink.h"

namespace quillet {

bool replay_coordinate_scripts(CoordinateScriptExecutor& executor,
                               const std::vector<std::string>& names) {
  executor.start();
  bool all = true;
  for (const auto& name : names) {
    print("开始执行坐标脚本: " + name);
    const bool done = executor.execute_script(name);
    print("坐标脚本 " + name + (done ? " 执行成功" : " 执行失败"));
    all = all && done;
  }
  executor.stop();
  print("坐标脚本调试完成");
  return all;
}

}  // namespace quillet
