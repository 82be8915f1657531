// A thread's own cache: each thread has its own, two tags are two caches,
// and what a thread made is destroyed as it ends. On Windows that goes
// through fiber-local storage; a thread_local object with a destructor
// crashed there as its thread ended.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/thread_cache.h"

namespace quillet {
namespace {

std::atomic<int> alive{0};

struct Counted {
  Counted() { ++alive; }
  ~Counted() { --alive; }
  std::string text;
};

struct FirstTag;
struct SecondTag;
Counted& first_cache() {
  return thread_cache<FirstTag, Counted>();
}
Counted& second_cache() {
  return thread_cache<SecondTag, Counted>();
}

TEST(ThreadCacheTest, EachThreadHasItsOwnAndItIsDestroyedWhenTheThreadEnds) {
  const int before = alive;
  const Counted* seen = nullptr;
  std::thread first([&] {
    Counted& cache = first_cache();
    cache.text.assign(1 << 20, 'x');  // a heap block the destructor frees
    EXPECT_EQ(&first_cache(), &cache);
    EXPECT_NE(&second_cache(), &cache);
    EXPECT_EQ(alive, before + 2);
    seen = &cache;
  });
  first.join();
  EXPECT_EQ(alive, before);

  std::thread second([&] {
    Counted& cache = first_cache();
    EXPECT_TRUE(cache.text.empty());  // a new one, not the first thread's
    EXPECT_EQ(alive, before + 1);
  });
  second.join();
  EXPECT_EQ(alive, before);
  EXPECT_NE(seen, nullptr);
}

}  // namespace
}  // namespace quillet
