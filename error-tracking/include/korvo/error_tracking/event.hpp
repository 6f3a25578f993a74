#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvo::error_tracking {

enum class Level { Debug, Info, Warning, Error, Fatal };

std::string_view level_name(Level level);

// Name and value pairs in the order they were set; a second value for a name replaces the first.
using Fields = std::vector<std::pair<std::string, std::string>>;
void set_field(Fields& fields, std::string name, std::string value);

struct User {
  std::optional<std::string> id;
  std::optional<std::string> username;
  std::optional<std::string> ip_address;
};

struct Request {
  std::optional<std::string> url;
  std::optional<std::string> method;
  Fields headers;
};

struct Exception {
  std::string type;
  std::optional<std::string> module;
  std::optional<std::string> value;
};

struct Breadcrumb {
  std::chrono::system_clock::time_point timestamp = std::chrono::system_clock::now();
  std::string type = "default";
  std::optional<std::string> category;
  Level level = Level::Info;
  std::optional<std::string> message;
  Fields data;
};

// One report as the collector receives it.
struct Event {
  std::string event_id;  // 32 lower-case hex digits
  std::chrono::system_clock::time_point timestamp;
  Level level = Level::Error;
  std::string platform = "native";
  std::optional<std::string> message;
  std::optional<std::string> logger;
  std::optional<std::string> transaction;
  std::optional<std::string> server_name;
  std::string release;
  std::string environment;
  std::optional<User> user;
  std::optional<Request> request;
  Fields tags;
  // Named groups of facts about the machine ("os": name, kernel version).
  std::vector<std::pair<std::string, Fields>> contexts;
  Fields extra;
  std::vector<std::string> fingerprint;
  std::vector<Exception> exceptions;
  std::vector<Breadcrumb> breadcrumbs;
};

// The compact JSON document sent for the event. Text that is not valid UTF-8 is sent with
// U+FFFD in place of each bad byte.
std::string event_to_json(const Event& event);

}  // namespace korvo::error_tracking
