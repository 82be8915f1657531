#include "platform/runtime.h"

namespace quillet {

Runtime Runtime::system() {
  static const Runtime instance{std::make_shared<SystemProcessRunner>(),
                                std::make_shared<SystemClock>(), TemplateMatcher::opencv()};
  return instance;
}

}  // namespace quillet
