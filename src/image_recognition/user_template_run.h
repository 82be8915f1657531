#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "image_recognition/user_templates.h"

namespace quillet {

// The template folders of one run, carried to its scripts by the Runtime,
// and the directories whose count of user templates the run has printed: a
// run says once per directory how many of its templates are the user's.
class UserTemplateRun {
 public:
  // `announcing` false: the counts are not printed (one look, such as
  // `quillet-cli match`, whose output is a single line of JSON).
  explicit UserTemplateRun(TemplateFolders folders, bool announcing = true)
      : folders_(std::move(folders)), announcing_(announcing) {}
  const TemplateFolders& folders() const { return folders_; }

  // The first time per run a recognizer opens `dir` (an entry's directory,
  // "jjc"), prints "[模板] jjc: 使用 3 个自定义模板" when it holds any.
  void announce(const std::string& dir);

 private:
  TemplateFolders folders_;
  bool announcing_;
  std::mutex mutex_;
  std::set<std::string> announced_;
};

// A fresh run over the installed folders (what the front ends set on each run's runtime).
std::shared_ptr<UserTemplateRun> installed_template_run();

}  // namespace quillet
