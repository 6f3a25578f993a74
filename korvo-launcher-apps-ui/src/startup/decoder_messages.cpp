/*
 * Filters Qt's log messages: the installed handler drops repeated image decoder messages and hands
 * the others to the handler that was there before it.
 */
#include "decoder_messages.hpp"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <set>

namespace korvo::launcher {

namespace {

// More kinds than a set of broken icons gives; beyond them nothing more is written.
constexpr std::size_t kinds_written = 16;

QtMessageHandler g_previous = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category != nullptr && image_decoder_category(context.category)) {
    static std::mutex mutex;
    static std::set<QString> seen;
    std::lock_guard lock(mutex);
    // The count is tested before the insert, so the 16th distinct text is still written and the
    // 17th is not; from then on repeats and new texts alike are dropped.
    if (seen.size() >= kinds_written || !seen.insert(message).second) return;
  }
  if (g_previous != nullptr) g_previous(type, context, message);
}

}  // namespace

bool image_decoder_category(std::string_view category) { return category.starts_with("qt.gui.imageio"); }

void quiet_image_decoder_messages() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = qInstallMessageHandler(handle); });
}

}  // namespace korvo::launcher
