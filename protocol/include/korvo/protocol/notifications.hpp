/*
 * Each notification is a plain struct whose members are bound to their JSON names by a
 * description, from which readers, writers and value trees can be built without code per type. The
 * shared records come first, then the struct variants that hold them, then one macro list that
 * names the whole set of variants. The payload structs and class, the table of wire names and the
 * extern declarations at the end are expanded from that list, so they cannot drift apart. The same
 * toast and notification variants serve the request payload too, through templates that take the
 * name of the enum.
 */
#pragma once

// What the daemon pushes to a subscribed client: toasts and persistent notifications of the
// Android apps, prompts and permission requests that wait for an answer, runtime and
// instrumentation events, install progress, and the requests to raise the launcher.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/interaction_request.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/payload_enum.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::protocol {

// A short message shown for duration_ms; CancelToast names it by toast_id.
struct ToastNotification {
  std::uint64_t toast_id = 0;
  std::string package_name;
  // Optional without omit_when_absent, unlike detail in the install progress variants below.
  std::optional<std::string> app_label;
  std::optional<std::string> icon_path;
  std::string text;
  std::uint64_t duration_ms = 0;
  friend bool operator==(const ToastNotification&, const ToastNotification&) = default;
};

// Only the alert member of a notification has defaults; a signals object that is given needs
// its four required members. Importance -1000 marks "not given" (0 is a real level).
struct NotificationAlertSignals {
  // This initialiser counts only when the whole alert object is left out of a notification. An
  // alert that is given must carry its own importance, so a sent 0 stays 0 and is not mistaken for
  // -1000.
  std::int32_t importance = -1000;
  std::int32_t priority = 0;
  std::int32_t flags = 0;
  std::optional<std::string> category;
  bool has_full_screen_intent = false;
  friend bool operator==(const NotificationAlertSignals&, const NotificationAlertSignals&) = default;
};

// A notification that stays until cancelled; package_name and notification_id name it.
struct PersistentNotification {
  std::string package_name;
  // Signed, so negative ids are valid values. The id is unique only together with the package
  // name: id 1 of two packages means two notifications.
  std::int32_t notification_id = 0;
  std::optional<std::string> app_label;
  std::optional<std::string> icon_path;
  std::optional<std::string> title;
  std::optional<std::string> text;
  bool ongoing = false;
  // Absence is an empty optional and not a reserved number, so an id of 0 can still be told from
  // no id at all.
  std::optional<std::uint64_t> content_intent_id;
  NotificationAlertSignals alert;
  // Declared as defaulted: a document without it reads as 0, whereas ongoing must be given
  // although it has an initialiser too.
  std::int32_t visibility = 0;
  // Compares every member, not just the identifying pair. Two posts with the same package and id
  // but different text are unequal, so finding the notification to replace or cancel needs a
  // comparison of those two members.
  friend bool operator==(const PersistentNotification&, const PersistentNotification&) = default;
};

// The toast and notification variants are the same in the requests (a client hands one to the
// daemon) and in the notifications (the daemon pushes it on): one declaration each, a type for
// each enum (`Enum` its name), so that a reader's message names the enum it reads.
template <const std::string_view& Enum>
struct ShowToastVariant {
  // The template argument is a reference to a string_view object, so the type depends on which
  // object is named and not on its text. Two enums that each pass their own name object get two
  // distinct types from this one declaration, even if the texts were equal.
  static constexpr std::string_view variant_enum_name = Enum;
  ToastNotification notification;
  KORVO_VARIANT_MEMBERS_AS(ShowToastVariant, ShowToast, required("notification", &T::notification));
};
template <const std::string_view& Enum>
struct CancelToastVariant {
  static constexpr std::string_view variant_enum_name = Enum;
  std::uint64_t toast_id = 0;
  KORVO_VARIANT_MEMBERS_AS(CancelToastVariant, CancelToast, required("toast_id", &T::toast_id));
};
template <const std::string_view& Enum>
struct PostNotificationVariant {
  static constexpr std::string_view variant_enum_name = Enum;
  PersistentNotification notification;
  KORVO_VARIANT_MEMBERS_AS(PostNotificationVariant, PostNotification, required("notification", &T::notification));
};
template <const std::string_view& Enum>
struct CancelNotificationVariant {
  static constexpr std::string_view variant_enum_name = Enum;
  std::string package_name;
  std::int32_t notification_id = 0;
  KORVO_VARIANT_MEMBERS_AS(CancelNotificationVariant, CancelNotification, required("package_name", &T::package_name),
                           required("notification_id", &T::notification_id));
};

