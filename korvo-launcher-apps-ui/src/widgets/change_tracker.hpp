#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace korvo::launcher {

// Runs a handler once for every observed change of a value, where a binding cannot do the work
// (moving focus, writing another property, raising a callback):
//
//     ChangeTracker { watch: LauncherWindow.option_page; onChange: value => … }
//
// A change only marks the tracker pending; pending trackers are processed on the UI thread once
// per turn of the event loop, in passes: each compares the value with the last one seen and, when
// it differs, stores it and emits change(value). Writes made by handlers are processed in further
// passes of the same processing, at most nine; what is still pending then waits for the next turn,
// with a warning. So two writes in one turn give one run with the final value, a write and its
// undoing give none, and the value at creation gives none. Values compare by value (texts by
// content); a list model compares by its publications, so every publication is one change.
class ChangeTracker : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QVariant watch READ watch WRITE set_watch NOTIFY watch_changed)

 public:
  explicit ChangeTracker(QObject* parent = nullptr);
  ~ChangeTracker() override;

  QVariant watch() const { return watch_; }
  void set_watch(const QVariant& value);

  void classBegin() override {}
  void componentComplete() override;

  // Processes the pending trackers now, as the event loop's turn does.
  static void process_pending();

 signals:
  void watch_changed();
  void change(const QVariant& value);

 private:
  // What a change is decided on: the value, or a model and its publication.
  struct Seen {
    QVariant value;
    const QObject* model = nullptr;
    std::uint64_t publication = 0;
    bool operator==(const Seen& other) const;
  };
  static Seen seen(const QVariant& value);
  void mark_pending();
  void evaluate();

  QVariant watch_;
  Seen last_;
  bool complete_ = false;
  bool pending_ = false;
};

}  // namespace korvo::launcher
