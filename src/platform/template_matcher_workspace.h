#pragma once

#include <opencv2/core.hpp>

namespace quillet {

// One set of the matcher's working memory. Each thread keeps a small pool of
// these (one per GreyFrame alive at once, plus one for plain searches), so
// that a poll reuses what the previous poll allocated.
struct MatcherWorkspace {
  cv::Mat grey;    // a GreyFrame's image
  cv::Mat sum;     // integral of the searched image (CV_64F)
  cv::Mat sqsum;   // integral of its squares (CV_64F)
  cv::Mat scores;  // the score map being made
  bool in_use = false;
  bool sums_ready = false;  // sum and sqsum hold the integrals of `grey`
};

// Takes a free workspace of the calling thread's pool (making one if none is
// free) and gives it back.
MatcherWorkspace& acquire_workspace();
void release_workspace(MatcherWorkspace& workspace);

// The workspace of a GreyFrame of this thread whose grey image is `image`,
// or null when `image` is not one.
MatcherWorkspace* workspace_holding(const cv::Mat& image);

// Lets `buffer` be written again only when no one else holds its pixels (a
// score map or frame handed out and still kept); otherwise it lets go of
// them so that the next create() allocates afresh.
void reclaim(cv::Mat& buffer);

}  // namespace quillet
