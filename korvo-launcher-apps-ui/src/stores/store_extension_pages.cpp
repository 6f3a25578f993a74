#include "store_extension_pages.hpp"

#include <QImage>
#include <QString>

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "admin_client.hpp"
#include "icon_store.hpp"
#include "app_workers.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"
#include "ui_thread.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace p = korvo::protocol;
using ExtensionPhase = p::ExtensionInstallPhase;
using StorePhase = p::AppStoreInstallPhase;

namespace {

std::string with_detail(std::string label, const std::optional<std::string>& detail) {
  if (detail && !trim_unicode_whitespace(*detail).empty()) label += fmt::format(" ({})", *detail);
  return label;
}

// Names compare by their lower-case forms, byte by byte as UTF-8.
std::string sort_key(const std::string& name) { return QString::fromStdString(name).toLower().toStdString(); }

template <class Row, class First>
void sort_rows(std::vector<Row>& rows, std::vector<std::string> keys, First first) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (first(rows[a]) != first(rows[b])) return first(rows[a]);
    return keys[a] < keys[b];
  });
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

ExtensionListRow extension_row(const ExtensionViewRow& item) {
  const auto text = [](const std::string& s) { return QString::fromStdString(s); };
  return {.display_name = text(item.display_name),
          .extension_id = text(item.id),
          .initial = text(item.initial),
          .status_text = text(item.progress_label),
          .action_id = text(item.action_id),
          .action_label = text(item.action_label),
          .status_detail = text(item.status_detail),
          .version = text(item.version),
          .installed = item.installed,
          .installing = item.in_progress,
          .live_enabled = item.live_enabled,
          .running = item.running};
}

// The store's icon file, when it loads, becomes the row's image as it is, unframed: through an
// icon store of its own, so a burst of progress does not decode the file again (and the UI
// thread, publishing, only takes what a worker decoded).
StoreListRow app_store_row(LauncherAppState& state, const StoreViewRow& item) {
  const auto text = [](const std::string& s) { return QString::fromStdString(s); };
  const UiImage icon(icon_for(state.store_icons, item.icon_path).image);
  return {.display_name = text(item.display_name),
          .store_id = text(item.id),
          .initial = text(item.initial),
          .status_text = text(item.progress_label),
          .short_description = text(item.short_description),
          .icon = icon,
          .has_icon = !icon.is_null(),
          .installed = item.installed,
          .installing = item.in_progress};
}

template <class View, class Row>
std::vector<Row> page_rows(const std::vector<View>& views, Row (*row)(const View&)) {
  std::vector<Row> rows;
  rows.reserve(views.size());
  for (const View& view : views) rows.push_back(row(view));
  return rows;
}

std::vector<StoreListRow> store_page_rows(LauncherAppState& state, const std::vector<StoreViewRow>& views) {
  std::vector<StoreListRow> rows;
  rows.reserve(views.size());
  for (const StoreViewRow& view : views) rows.push_back(app_store_row(state, view));
  return rows;
}

}  // namespace

std::string install_progress_label(ExtensionPhase phase, std::uint8_t percent, const std::optional<std::string>& detail) {
  switch (phase) {
    case ExtensionPhase::Validating: return with_detail("Validating bundle...", detail);
    case ExtensionPhase::InstallingArtifacts: return with_detail("Installing artifacts...", detail);
    case ExtensionPhase::InstallingApks: return with_detail(fmt::format("Installing APKs... {}%", percent), detail);
    case ExtensionPhase::RunningSetup: return with_detail("Running setup...", detail);
    case ExtensionPhase::Starting: return with_detail("Starting daemon...", detail);
    case ExtensionPhase::Failed: return with_detail("Install failed", detail);
    case ExtensionPhase::ConfirmationRequired: return with_detail("Needs confirmation", detail);
    case ExtensionPhase::Done:
    case ExtensionPhase::Unknown: break;
  }
  return with_detail("Installing...", detail);
}

