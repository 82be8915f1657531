#include "home/background_service.h"

#include "home/home_records.h"

namespace quillet::home {

BackgroundService::BackgroundService(QObject* parent, bool offline, HomeContext context)
    : QObject(parent), offline_(offline), context_(std::move(context)), link_(this) {
  // So that receivers may also take the results by queued connection.
  static const bool registered = [] {
    qRegisterMetaType<nlohmann::json>();
    qRegisterMetaType<NewsResult>();
    qRegisterMetaType<VideoList>();
    qRegisterMetaType<GuideList>();
    return true;
  }();
  (void)registered;
}

bool BackgroundService::start_worker(Work work) {
  if (running_)
    return false;
  running_ = true;
  run_detached([this, hand_over = link_.hand_over(), work = std::move(work)] {
    const Post post = [hand_over](std::function<void()> job) { hand_over->post(std::move(job)); };
    std::function<void()> last;
    try {
      last = work(post);
    } catch (...) {
      // Each service turns its failures into messages; whatever is left must
      // still clear the flag below.
    }
    // `this` is only used on the service's thread, where it is still alive.
    post([this, last = std::move(last)] {
      running_ = false;
      if (last)
        last();
    });
  });
  return true;
}

}  // namespace quillet::home
