#pragma once

namespace quillet {

// Runs `destroy(object)` when the calling thread ends.
void destroy_at_thread_exit(void* object, void (*destroy)(void*));

// The calling thread's own T, made on first use and destroyed when the
// thread ends; Tag tells two caches of one type apart. Not a thread_local
// object: with MinGW's emulated thread-local storage the variables' memory
// is freed before their destructors run, so a thread_local with a
// destructor (a cv::Mat, a std::string) crashed each thread at its end. The
// thread_local here is a bare pointer, and the object goes to the
// platform's own thread-exit hook.
template <typename Tag, typename T>
T& thread_cache() {
  thread_local T* cached = nullptr;
  if (cached == nullptr) {
    cached = new T();
    destroy_at_thread_exit(cached, [](void* object) { delete static_cast<T*>(object); });
  }
  return *cached;
}

}  // namespace quillet
