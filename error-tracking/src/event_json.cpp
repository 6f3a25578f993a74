/*
 * Turns an event into compact JSON by appending to one string, with no document tree in between.
 * Nested writers share that string, so the text comes out in the order of the calls, and an inner
 * object must be finished before its parent's next key is written. Absent optional members are
 * left out, while empty field lists still appear as "{}".
 */
#include <fmt/format.h>

#include <ctime>

#include "internal.hpp"
#include "korvo/error_tracking/event.hpp"

namespace korvo::error_tracking {
namespace {

using detail::append_json_string;

// Builds one JSON object member by member; commas are its business.
class ObjectWriter {
 public:
  // The braces follow the writer's lifetime: the closing one is added when it goes out of scope.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }

  // Leaves the string just after the colon; the caller must append exactly one value before asking
  // for the next key.
  std::string& key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    append_json_string(out_, name);
    out_ += ':';
    return out_;
  }
  void text(std::string_view name, std::string_view value) { append_json_string(key(name), value); }
  // Only an absent value is skipped; a present but empty string is written as "".
  void optional_text(std::string_view name, const std::optional<std::string>& value) {
    if (value) text(name, *value);
  }

 private:
  std::string& out_;
  bool first_ = true;
};

// Names are written as they come, so their uniqueness rests on the list having been built with
// set_field.
void append_fields(std::string& out, const Fields& fields) {
  ObjectWriter object(out);
  for (const auto& [name, value] : fields) object.text(name, value);
}

void append_timestamp(std::string& out, std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto since_epoch = duration_cast<microseconds>(time.time_since_epoch());
  // Rounds down rather than towards zero, which keeps the microseconds from going negative before
  // 1970: -0.5 s becomes second -1 plus 500000 microseconds.
  std::time_t seconds = static_cast<std::time_t>(floor<std::chrono::seconds>(since_epoch).count());
  auto micros = since_epoch.count() - static_cast<long long>(seconds) * 1'000'000;
  std::tm utc{};
  // The _r form fills a local buffer, so threads that serialize events at the same time do not
  // share a result.
  gmtime_r(&seconds, &utc);
  fmt::format_to(std::back_inserter(out), "\"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z\"",
                 utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                 utc.tm_sec, micros);
}

// The commas are handled here; the callback must append exactly one JSON value for its item.
template <class T, class Write>
void append_array(std::string& out, const std::vector<T>& items, Write write) {
  out += '[';
  bool first = true;
  for (const T& item : items) {
    if (!first) out += ',';
    first = false;
    write(item);
  }
  out += ']';
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    case Level::Fatal: return "fatal";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "error";
}

// A replaced value keeps its old position. Setting a=1, b=2, a=3 leaves a=3, b=2.
void set_field(Fields& fields, std::string name, std::string value) {
  for (auto& field : fields) {
    if (field.first == name) {
      field.second = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::move(name), std::move(value));
}

std::string event_to_json(const Event& event) {
  std::string out;
  out.reserve(1024);
  {
    // The inner block ends this writer before the return; otherwise the string could be handed
    // back without its last brace.
    ObjectWriter object(out);
    object.text("event_id", event.event_id);
    append_timestamp(object.key("timestamp"), event.timestamp);
    object.text("level", level_name(event.level));
    object.text("platform", event.platform);
    object.optional_text("message", event.message);
    object.optional_text("logger", event.logger);
    object.optional_text("transaction", event.transaction);
    object.optional_text("server_name", event.server_name);
    object.text("release", event.release);
    object.text("environment", event.environment);
    if (event.user) {
      // Lives only inside this if, so its brace is written before the next member of the event.
      ObjectWriter user(object.key("user"));
      user.optional_text("id", event.user->id);
      user.optional_text("username", event.user->username);
      user.optional_text("ip_address", event.user->ip_address);
    }
    if (event.request) {
      ObjectWriter request(object.key("request"));
      request.optional_text("url", event.request->url);
      request.optional_text("method", event.request->method);
      append_fields(request.key("headers"), event.request->headers);
    }
    append_fields(object.key("tags"), event.tags);
    {
      ObjectWriter contexts(object.key("contexts"));
      for (const auto& [name, fields] : event.contexts) append_fields(contexts.key(name), fields);
    }
    append_fields(object.key("extra"), event.extra);
    // Unlike the other lists, an empty fingerprint is left out altogether.
    if (!event.fingerprint.empty()) {
      // The callback appends to out directly, which is the same string that key() returned.
      append_array(object.key("fingerprint"), event.fingerprint,
                   [&](const std::string& part) { append_json_string(out, part); });
    }
    append_array(object.key("exceptions"), event.exceptions, [&](const Exception& exception) {
      ObjectWriter item(out);
      item.text("type", exception.type);
      item.optional_text("module", exception.module);
      item.optional_text("value", exception.value);
    });
    append_array(object.key("breadcrumbs"), event.breadcrumbs, [&](const Breadcrumb& crumb) {
      ObjectWriter item(out);
      append_timestamp(item.key("timestamp"), crumb.timestamp);
      item.text("type", crumb.type);
      item.optional_text("category", crumb.category);
      item.text("level", level_name(crumb.level));
      item.optional_text("message", crumb.message);
      append_fields(item.key("data"), crumb.data);
    });
  }
  return out;
}

}  // namespace korvo::error_tracking
