#include "platform/template_matcher_workspace.h"

#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/template_matcher.h"
#include "platform/thread_cache.h"

namespace quillet {

namespace {

// The working memory of the calling thread, freed when the thread ends.
std::vector<std::unique_ptr<MatcherWorkspace>>& thread_pool() {
  return thread_cache<struct MatcherPool, std::vector<std::unique_ptr<MatcherWorkspace>>>();
}

}  // namespace

MatcherWorkspace& acquire_workspace() {
  auto& pool = thread_pool();
  for (auto& workspace : pool) {
    if (!workspace->in_use) {
      workspace->in_use = true;
      workspace->sums_ready = false;
      return *workspace;
    }
  }
  pool.push_back(std::make_unique<MatcherWorkspace>());
  pool.back()->in_use = true;
  return *pool.back();
}

void release_workspace(MatcherWorkspace& workspace) {
  workspace.in_use = false;
  workspace.sums_ready = false;
}

MatcherWorkspace* workspace_holding(const cv::Mat& image) {
  if (image.empty())
    return nullptr;
  for (auto& workspace : thread_pool()) {
    const cv::Mat& grey = workspace->grey;
    if (workspace->in_use && grey.data == image.data && grey.size() == image.size() &&
        grey.step == image.step && grey.type() == image.type()) {
      return workspace.get();
    }
  }
  return nullptr;
}

void reclaim(cv::Mat& buffer) {
  if (buffer.u && buffer.u->refcount > 1)
    buffer.release();
}

GreyFrame::GreyFrame(const cv::Mat& bgr_frame) : workspace_(&acquire_workspace()) {
  reclaim(workspace_->grey);
  try {
    cv::cvtColor(bgr_frame, workspace_->grey, cv::COLOR_BGR2GRAY);
  } catch (...) {
    release_workspace(*workspace_);
    throw;
  }
}

GreyFrame::~GreyFrame() {
  release_workspace(*workspace_);
}

const cv::Mat& GreyFrame::grey() const {
  return workspace_->grey;
}

}  // namespace quillet