std::string store_install_progress_label(StorePhase phase, std::uint8_t percent, const std::optional<std::string>& detail) {
  switch (phase) {
    case StorePhase::Resolving: return with_detail("Resolving latest version...", detail);
    case StorePhase::Downloading: return with_detail(fmt::format("Downloading... {}%", percent), detail);
    case StorePhase::Failed: return with_detail("Install failed", detail);
    case StorePhase::Installing:
    case StorePhase::Done:
    case StorePhase::Unknown: break;
  }
  return with_detail("Installing...", detail);
}

std::string display_initial(std::string_view name) {
  const QString trimmed = QString::fromStdString(std::string(trim_unicode_whitespace(name)));
  if (trimmed.isEmpty()) return "?";
  const qsizetype width = trimmed.front().isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
  return trimmed.first(width).toUpper().toStdString();
}

std::vector<ExtensionViewRow> extension_items(const std::vector<p::ExtensionEntry>& extensions,
                                           const std::map<std::string, InstallProgress>& progress) {
  std::vector<ExtensionViewRow> rows;
  std::vector<std::string> keys;
  for (const p::ExtensionEntry& e : extensions) {
    ExtensionViewRow row{.id = e.id,
                      .display_name = e.display_name,
                      .version = e.version,
                      .status_detail = e.status_detail.value_or(""),
                      .initial = display_initial(e.display_name),
                      .installed = e.installed,
                      .live_enabled = e.live_enabled,
                      .running = e.running};
    if (!e.actions.empty()) {
      row.action_id = e.actions.front().id;
      row.action_label = e.actions.front().label;
    }
    rows.push_back(std::move(row));
    keys.push_back(sort_key(e.display_name));
  }
  sort_rows(rows, std::move(keys), [](const ExtensionViewRow& row) { return row.running; });
  std::set<std::string> listed;
  for (ExtensionViewRow& row : rows) {
    listed.insert(row.id);
    if (auto found = progress.find(row.id); found != progress.end()) {
      row.progress_label = found->second.label;
      row.in_progress = found->second.in_progress;
    }
  }
  for (const auto& [key, entry] : progress) {
    if (listed.contains(key)) continue;
    rows.push_back({.id = key,
                    .display_name = key,
                    .progress_label = entry.label,
                    .initial = display_initial(key),
                    .live_enabled = true,
                    .in_progress = entry.in_progress});
  }
  return rows;
}

std::vector<StoreViewRow> app_store_items(const std::vector<p::AppStoreEntry>& stores,
                                          const std::map<std::string, InstallProgress>& progress) {
  std::vector<StoreViewRow> rows;
  std::vector<std::string> keys;
  for (const p::AppStoreEntry& s : stores) {
    StoreViewRow row{.id = s.id,
                     .display_name = s.display_name,
                     .short_description = s.short_description,
                     .initial = display_initial(s.display_name),
                     .icon_path = s.icon_path,
                     .installed = s.installed};
    if (auto found = progress.find(s.id); found != progress.end()) {
      row.progress_label = found->second.label;
      row.in_progress = found->second.in_progress;
    }
    rows.push_back(std::move(row));
    keys.push_back(sort_key(s.display_name));
  }
  sort_rows(rows, std::move(keys), [](const StoreViewRow& row) { return row.installed; });
  return rows;
}

void apply_extension_notification(LauncherAppState& state, const WeakWindow& weak,
                                  const p::notification::ExtensionInstallProgress& event) {
  const bool confirm = event.phase == ExtensionPhase::ConfirmationRequired;
  if (!confirm && event.phase != ExtensionPhase::Done && event.phase != ExtensionPhase::Failed) return;
  // Installs started here wait under their install name, which the notification names as its
  // extension id.
  std::optional<std::string> bundle;
  state.pending_extension_bundles.with([&](std::map<std::string, std::string>& pending) {
    if (auto found = pending.find(event.extension_id); found != pending.end()) {
      bundle = std::move(found->second);
      pending.erase(found);
    }
  });
  if (!confirm || !bundle) return;
  post_install_unsigned_confirmation(weak, QString::fromStdString(utf8_lossy(*bundle)),
                                     // The extension the user knows, not its operation's id.
                                     QString::fromStdString(event.extension_id),
                                     QString::fromStdString(event.detail.value_or("the bundle is not trusted")));
}

