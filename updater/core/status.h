#pragma once

#include <string>
#include <utility>

namespace quillet::updater {

// The outcome of an operation that can fail: an empty error means success.
struct Status {
  std::string error;

  bool ok() const { return error.empty(); }
  static Status success() { return {}; }
  static Status failure(std::string message) {
    return {message.empty() ? std::string("unknown error") : std::move(message)};
  }
};

}  // namespace quillet::updater
