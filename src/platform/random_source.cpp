#include "platform/random_source.h"

namespace quillet {

namespace {

size_t draw(std::mt19937& engine, size_t count) {
  if (count == 0)
    return 0;
  return std::uniform_int_distribution<size_t>(0, count - 1)(engine);
}

class SystemRandomSource : public RandomSource {
 public:
  size_t uniform_index(size_t count) override {
    thread_local std::mt19937 engine{std::random_device{}()};
    return draw(engine, count);
  }
};

class SeededRandomSource : public RandomSource {
 public:
  explicit SeededRandomSource(uint32_t seed) : engine_(seed) {}
  size_t uniform_index(size_t count) override { return draw(engine_, count); }

 private:
  std::mt19937 engine_;
};

}  // namespace

std::shared_ptr<RandomSource> RandomSource::system() {
  static const std::shared_ptr<RandomSource> shared = std::make_shared<SystemRandomSource>();
  return shared;
}

std::shared_ptr<RandomSource> RandomSource::seeded(uint32_t seed) {
  return std::make_shared<SeededRandomSource>(seed);
}

}  // namespace quillet
