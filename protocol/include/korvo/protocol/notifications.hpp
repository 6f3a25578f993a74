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
  std::optional<std::string> app_label;
  std::optional<std::string> icon_path;
  std::string text;
  std::uint64_t duration_ms = 0;
  friend bool operator==(const ToastNotification&, const ToastNotification&) = default;
};

// Only the alert member of a notification has defaults; a signals object that is given needs
// its four required members. Importance -1000 marks "not given" (0 is a real level).
struct NotificationAlertSignals {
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
  std::int32_t notification_id = 0;
  std::optional<std::string> app_label;
  std::optional<std::string> icon_path;
  std::optional<std::string> title;
  std::optional<std::string> text;
  bool ongoing = false;
  std::optional<std::uint64_t> content_intent_id;
  NotificationAlertSignals alert;
  std::int32_t visibility = 0;
  friend bool operator==(const PersistentNotification&, const PersistentNotification&) = default;
};

namespace notification {
struct ShowToast {
  ToastNotification notification;
  friend bool operator==(const ShowToast&, const ShowToast&) = default;
};
struct CancelToast {
  std::uint64_t toast_id = 0;
  friend bool operator==(const CancelToast&, const CancelToast&) = default;
};
struct PostNotification {
  PersistentNotification notification;
  friend bool operator==(const PostNotification&, const PostNotification&) = default;
};
struct CancelNotification {
  std::string package_name;
  std::int32_t notification_id = 0;
  friend bool operator==(const CancelNotification&, const CancelNotification&) = default;
};
struct InteractionRequested {
  InteractionRequest request;
  friend bool operator==(const InteractionRequested&, const InteractionRequested&) = default;
};
// Answered by DeliverPermissionResult or ResolvePendingPermission with pending_request_id.
struct PermissionRequested {
  std::uint64_t pending_request_id = 0;
  std::string package_name;
  std::vector<std::string> permission_names;
  friend bool operator==(const PermissionRequested&, const PermissionRequested&) = default;
};
struct RoleRequested {
  std::uint64_t pending_request_id = 0;
  std::string package_name;
  std::string role_name;
  std::string target_package_name;
  friend bool operator==(const RoleRequested&, const RoleRequested&) = default;
};
struct RuntimeExited {
  std::string package_name;
  std::string display_session_id;
  friend bool operator==(const RuntimeExited&, const RuntimeExited&) = default;
};
struct RuntimeStopping {
  std::string package_name;
  std::string display_session_id;
  friend bool operator==(const RuntimeStopping&, const RuntimeStopping&) = default;
};
struct ForegroundPresentationChanged {
  std::string package_name;
  std::string display_session_id;
  friend bool operator==(const ForegroundPresentationChanged&, const ForegroundPresentationChanged&) = default;
};
struct InstrumentationOutput {
  std::string line;
  friend bool operator==(const InstrumentationOutput&, const InstrumentationOutput&) = default;
};
struct InstrumentationFinished {
  std::int32_t result_code = 0;
  friend bool operator==(const InstrumentationFinished&, const InstrumentationFinished&) = default;
};
// progress_percent is taken as sent, also above 100.
struct AppStoreInstallProgress {
  std::string store_id;
  AppStoreInstallPhase phase = AppStoreInstallPhase::Resolving;
  std::uint8_t progress_percent = 0;
  std::optional<std::string> detail;
  friend bool operator==(const AppStoreInstallProgress&, const AppStoreInstallProgress&) = default;
};
// detail holds the reason of the phases failed and confirmation_required.
struct ExtensionInstallProgress {
  std::optional<std::string> operation_id;
  std::string extension_id;
  ExtensionInstallPhase phase = ExtensionInstallPhase::Validating;
  std::uint8_t progress_percent = 0;
  std::optional<std::string> detail;
  friend bool operator==(const ExtensionInstallProgress&, const ExtensionInstallProgress&) = default;
};
// token is the desktop's window-activation token, passed on unchanged.
struct RaiseLauncherWithToken {
  std::string token;
  friend bool operator==(const RaiseLauncherWithToken&, const RaiseLauncherWithToken&) = default;
};
}  // namespace notification

