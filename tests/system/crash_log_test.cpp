// A crash writes its block into "crash.log" before the process ends.
#include <gtest/gtest.h>

#include "system_fixture.h"
#include "utils/crash_log.h"

namespace quillet {
namespace {

[[noreturn]] void write_through_a_null_pointer(const std::string& folder) {
  install_crash_handler(folder);
  volatile int* volatile nowhere = nullptr;  // unknown to the optimizer
  *nowhere = 1;
  std::abort();
}

TEST(CrashLogDeathTest, AnAccessViolationWritesItsBlock) {
  system_testing::ProfileFolder profile;
  EXPECT_DEATH(write_through_a_null_pointer(profile.utf8()), "SIGSEGV: fatal signal");
  const std::string log = system_testing::read_file(profile.path / "crash.log");
  EXPECT_EQ(log.rfind("\n" + std::string(60, '=') + "\n[", 0), 0u) << log.substr(0, 200);
  EXPECT_NE(log.find("] 程序崩溃\n"), std::string::npos) << log;
  EXPECT_NE(log.find("SIGSEGV: fatal signal"), std::string::npos) << log;
}

}  // namespace
}  // namespace quillet