bool apply_extension_install_progress(LauncherAppState& state, const p::notification::ExtensionInstallProgress& event) {
  const bool done = event.phase == ExtensionPhase::Done;
  std::optional<InstallProgress> progress;
  if (!done) {
    const bool running = event.phase != ExtensionPhase::Failed && event.phase != ExtensionPhase::ConfirmationRequired &&
                         event.phase != ExtensionPhase::Unknown;
    progress = InstallProgress{install_progress_label(event.phase, event.progress_percent, event.detail), running};
  }
  // Kept under the extension, so its own row shows it (an install started here is registered
  // under its install name, which the daemon names as the extension's id).
  const std::string& key = event.extension_id;
  state.extension_progress.with([&](std::map<std::string, InstallProgress>& entries) {
    if (event.operation_id && *event.operation_id != key) entries.erase(*event.operation_id);
    if (progress)
      entries.insert_or_assign(key, std::move(*progress));
    else
      entries.erase(key);
  });
  return done;
}

bool apply_app_store_install_progress(LauncherAppState& state, const p::notification::AppStoreInstallProgress& event) {
  const bool done = event.phase == StorePhase::Done;
  std::optional<InstallProgress> progress;
  if (!done) {
    const bool running = event.phase != StorePhase::Failed && event.phase != StorePhase::Unknown;
    progress = InstallProgress{store_install_progress_label(event.phase, event.progress_percent, event.detail), running};
  }
  state.app_store_progress.with([&](std::map<std::string, InstallProgress>& entries) {
    if (progress)
      entries.insert_or_assign(event.store_id, std::move(*progress));
    else
      entries.erase(event.store_id);
  });
  return done;
}

void publish_extensions_page(LauncherAppState& state, const WeakWindow& weak) {
  auto extensions = state.extensions.get().value_or(std::vector<p::ExtensionEntry>{});
  auto progress = state.extension_progress.get().value_or(std::map<std::string, InstallProgress>{});
  post_to_window(weak, [rows = page_rows(extension_items(extensions, progress), extension_row)](
                           LauncherWindow& root) mutable { root.set_extension_rows(std::move(rows)); });
}

void publish_app_stores_page(LauncherAppState& state, const WeakWindow& weak) {
  auto stores = state.app_stores.get().value_or(std::vector<p::AppStoreEntry>{});
  auto progress = state.app_store_progress.get().value_or(std::map<std::string, InstallProgress>{});
  post_to_window(weak, [rows = store_page_rows(state, app_store_items(stores, progress))](
                           LauncherWindow& root) mutable { root.set_app_store_rows(std::move(rows)); });
}

namespace {

// Lists go to standard error only: a page that cannot reload keeps what it showed.
template <class Reply, class Entry>
void reload_list(const SharedState& state, p::AdminRequestPayload request, std::string_view what,
                 Guarded<std::vector<Entry>> LauncherAppState::*field, ReloadOrder LauncherAppState::*order) {
  const std::uint64_t ticket = ((*state).*order).ask();
  auto reply = admin_round_trip(state->admin_socket_path, std::move(request));
  if (!reply) {
    log::info("{} failed: {}", what, reply.error().text);
  } else if (auto* list = reply->template get_if<Reply>()) {
    ((*state).*order).land(ticket, [&] { ((*state).*field).set(std::move(list->value)); });
  } else {
    log::info("unexpected {} response: {}", what, p::text_form(*reply));
  }
}

}  // namespace

