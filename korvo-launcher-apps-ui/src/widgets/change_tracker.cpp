/*
 * Decides when a ChangeTracker's handler runs. A write to the watched value puts the tracker into
 * one function-static list and posts at most one queued call to the application; process_pending
 * then takes the list batch by batch and lets each tracker compare and emit. A tracker's pending_
 * flag keeps it in the list at most once, however often it is written.
 */
#include "change_tracker.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>
#include <vector>

#include "korvo/support/log.hpp"
#include "row_model.hpp"

namespace korvo::launcher {

namespace {

constexpr int passes_per_turn = 9;

// The UI thread's pending trackers, in the order they became pending.
struct PendingList {
  std::vector<QPointer<ChangeTracker>> trackers;
  bool scheduled = false;
  bool processing = false;
};

PendingList& pending_list() {
  static PendingList list;
  return list;
}

void schedule_processing() {
  PendingList& list = pending_list();
  // While processing runs nothing is posted, since its loop picks up new entries itself and posts
  // for any remainder.
  if (list.scheduled || list.processing || QCoreApplication::instance() == nullptr) return;
  list.scheduled = true;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ChangeTracker::process_pending(); },
                            Qt::QueuedConnection);
}

}  // namespace

ChangeTracker::ChangeTracker(QObject* parent) : QObject(parent) {}

ChangeTracker::~ChangeTracker() = default;

bool ChangeTracker::Seen::operator==(const Seen& other) const {
  // The same model pointer with a newer publication counts as different, which comparing the
  // variants alone would not show.
  if (model != nullptr || other.model != nullptr) return model == other.model && publication == other.publication;
  return value == other.value;
}

ChangeTracker::Seen ChangeTracker::seen(const QVariant& value) {
  if (value.metaType().flags() & QMetaType::PointerToQObject) {
    if (const auto* model = qobject_cast<const RecordListModel*>(value.value<QObject*>()))
      return {value, model, model->publication()};
  }
  return {value};
}

void ChangeTracker::set_watch(const QVariant& value) {
  watch_ = value;
  emit watch_changed();
  if (complete_) mark_pending();
}

void ChangeTracker::componentComplete() {
  // The baseline is taken before complete_ opens set_watch to marking, so property writes during
  // creation raise no change.
  last_ = seen(watch_);
  complete_ = true;
}

void ChangeTracker::mark_pending() {
  if (pending_) return;
  pending_ = true;
  pending_list().trackers.emplace_back(this);
  schedule_processing();
}

void ChangeTracker::evaluate() {
  Seen now = seen(watch_);
  if (now == last_) return;
  // Stored before the emit, so a handler that writes the watched value again is compared with the
  // value it was just given.
  last_ = std::move(now);
  emit change(watch_);
}

void ChangeTracker::process_pending() {
  PendingList& list = pending_list();
  list.scheduled = false;
  if (list.processing) return;
  list.processing = true;
  for (int pass = 0; pass < passes_per_turn && !list.trackers.empty(); ++pass) {
    // The batch is swapped out first: handlers append to the emptied list, not to the vector being
    // iterated, and their entries form the next pass.
    for (const QPointer<ChangeTracker>& tracker : std::exchange(list.trackers, {})) {
      // An earlier handler may have destroyed this tracker; its QPointer is then null.
      if (tracker.isNull()) continue;
      // Cleared before evaluating, or a write made by the handler would not queue the tracker
      // again.
      tracker->pending_ = false;
      tracker->evaluate();
    }
  }
  list.processing = false;
  if (!list.trackers.empty()) {
    log::warn("change trackers still pending after {} passes; they go on in the next turn", passes_per_turn);
    schedule_processing();
  }
}

}  // namespace korvo::launcher
