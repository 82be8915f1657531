#include "transport_stream.h"

#include <algorithm>

namespace quillet::sim::transport {

TransportStream::TransportStream(uint32_t local_id, uint32_t remote_id, size_t max_payload,
                                 Sender send)
    : local_id_(local_id),
      remote_id_(remote_id),
      max_payload_(std::max<size_t>(max_payload, 1)),
      send_(std::move(send)) {}

TransportStream::Delivery TransportStream::deliver(const std::string& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (holding_)
    return Delivery::kOverrun;
  inbox_ += data;
  changed_.notify_all();
  if (inbox_.size() < kInboxWindow)
    return Delivery::kAcknowledge;
  holding_ = true;
  return Delivery::kHold;
}

void TransportStream::release_hold(std::unique_lock<std::mutex>& lock, bool wanted) {
  if (!holding_ || !wanted || peer_closed_) {
    lock.unlock();
    return;
  }
  holding_ = false;
  lock.unlock();
  send_({kOkay, local_id_, remote_id_, {}});
}

void TransportStream::peer_ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  may_write_ = true;
  changed_.notify_all();
}

void TransportStream::peer_closed() {
  std::lock_guard<std::mutex> lock(mutex_);
  peer_closed_ = true;
  changed_.notify_all();
}

bool TransportStream::closed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_closed_ || finished_;
}

bool TransportStream::read_exact(size_t size, std::string& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (inbox_.size() >= size || peer_closed_)
      break;
    // Wanting more than the window holds: let the host go on.
    if (holding_) {
      release_hold(lock, true);
      lock.lock();
      continue;
    }
    changed_.wait(lock);
  }
  if (inbox_.size() < size)
    return false;
  out = inbox_.substr(0, size);
  inbox_.erase(0, size);
  release_hold(lock, inbox_.size() < kInboxWindow);
  return true;
}

bool TransportStream::read_some(size_t most, std::string& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !inbox_.empty() || peer_closed_; });
  if (inbox_.empty())
    return false;
  const size_t taken = std::min(most, inbox_.size());
  out = inbox_.substr(0, taken);
  inbox_.erase(0, taken);
  release_hold(lock, inbox_.size() < kInboxWindow);
  return true;
}

bool TransportStream::write(const std::string& data) {
  for (size_t at = 0; at < data.size(); at += max_payload_) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return may_write_ || peer_closed_; });
      if (peer_closed_ || finished_)
        return false;
      may_write_ = false;
    }
    if (!send_({kWrte, local_id_, remote_id_, data.substr(at, max_payload_)})) {
      peer_closed();
      return false;
    }
  }
  return true;
}

void TransportStream::finish() {
  {
    // The host takes the last write before it hears of the end.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return may_write_ || peer_closed_; });
    if (peer_closed_ || finished_)
      return;
    finished_ = true;
  }
  send_({kClse, local_id_, remote_id_, {}});
}

}  // namespace quillet::sim::transport