void worker_list_extensions(const SharedState& state, const WeakWindow& weak) {
  reload_list<p::response::Extensions>(state, p::request::ListExtensions{}, "ListExtensions",
                                       &LauncherAppState::extensions, &LauncherAppState::extensions_order);
  publish_extensions_page(*state, weak);
}

void worker_list_app_stores(const SharedState& state, const WeakWindow& weak) {
  reload_list<p::response::AppStores>(state, p::request::ListAppStores{}, "ListAppStores",
                                      &LauncherAppState::app_stores, &LauncherAppState::app_stores_order);
  publish_app_stores_page(*state, weak);
}

Status spawn_list_extensions_worker(const SharedState& state, const WeakWindow& weak) {
  return state->extensions_refresh.request([state, weak] { worker_list_extensions(state, weak); });
}

Status spawn_list_app_stores_worker(const SharedState& state, const WeakWindow& weak) {
  return state->app_stores_refresh.request([state, weak] { worker_list_app_stores(state, weak); });
}

std::string extension_install_name(const std::filesystem::path& bundle) {
  // Trailing separators are no part of the file name.
  std::string text = bundle.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::filesystem::path name = std::filesystem::path(text).filename();
  if (name.empty() || name == "." || name == ".." || name == "/") return "extension";
  std::string stem = name.stem().native();
  if (!utf8_valid(stem) || trim_unicode_whitespace(stem).empty()) return "extension";
  return stem;
}

namespace {

void set_progress(Guarded<std::map<std::string, InstallProgress>>& field, const std::string& key,
                  InstallProgress progress) {
  field.with([&](std::map<std::string, InstallProgress>& entries) { entries.insert_or_assign(key, std::move(progress)); });
}

// The name a listed store or extension goes by, for a failure's heading; its id when it is not
// listed or has no name.
template <class Entry>
std::string listed_name(Guarded<std::vector<Entry>>& list, const std::string& id) {
  std::string name = id;
  list.with([&](const std::vector<Entry>& entries) {
    const auto found = std::ranges::find(entries, id, &Entry::id);
    if (found != entries.end() && !trim_unicode_whitespace(found->display_name).empty()) name = found->display_name;
  });
  return name;
}

}  // namespace

void worker_install_extension(const std::filesystem::path& bundle, const std::string& install_name,
                              bool allow_unsigned, const SharedState& state, const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path,
                                p::request::InstallExtension{.bundle_path = utf8_lossy(bundle.native()),
                                                             .live_enabled = true,
                                                             .allow_unsigned = allow_unsigned});
  if (reply) return;
  state->pending_extension_bundles.with(
      [&](std::map<std::string, std::string>& pending) { pending.erase(install_name); });
  const std::string failed = fmt::format("Install failed: {}", reply.error().text);
  set_progress(state->extension_progress, install_name, {failed, false});
  publish_extensions_page(*state, weak);
  post_failure(weak, fmt::format("Couldn't install {}", install_name), failed);
}

Status spawn_install_extension_worker(const SharedState& state, const WeakWindow& weak, std::filesystem::path bundle,
                                      bool allow_unsigned) {
  std::string name = extension_install_name(bundle);
  state->pending_extension_bundles.with(
      [&](std::map<std::string, std::string>& pending) { pending.insert_or_assign(name, bundle.native()); });
  set_progress(state->extension_progress, name, {"Validating bundle...", true});
  publish_extensions_page(*state, weak);
  return start_worker([state, weak, bundle = std::move(bundle), name = std::move(name), allow_unsigned] {
    worker_install_extension(bundle, name, allow_unsigned, state, weak);
  });
}

void worker_uninstall_extension(const std::string& extension_id, const SharedState& state, const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path, p::request::UninstallExtension{extension_id});
  if (reply && reply->holds_alternative<p::response::Ack>()) {
    state->extension_progress.with(
        [&](std::map<std::string, InstallProgress>& entries) { entries.erase(extension_id); });
    show_status(state, weak, fmt::format("Uninstalled {}", extension_id));
    require_worker(spawn_list_extensions_worker(state, weak));
    return;
  }
  show_failure(state, weak, fmt::format("Couldn't uninstall {}", listed_name(state->extensions, extension_id)),
               reply ? fmt::format("Unexpected uninstall response: {}", p::text_form(*reply))
                     : fmt::format("Uninstall failed: {}", reply.error().text));
  publish_extensions_page(*state, weak);
}

