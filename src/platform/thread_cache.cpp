#include "platform/thread_cache.h"

#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillet {

namespace {

// What a thread destroys as it ends, the last handed first.
struct ExitList {
  std::vector<std::pair<void*, void (*)(void*)>> entries;

  void run() {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
      entry->second(entry->first);
    entries.clear();
  }
};

}  // namespace

#ifdef _WIN32

namespace {

// Fiber-local storage calls back with the slot's value as a thread ends,
// without reading any thread-local variable.
void NTAPI run_exit_list(void* data) {
  auto* list = static_cast<ExitList*>(data);
  if (list == nullptr)
    return;
  list->run();
  delete list;
}

DWORD exit_list_slot() {
  static const DWORD slot = FlsAlloc(run_exit_list);
  return slot;
}

}  // namespace

void destroy_at_thread_exit(void* object, void (*destroy)(void*)) {
  const DWORD slot = exit_list_slot();
  if (slot == FLS_OUT_OF_INDEXES)
    return;  // no slot: the object lives as long as the process
  auto* list = static_cast<ExitList*>(FlsGetValue(slot));
  if (list == nullptr) {
    list = new ExitList;
    FlsSetValue(slot, list);
  }
  list->entries.emplace_back(object, destroy);
}

#else

namespace {

struct ThreadExitList : ExitList {
  ~ThreadExitList() { run(); }
};

}  // namespace

void destroy_at_thread_exit(void* object, void (*destroy)(void*)) {
  thread_local ThreadExitList list;
  list.entries.emplace_back(object, destroy);
}

#endif

}  // namespace quillet
