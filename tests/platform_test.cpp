#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/clock.h"
#include "platform/process_runner.h"
#include "utils/crash_log.h"
#include "utils/local_time.h"
#include "utils/resource_path.h"
#include "utils/startup_trace.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() /
           ("quillet-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::chrono::system_clock::time_point local_time(int hour, int minute, int second, int micros) {
  std::tm fields{};
  fields.tm_year = 2026 - 1900;
  fields.tm_mon = 11;
  fields.tm_mday = 15;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&fields)) +
         std::chrono::microseconds(micros);
}

TEST(StartupTraceTest, MillisecondsAreCutNotRounded) {
  EXPECT_EQ(format_trace_line(local_time(12, 3, 4, 123999), "main start"),
            "12:03:04.123  main start\n");
  EXPECT_EQ(format_time_millis(local_time(0, 0, 0, 999)), "00:00:00.000");
}

TEST(StartupTraceTest, SwitchedByAnyNonEmptyValue) {
  TempDir dir;
  unsetenv("QLT_STARTUP_DEBUG");
  append_trace_line(dir.path.string(), "off");
  EXPECT_FALSE(fs::exists(dir.path / "startup_debug.log"));
  setenv("QLT_STARTUP_DEBUG", "", 1);
  EXPECT_FALSE(startup_trace_enabled());
  setenv("QLT_STARTUP_DEBUG", "0", 1);
  append_trace_line(dir.path.string(), "first");
  append_trace_line(dir.path.string(), "second");
  unsetenv("QLT_STARTUP_DEBUG");
  std::string log = read_file(dir.path / "startup_debug.log");
  EXPECT_NE(log.find("  first\n"), std::string::npos);
  EXPECT_NE(log.find("  second\n"), std::string::npos);
  // An unwritable directory loses the line silently.
  setenv("QLT_STARTUP_DEBUG", "1", 1);
  append_trace_line((dir.path / "missing" / "deeper").string(), "lost");
  unsetenv("QLT_STARTUP_DEBUG");
}

TEST(CrashLogTest, TwoFailuresAppendTwoBlocksInFormat) {
  TempDir dir;
  const auto when = local_time(9, 5, 7, 0);
  const std::string report =
      format_crash_report({"main", "run", "handler"}, "std::runtime_error", "boom");
  EXPECT_EQ(
      report,
      "Traceback (most recent call last):\n  main\n  run\n  handler\nstd::runtime_error: boom\n");
  append_crash_block(dir.path.string(), format_crash_block(when, report));
  append_crash_block(dir.path.string(), format_crash_block(when, report));
  const std::string rule(60, '=');
  const std::string block =
      "\n" + rule + "\n[2026-12-15 09:05:07] 程序崩溃\n" + rule + "\n" + report + "\n";
  EXPECT_EQ(read_file(dir.path / "crash.log"), block + block);
  append_crash_block((dir.path / "missing").string(), block);  // swallowed
}

#if defined(__SANITIZE_ADDRESS__)
#define QUILLET_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLET_UNDER_ASAN 1
#endif
#endif

// Recurses until the stack runs out; the volatile frame keeps the compiler
// from turning it into a loop.
[[gnu::noinline]] int overflow_the_stack(volatile int* depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(*depth);
  if (++*depth < 0)
    return 0;
  return overflow_the_stack(depth) + frame[0];
}

TEST(CrashLogDeathTest, AStackOverflowStillWritesItsBlock) {
#ifdef QUILLET_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reports stack overflows itself";
#endif
  TempDir dir;
  EXPECT_EXIT(
      {
        install_crash_handler(dir.path.string());
        volatile int depth = 0;
        overflow_the_stack(&depth);
      },
      ::testing::KilledBySignal(SIGSEGV), "SIGSEGV: fatal signal 11");
  const std::string log = read_file(dir.path / "crash.log");
  EXPECT_EQ(log.rfind("\n" + std::string(60, '=') + "\n[", 0), 0u) << log.substr(0, 200);
  EXPECT_NE(log.find("] 程序崩溃\n"), std::string::npos);
  EXPECT_NE(log.find("Traceback (most recent call last):\n"), std::string::npos);
  EXPECT_NE(log.find("\nSIGSEGV: fatal signal 11\n"), std::string::npos);
}

TEST(CrashLogTest, ExceptionsAreDescribedByTypeAndMessage) {
  std::string type, message;
  describe_exception(std::make_exception_ptr(std::out_of_range("index 7")), type, message);
  EXPECT_EQ(type, "std::out_of_range");
  EXPECT_EQ(message, "index 7");
  describe_exception(std::make_exception_ptr(42), type, message);
  EXPECT_EQ(type, "unknown exception");
}

TEST(ResourcePathTest, JoinsUnderTheResourceRoot) {
  const std::string path = get_resource_path("assets/templates/jjc");
  EXPECT_TRUE(fs::path(path).is_absolute());
  EXPECT_EQ(fs::path(path), fs::path(resource_root()) / "assets" / "templates" / "jjc");
  EXPECT_EQ(get_resource_path("/abs/dir"), "/abs/dir");
  EXPECT_EQ(fs::path(config_file()), fs::path(application_dir()) / "config.json");
}

TEST(VirtualClockTest, SleepAdvancesAndRunsDueCallbacksInOrder) {
  VirtualClock clock;
  std::vector<int> ran;
  clock.call_at(5.0, [&] { ran.push_back(5); });
  clock.call_at(2.0, [&] { ran.push_back(2); });
  clock.call_after(100.0, [&] { ran.push_back(100); });
  const auto wall = clock.now();
  clock.sleep(10.0);
  EXPECT_EQ(clock.monotonic(), 10.0);
  EXPECT_EQ(ran, (std::vector<int>{2, 5}));
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(clock.now() - wall).count(), 10);
  // A callback sees the time it was scheduled for.
  double seen = -1;
  clock.call_at(12.5, [&] { seen = clock.monotonic(); });
  clock.sleep(600);
  EXPECT_EQ(seen, 12.5);
  EXPECT_EQ(ran.back(), 100);
}

TEST(WaitDurationTest, ClampsWhatTheClockCannotCount) {
  const double century = 100.0 * 365 * 24 * 3600;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    double expected;
  };
  const Case cases[] = {{1.5, 1.5},        {0, 0},           {-3, 0},
                        {std::nan(""), 0}, {1e300, century}, {inf, century}};
  for (const auto& c : cases)
    EXPECT_EQ(std::chrono::duration<double>(wait_duration(c.seconds)).count(), c.expected)
        << c.seconds;
  // A virtual clock slept far past the range still tells a time.
  VirtualClock clock;
  const auto start = clock.now();
  clock.sleep(1e300);
  EXPECT_GE(clock.now(), start);
}

TEST(ProcessTextTest, DecodesLineEndsToLf) {
  EXPECT_EQ(decode_process_text("x\r\ny\r\n"), "x\ny\n");
}

}  // namespace
}  // namespace quillet
