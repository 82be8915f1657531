#include "event_text.h"

namespace quillet::sim {

std::string event_line(const InputEvent& event) {
  std::string args;
  for (const auto& arg : event.args)
    args += (args.empty() ? "" : ",") + arg;
  return "event " + event.kind + " [" + args + "] on " + event.scene;
}

}  // namespace quillet::sim
