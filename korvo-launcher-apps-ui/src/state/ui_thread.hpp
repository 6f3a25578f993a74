#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <thread>

namespace korvo::launcher {

// What a closure that leaves the UI thread carries in place of a UI object: a weak reference
// and the identity of the UI thread. Other threads only copy it and hand it to posted closures.
template <class T>
class WeakHandle {
 public:
  WeakHandle() = default;
  // UI thread only: records the calling thread as the UI thread.
  explicit WeakHandle(T* object) : object_(object), ui_thread_(std::this_thread::get_id()) {}

  // The object, on the UI thread while it exists; null anywhere else.
  T* upgrade() const {
    if (std::this_thread::get_id() != ui_thread_) return nullptr;
    return object_.data();
  }

 private:
  QPointer<T> object_;
  std::thread::id ui_thread_;
};

// The UI event loop as other threads see it. It is open from the moment the application object
// exists until just before it goes; a closure posted while it is closed is dropped unrun, so
// detached workers never reach a destroyed application.
namespace ui_thread {

// UI thread: opens posting; closures run on the thread of context, which must outlive close().
void open(QObject* context);
// UI thread: closes posting. Returns once no post is under way; closures queued but not yet run
// are dropped with the context object.
void close();
bool is_open();

// Any thread: queues the closure to run on the UI thread. False when posting is closed.
bool post(std::function<void()> closure);

// Any thread: asks the UI event loop to end.
bool post_quit();

}  // namespace ui_thread

}  // namespace korvo::launcher
