#include "adb/capture_method.h"

#include "adb/capture_way.h"

namespace quillet {

std::string capture_method_name(CaptureMethod method) {
  switch (method) {
    case CaptureMethod::kShellPng:
      return "shell screencap -p";
    case CaptureMethod::kExecOutPng:
      return "exec-out screencap -p";
    case CaptureMethod::kExecOutRaw:
      return "exec-out screencap";
  }
  return {};
}

std::vector<std::string> capture_method_arguments(CaptureMethod method) {
  return capture_way(method).arguments();
}

CaptureMethodRegistry::CaptureMethodRegistry(bool reference_only,
                                             std::vector<CaptureMethod> methods)
    : reference_only_(reference_only),
      methods_(methods.empty() ? std::vector<CaptureMethod>{CaptureMethod::kShellPng}
                               : std::move(methods)) {}

void CaptureMethodRegistry::set_reference_only(bool reference_only) {
  std::lock_guard<std::mutex> lock(mutex_);
  reference_only_ = reference_only;
}

bool CaptureMethodRegistry::reference_only() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reference_only_;
}

CaptureMethodRegistry::Next CaptureMethodRegistry::next(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (reference_only_)
    return {false, reference()};
  auto [entry, fresh] = devices_.try_emplace(device);
  if (fresh)
    return {true, reference()};
  return {false, entry->second.state == State::kChosen ? entry->second.method : reference()};
}

void CaptureMethodRegistry::settle(const std::string& device, std::optional<CaptureMethod> chosen) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!chosen) {
    devices_.erase(device);
    return;
  }
  devices_[device] = {State::kChosen, *chosen};
}

void CaptureMethodRegistry::fall_back(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_[device] = {State::kChosen, reference()};
}

void CaptureMethodRegistry::forget(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.erase(device);
}

std::optional<CaptureMethod> CaptureMethodRegistry::chosen(const std::string& device) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = devices_.find(device);
  if (found == devices_.end() || found->second.state != State::kChosen)
    return std::nullopt;
  return found->second.method;
}

}  // namespace quillet
