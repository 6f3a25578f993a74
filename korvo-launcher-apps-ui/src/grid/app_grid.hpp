#pragma once

// The app grid's tiles as the state gives them, without Qt: which installed apps get a tile, how
// a bundle's apps merge into one, the order, the run status, the search filter and the initial.
// Built in full on every publication, on whichever thread publishes.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/apps.hpp"

namespace korvo::launcher {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The tile colour of an app whose icon gives none.
inline constexpr Rgb default_accent{0x3E, 0xA6, 0xFF};

// What the file system tells of an icon file's content; absent when it tells nothing.
struct IconStamp {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  std::uint64_t size = 0;
  friend bool operator==(const IconStamp&, const IconStamp&) = default;
};

// The file's modification time and size, following links; none without a path, when the file
// cannot be read or when it is no regular file (a FIFO, a device, a directory).
std::optional<IconStamp> icon_file_stamp(const std::optional<std::string>& path);

// One tile. `initial` and `accent_colour` are filled when the entries are prepared for posting.
struct AppGridEntry {
  std::string package_name;  // launched by the tile: the app's, or the bundle's primary member's
  std::string display_name;
  std::string version_name;
  std::optional<std::string> icon_path;
  bool running = false;
  bool stopping = false;
  bool launching = false;  // marked launching and nothing of it runs yet
  bool no_abi = false;     // native code for none of the host's ABIs
  std::string initial;
  Rgb accent_colour;
  friend bool operator==(const AppGridEntry&, const AppGridEntry&) = default;
};

// The one package that never gets a tile.
bool is_hidden_grid_package(std::string_view package_name);

// The label as received when it holds anything but white space, else the package name.
std::string grid_display_name(const protocol::AppSummary& app);

// Visible apps without a bundle in the daemon's order, then one tile per bundle in the byte order
// of the bundle ids. An app runs when a running app names it (its launcher package when it has
// one, else its own package).
std::vector<AppGridEntry> build_app_grid_rows(const std::vector<protocol::AppSummary>& installed,
                                              const std::vector<protocol::RunningAppSummary>& running,
                                              const std::set<std::string>& stopping,
                                              const std::set<std::string>& launching);

// The entries whose lower-cased display name contains the trimmed, lower-cased filter; all of
// them for a blank filter. The order stays.
std::vector<AppGridEntry> filter_app_grid_rows(std::vector<AppGridEntry> entries, std::string_view filter);

// The first visible character of the name, a to z in upper case; "?" for a name without one.
std::string grid_initial(std::string_view display_name);

// The key an app runs under in the running list.
const std::string& running_key(const protocol::RunningAppSummary& app);

}  // namespace korvo::launcher