Status spawn_uninstall_extension_worker(const SharedState& state, const WeakWindow& weak, std::string extension_id) {
  return start_worker(
      [state, weak, id = std::move(extension_id)] { worker_uninstall_extension(id, state, weak); });
}

void worker_launch_extension_action(const std::string& extension_id, const std::string& action_id,
                                    const SharedState& state, const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path, p::request::LaunchExtensionAction{extension_id, action_id});
  // The dialog's own heading is this failure's.
  constexpr std::string_view heading = "Couldn't start the extension";
  if (!reply) {
    show_failure(state, weak, heading, fmt::format("Extension action failed: {}", reply.error().text));
  } else if (const auto* launched = reply->get_if<p::response::LaunchResult>()) {
    show_status(state, weak, fmt::format("Launched extension action {} for {}", action_id, launched->value.package_name));
  } else {
    show_failure(state, weak, heading, fmt::format("Unexpected extension action response: {}", p::text_form(*reply)));
  }
  publish_extensions_page(*state, weak);
}

Status spawn_launch_extension_action_worker(const SharedState& state, const WeakWindow& weak,
                                            std::string extension_id, std::string action_id) {
  return start_worker([state, weak, id = std::move(extension_id), action = std::move(action_id)] {
    worker_launch_extension_action(id, action, state, weak);
  });
}

void worker_install_app_store(const std::string& store_id, const SharedState& state, const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path, p::request::InstallAppStore{store_id});
  if (reply) return;
  const std::string failed = fmt::format("Install failed: {}", reply.error().text);
  set_progress(state->app_store_progress, store_id, {failed, false});
  publish_app_stores_page(*state, weak);
  post_failure(weak, fmt::format("Couldn't install {}", listed_name(state->app_stores, store_id)), failed);
}

Status spawn_install_app_store_worker(const SharedState& state, const WeakWindow& weak, std::string store_id) {
  set_progress(state->app_store_progress, store_id, {"Resolving latest version...", true});
  publish_app_stores_page(*state, weak);
  return start_worker([state, weak, id = std::move(store_id)] { worker_install_app_store(id, state, weak); });
}

Status spawn_open_app_store_worker(const SharedState& state, const WeakWindow& weak, const std::string& store_id) {
  std::optional<std::string> package;
  state->app_stores.with([&](std::vector<p::AppStoreEntry>& stores) {
    const auto found = std::ranges::find_if(
        stores, [&](const p::AppStoreEntry& store) { return store.id == store_id && store.installed; });
    if (found != stores.end()) package = found->package_name;
  });
  if (!package) return {};
  return spawn_launch_store_app_worker(state, weak, std::move(*package), listed_name(state->app_stores, store_id));
}

void toggle_page(const SharedState& state, const WeakWindow& weak, LauncherPage page) {
  Guarded<bool>* flags[] = {&state->app_stores_page_open, &state->extensions_page_open, &state->settings_page_open};
  const std::size_t own = page == LauncherPage::app_stores ? 0 : page == LauncherPage::extensions ? 1 : 2;
  bool opened = false;
  flags[own]->with([&](bool& open) {
    open = !open;
    opened = open;
  });
  if (opened) {
    for (std::size_t i = 0; i < std::size(flags); ++i)
      if (i != own) flags[i]->set(false);
    if (page == LauncherPage::app_stores) require_worker(spawn_list_app_stores_worker(state, weak));
    if (page == LauncherPage::extensions) require_worker(spawn_list_extensions_worker(state, weak));
  }
  post_page_switch(weak, page, opened);
}

}  // namespace korvo::launcher
