#include "ui_thread.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>

namespace korvo::launcher::ui_thread {

namespace {

// Held while a closure is handed to Qt, so close() cannot let the context go in the middle.
std::mutex gate;
QObject* context_object = nullptr;

}  // namespace

void open(QObject* context) {
  std::lock_guard lock(gate);
  context_object = context;
}

void close() {
  std::lock_guard lock(gate);
  context_object = nullptr;
}

bool is_open() {
  std::lock_guard lock(gate);
  return context_object != nullptr;
}

bool post(std::function<void()> closure) {
  std::lock_guard lock(gate);
  if (context_object == nullptr) return false;
  return QMetaObject::invokeMethod(context_object, std::move(closure), Qt::QueuedConnection);
}

bool post_quit() {
  return post([] { QCoreApplication::quit(); });
}

}  // namespace korvo::launcher::ui_thread
