// Linked into the test programs that run scripts: OpenCV's own worker
// threads would only wait on one another there, since the test command
// already runs one shard of a suite per core (and under load a search that
// hands its rows to sleeping workers waits for each to be scheduled).
// Results are the same either way.
#include <opencv2/core.hpp>

namespace {

const bool kOpenCvSerial = [] {
  cv::setNumThreads(0);
  return true;
}();

}  // namespace
