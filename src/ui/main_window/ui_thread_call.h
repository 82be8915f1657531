#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>

namespace quillet::ui {

// Runs `ask` on the thread of `context` (the window's: the user-interface
// thread) and gives its answer; the calling worker waits for it. Called on
// that thread itself it asks directly. False when the context is gone, or
// goes before the call is served (its pending call is then dropped, which
// releases the waiting worker).
inline bool ask_on_thread_of(const QPointer<QObject>& context, const std::function<bool()>& ask) {
  QObject* target = context.data();
  if (!target)
    return false;
  if (QThread::currentThread() == target->thread())
    return ask();
  bool answer = false;
  QMetaObject::invokeMethod(
      target, [&answer, &ask] { answer = ask(); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace quillet::ui