// Every variant of the notification payload, in declaration order.
#define KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS(UNIT, VALUE, FIELDS) \
  VALUE(StatusChanged, ::korvo::protocol::DaemonStatusSummary)        \
  FIELDS(ShowToast)                                                   \
  FIELDS(CancelToast)                                                 \
  FIELDS(PostNotification)                                            \
  FIELDS(CancelNotification)                                          \
  FIELDS(InteractionRequested)                                        \
  FIELDS(PermissionRequested)                                         \
  FIELDS(RoleRequested)                                               \
  FIELDS(RuntimeExited)                                               \
  FIELDS(RuntimeStopping)                                             \
  FIELDS(ForegroundPresentationChanged)                               \
  VALUE(LogEntry, ::korvo::protocol::LogRecord)                       \
  FIELDS(InstrumentationOutput)                                       \
  FIELDS(InstrumentationFinished)                                     \
  FIELDS(AppStoreInstallProgress)                                     \
  FIELDS(ExtensionInstallProgress)                                    \
  FIELDS(RaiseLauncherWithToken)                                      \
  UNIT(RaiseLauncher)

namespace notification {
KORVO_PAYLOAD_DECLARE_STRUCTS(KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS)
KORVO_PAYLOAD_CLASS(Payload, KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS);
}  // namespace notification

using AdminNotificationPayload = notification::Payload;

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

KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, ShowToast,
                              required("notification", &T::notification));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, CancelToast,
                              required("toast_id", &T::toast_id));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, PostNotification,
                              required("notification", &T::notification));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, CancelNotification,
                              required("package_name", &T::package_name),
                              required("notification_id", &T::notification_id));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, InteractionRequested,
                              required("request", &T::request));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, PermissionRequested,
                              required("pending_request_id", &T::pending_request_id),
                              required("package_name", &T::package_name),
                              required("permission_names", &T::permission_names));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, RoleRequested,
                              required("pending_request_id", &T::pending_request_id),
                              required("package_name", &T::package_name), required("role_name", &T::role_name),
                              required("target_package_name", &T::target_package_name));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, RuntimeExited,
                              required("package_name", &T::package_name),
                              required("display_session_id", &T::display_session_id));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, RuntimeStopping,
                              required("package_name", &T::package_name),
                              required("display_session_id", &T::display_session_id));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, ForegroundPresentationChanged,
                              required("package_name", &T::package_name),
                              required("display_session_id", &T::display_session_id));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, InstrumentationOutput,
                              required("line", &T::line));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, InstrumentationFinished,
                              required("result_code", &T::result_code));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, AppStoreInstallProgress,
                              required("store_id", &T::store_id), required("phase", &T::phase),
                              required("progress_percent", &T::progress_percent),
                              optional("detail", &T::detail, omit_when_absent));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, ExtensionInstallProgress,
                              optional("operation_id", &T::operation_id, omit_when_absent),
                              required("extension_id", &T::extension_id), required("phase", &T::phase),
                              required("progress_percent", &T::progress_percent),
                              optional("detail", &T::detail, omit_when_absent));
KORVO_DESCRIBE_STRUCT_VARIANT(AdminNotificationPayload, notification, RaiseLauncherWithToken,
                              required("token", &T::token));

template <>
struct Describe<AdminNotificationPayload> {
  static constexpr std::string_view name = "AdminNotificationPayload";
  static constexpr std::array variants = KORVO_PAYLOAD_NAMES(KORVO_ADMIN_NOTIFICATION_PAYLOAD_VARIANTS);
};

}  // namespace korvo::protocol

KORVO_PAYLOAD_STD_TRAITS(korvo::protocol::notification::Payload);

// The types whose readers and writers notifications.cpp compiles.
#define KORVO_PROTOCOL_NOTIFICATIONS_TYPES(X)                  \
  X(korvo::protocol::ToastNotification)                        \
  X(korvo::protocol::NotificationAlertSignals)                 \
  X(korvo::protocol::PersistentNotification)                   \
  X(korvo::protocol::notification::ShowToast)                  \
  X(korvo::protocol::notification::CancelToast)                \
  X(korvo::protocol::notification::PostNotification)           \
  X(korvo::protocol::notification::CancelNotification)         \
  X(korvo::protocol::notification::InteractionRequested)       \
  X(korvo::protocol::notification::PermissionRequested)        \
  X(korvo::protocol::notification::RoleRequested)              \
  X(korvo::protocol::notification::RuntimeExited)              \
  X(korvo::protocol::notification::RuntimeStopping)            \
  X(korvo::protocol::notification::ForegroundPresentationChanged) \
  X(korvo::protocol::notification::InstrumentationOutput)      \
  X(korvo::protocol::notification::InstrumentationFinished)    \
  X(korvo::protocol::notification::AppStoreInstallProgress)    \
  X(korvo::protocol::notification::ExtensionInstallProgress)   \
  X(korvo::protocol::notification::RaiseLauncherWithToken)     \
  X(korvo::protocol::AdminNotificationPayload)
KORVO_PROTOCOL_NOTIFICATIONS_TYPES(KORVO_JSON_EXTERN_TYPE)
