#include "system_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/environment.h"

#ifdef _WIN32
#include <stdlib.h>

#include "platform/windows_text.h"
#endif

namespace quillet::system_testing {

namespace fs = std::filesystem;

namespace {

void set_variable(const std::string& name, const std::string* value) {
#ifdef _WIN32
  _wputenv_s(widen(name).c_str(), value ? widen(*value).c_str() : L"");
#else
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
#endif
}

}  // namespace

ProfileFolder::ProfileFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path = fs::temp_directory_path() / fs::u8path(std::string("quillet-用户-张三-") + test->name());
  fs::remove_all(path);
  fs::create_directories(path);
}

ProfileFolder::~ProfileFolder() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)) {
  if (auto old = environment_variable(name_)) {
    had_ = true;
    old_ = *old;
  }
  set_variable(name_, &value);
}

ScopedEnvironment::~ScopedEnvironment() {
  set_variable(name_, had_ ? &old_ : nullptr);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool wait_for_file(const fs::path& file, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::error_code error;
  while (!fs::exists(file, error)) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace quillet::system_testing
