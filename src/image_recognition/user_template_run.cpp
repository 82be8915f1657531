#include "image_recognition/user_template_run.h"

#include "platform/print_sink.h"

namespace quillet {

void UserTemplateRun::announce(const std::string& dir) {
  if (!announcing_)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!announced_.insert(dir).second)
      return;
  }
  const int count = custom_count_in(folders_, dir);
  if (count > 0)
    print("[模板] " + dir + ": 使用 " + std::to_string(count) + " 个自定义模板");
}

std::shared_ptr<UserTemplateRun> installed_template_run() {
  return std::make_shared<UserTemplateRun>(TemplateFolders::installed());
}

}  // namespace quillet
