// stop() from a second thread while the pipeline builds, runs and frees its
// stages: built on its own under ThreadSanitizer, where any unguarded
// access to a stage slot, or a stage used after it was freed, is a report.
#include <gtest/gtest.h>

#include <thread>

#include "platform/print_sink.h"
#include "support/daily_doubles.h"

namespace quillet {
namespace {

using testing::DailyJournal;
using testing::StageDouble;

TEST(PipelineStopRaceTest, StopFromAnotherThreadWhileStagesComeAndGo) {
  const PrintSink previous = set_print_sink([](const std::string&) {});
  for (int round = 0; round < 300; ++round) {
    auto clock = std::make_shared<VirtualClock>();
    auto journal = std::make_shared<DailyJournal>(clock);
    auto stage = [journal](const char* name) {
      return [journal, name](const DailyCombinationOptions&, const Runtime&) {
        auto built = std::make_shared<StageDouble>(name, journal);
        // A little work, so that stops land inside stages as well as between.
        built->body = [built_raw = built.get()] {
          for (int i = 0; i < 50 && built_raw->running(); ++i)
            std::this_thread::yield();
        };
        return built;
      };
    };
    DailyCombinationOptions options;
    options.include_arena = true;
    options.include_yabiao = true;
    DailyStageFactories stages{stage("escort"), stage("alliance"), stage("survival"),
                               stage("sweep"), stage("arena")};
    auto pipeline = std::make_shared<DailyCombinationScript>(
        options, Runtime{nullptr, clock, nullptr}, stages,
        [journal](const DailyCombinationOptions&, const Runtime&) {
          return std::make_unique<testing::ScreenDouble>(journal, std::vector<bool>{true}, true);
        });
    std::atomic<bool> go{false};
    std::thread stopper([&] {
      while (!go)
        std::this_thread::yield();
      // Later in each round, so that every stage gets its turn to be hit.
      for (int i = 0; i < round * 3; ++i)
        std::this_thread::yield();
      pipeline->stop();
    });
    go = true;
    pipeline->start();
    stopper.join();
    EXPECT_FALSE(pipeline->running);
    pipeline->stop();  // and after the run, with every stage released
  }
  set_print_sink(previous);
}

}  // namespace
}  // namespace quillet
