#include "sim_session.h"

#include "memo_matcher.h"
#include "sim_runner.h"

namespace quillet::sim {

SimSession make_sim_session(Scenario scenario) {
  SimSession session;
  session.clock = scenario.start_time ? std::make_shared<VirtualClock>(*scenario.start_time)
                                      : std::make_shared<VirtualClock>();
  session.device = std::make_shared<SimDevice>(std::move(scenario), session.clock);
  auto runner = std::make_shared<SimRunner>(session.device, session.clock);
  session.runtime = Runtime{runner, session.clock, std::make_shared<MemoMatcher>()};
  session.runtime.hand_over = runner;
  return session;
}

SimSession make_sim_session_from_file(const std::string& path) {
  return make_sim_session(load_scenario_file(path));
}

}  // namespace quillet::sim