namespace notification {
// Being inline gives this object external linkage and one address in the whole program. A plain
// constexpr here would be a separate object in each source file, and ShowToast and the other three
// aliases would then be different types from one file to the next. The text has to equal the name
// in Describe<AdminNotificationPayload>, since both name the same enum.
inline constexpr std::string_view variant_enum_name = "AdminNotificationPayload";

using ShowToast = ShowToastVariant<variant_enum_name>;
using CancelToast = CancelToastVariant<variant_enum_name>;
using PostNotification = PostNotificationVariant<variant_enum_name>;
using CancelNotification = CancelNotificationVariant<variant_enum_name>;
struct InteractionRequested {
  InteractionRequest request;
  KORVO_VARIANT_MEMBERS(InteractionRequested, required("request", &T::request));
};
// Answered by DeliverPermissionResult or ResolvePendingPermission with pending_request_id.
struct PermissionRequested {
  std::uint64_t pending_request_id = 0;
  std::string package_name;
  // The type allows an empty list, so code that walks it must not count on a first element.
  std::vector<std::string> permission_names;
  KORVO_VARIANT_MEMBERS(PermissionRequested, required("pending_request_id", &T::pending_request_id),
                        required("package_name", &T::package_name),
                        required("permission_names", &T::permission_names));
};
struct RoleRequested {
  std::uint64_t pending_request_id = 0;
  std::string package_name;
  std::string role_name;
  std::string target_package_name;
  KORVO_VARIANT_MEMBERS(RoleRequested, required("pending_request_id", &T::pending_request_id),
                        required("package_name", &T::package_name), required("role_name", &T::role_name),
                        required("target_package_name", &T::target_package_name));
};
// RuntimeExited, RuntimeStopping and ForegroundPresentationChanged have the same two members. Only
// the variant name tells them apart in the JSON, and only the type does in C++, so they must not
// be merged or aliased to one another.
struct RuntimeExited {
  std::string package_name;
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(RuntimeExited, required("package_name", &T::package_name),
                        required("display_session_id", &T::display_session_id));
};
struct RuntimeStopping {
  std::string package_name;
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(RuntimeStopping, required("package_name", &T::package_name),
                        required("display_session_id", &T::display_session_id));
};
struct ForegroundPresentationChanged {
  std::string package_name;
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(ForegroundPresentationChanged, required("package_name", &T::package_name),
                        required("display_session_id", &T::display_session_id));
};
struct InstrumentationOutput {
  std::string line;
  KORVO_VARIANT_MEMBERS(InstrumentationOutput, required("line", &T::line));
};
struct InstrumentationFinished {
  // The member is required, so a message without a code is refused and never passes for a finished
  // run with result 0.
  std::int32_t result_code = 0;
  KORVO_VARIANT_MEMBERS(InstrumentationFinished, required("result_code", &T::result_code));
};
// progress_percent is taken as sent, also above 100.
struct AppStoreInstallProgress {
  std::string store_id;
  AppStoreInstallPhase phase = AppStoreInstallPhase::Resolving;
  // The type bounds this at 255, not at 100: a sent 150 is held as 150. Code that turns it into a
  // width or a fraction has to limit it itself.
  std::uint8_t progress_percent = 0;
  std::optional<std::string> detail;
  KORVO_VARIANT_MEMBERS(AppStoreInstallProgress, required("store_id", &T::store_id), required("phase", &T::phase),
                        required("progress_percent", &T::progress_percent),
                        optional("detail", &T::detail, omit_when_absent));
};
// detail holds the reason of the phases failed and confirmation_required.
struct ExtensionInstallProgress {
  // Left out of the JSON when absent. An empty string is a present value and is different from no
  // operation id.
  std::optional<std::string> operation_id;
  std::string extension_id;
  ExtensionInstallPhase phase = ExtensionInstallPhase::Validating;
  std::uint8_t progress_percent = 0;
  std::optional<std::string> detail;
  KORVO_VARIANT_MEMBERS(ExtensionInstallProgress, optional("operation_id", &T::operation_id, omit_when_absent),
                        required("extension_id", &T::extension_id), required("phase", &T::phase),
                        required("progress_percent", &T::progress_percent),
                        optional("detail", &T::detail, omit_when_absent));
};
// token is the desktop's window-activation token, passed on unchanged.
struct RaiseLauncherWithToken {
  // Required, so a request to raise the launcher with no token to hand on takes the separate unit
  // variant RaiseLauncher instead of leaving this out.
  std::string token;
  KORVO_VARIANT_MEMBERS(RaiseLauncherWithToken, required("token", &T::token));
};
}  // namespace notification

// Every variant of the notification payload, in declaration order.
#define KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS(UNIT, VALUE, FIELDS) \
  VALUE(StatusChanged, ::korvo::protocol::DaemonStatusSummary)         \
  FIELDS(ShowToast, notifications)                                     \
  FIELDS(CancelToast, notifications)                                   \
  FIELDS(PostNotification, notifications)                              \
  FIELDS(CancelNotification, notifications)                            \
  FIELDS(InteractionRequested, notifications)                          \
  FIELDS(PermissionRequested, notifications)                           \
  FIELDS(RoleRequested, notifications)                                 \
  FIELDS(RuntimeExited, notifications)                                 \
  FIELDS(RuntimeStopping, notifications)                               \
  FIELDS(ForegroundPresentationChanged, notifications)                 \
  VALUE(LogEntry, ::korvo::protocol::LogRecord)                        \
  FIELDS(InstrumentationOutput, notifications)                         \
  FIELDS(InstrumentationFinished, notifications)                       \
  FIELDS(AppStoreInstallProgress, notifications)                       \
  FIELDS(ExtensionInstallProgress, notifications)                      \
  FIELDS(RaiseLauncherWithToken, notifications)                        \
  UNIT(RaiseLauncher)

namespace notification {
// Expanded inside this namespace so that the bare names in the list find the structs above.
// StatusChanged, LogEntry and RaiseLauncher are not written out by hand and come from the list
// alone; a FIELDS entry needs its struct defined above. The payload types of the VALUE entries are
// spelled from the global namespace, so they resolve the same wherever the list is expanded.
KORVO_PAYLOAD_DECLARE_STRUCTS(KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS)
KORVO_PAYLOAD_CLASS(Payload, KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS);
}  // namespace notification

using AdminNotificationPayload = notification::Payload;

// Like the other specialisations, this must be declared before anything instantiates Describe for
// the type, which is why the extern declarations stand at the very end.
template <>
struct Describe<ToastNotification> {
  using T = ToastNotification;
  static constexpr std::string_view name = "ToastNotification";
  static constexpr auto members =
      std::tuple{required("toast_id", &T::toast_id), required("package_name", &T::package_name),
                 optional("app_label", &T::app_label),   optional("icon_path", &T::icon_path),
                 required("text", &T::text),             required("duration_ms", &T::duration_ms)};
};

template <>
struct Describe<NotificationAlertSignals> {
  using T = NotificationAlertSignals;
  static constexpr std::string_view name = "NotificationAlertSignals";
  // Four of the five members are required: an alert of only {"importance": 3} lacks priority,
  // flags and has_full_screen_intent and is refused, not filled up from the initialisers.
  static constexpr auto members =
      std::tuple{required("importance", &T::importance), required("priority", &T::priority),
                 required("flags", &T::flags), optional("category", &T::category),
                 required("has_full_screen_intent", &T::has_full_screen_intent)};
};

template <>
struct Describe<PersistentNotification> {
  using T = PersistentNotification;
  static constexpr std::string_view name = "PersistentNotification";
  static constexpr auto members = std::tuple{
      required("package_name", &T::package_name),
      required("notification_id", &T::notification_id),
      optional("app_label", &T::app_label),
      optional("icon_path", &T::icon_path),
      optional("title", &T::title),
      optional("text", &T::text),
      required("ongoing", &T::ongoing),
      optional("content_intent_id", &T::content_intent_id),
      defaulted("alert", &T::alert),
      defaulted("visibility", &T::visibility)};
};

template <>
struct Describe<AdminNotificationPayload> {
  static constexpr std::string_view name = "AdminNotificationPayload";
  // Taken from the same list as the payload class, so names and alternatives share one order:
  // StatusChanged is entry 0 and RaiseLauncher entry 17. Reordering the list moves both together.
  static constexpr std::array variants = KORVO_PAYLOAD_NAMES(KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS);
};

}  // namespace korvo::protocol

// Stands outside korvo::protocol because templates of std cannot be specialised from within
// another namespace.
KORVO_PAYLOAD_STD_TRAITS(korvo::protocol::notification::Payload);

// The types whose readers and writers notifications.cpp compiles: the records, the struct
// variants (all of the group notifications) and the payload.
#define KORVO_PROTOCOL_NOTIFICATIONS_TYPES(X)                  \
  X(korvo::protocol::ToastNotification)                        \
  X(korvo::protocol::NotificationAlertSignals)                 \
  X(korvo::protocol::PersistentNotification)                   \
  X(korvo::protocol::AdminNotificationPayload)
// Ignores the group: each struct variant is declared extern here, whichever source file compiles
// it.
#define KORVO_NOTIFICATION_VARIANT_EXTERN_(Name, group) KORVO_JSON_EXTERN_TYPE(korvo::protocol::notification::Name)
// Passes the group on, so that only entries of the group being compiled are instantiated. An entry
// whose group no source file compiles would be declared extern and then fail to link.
#define KORVO_NOTIFICATION_VARIANT_INSTANTIATE_(Name, group) \
  KORVO_PAYLOAD_IN_GROUP(group, KORVO_JSON_INSTANTIATE_TYPE(korvo::protocol::notification::Name))
// Meant for the one source file that compiles this group; an explicit instantiation may be defined
// only once in a program.
#define KORVO_NOTIFICATION_VARIANTS_INSTANTIATE() \
  KORVO_PAYLOAD_STRUCT_VARIANTS(KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS, KORVO_NOTIFICATION_VARIANT_INSTANTIATE_)

// Includers use the compiled readers and writers instead of instantiating their own. Both
// expansions run at global scope, hence the fully qualified names in the lists.
KORVO_PROTOCOL_NOTIFICATIONS_TYPES(KORVO_JSON_EXTERN_TYPE)
KORVO_PAYLOAD_STRUCT_VARIANTS(KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS, KORVO_NOTIFICATION_VARIANT_EXTERN_)
