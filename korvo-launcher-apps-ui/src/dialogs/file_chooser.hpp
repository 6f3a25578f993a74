#pragma once

// The open-file chooser: one local file, with the filters offered in their order. It answers
// later, on the UI thread, so the launcher's event loop never waits for the user. Tests put a
// chooser of their own in its place.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher_window.hpp"

namespace korvo::launcher {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// "Android packages (*.apk *.xapk)": how a filter is offered.
std::string file_filter_text(const FileFilter& filter);

// The chosen file, or nothing when the user cancelled.
using FileAnswer = std::function<void(std::optional<std::filesystem::path>)>;

// The folder a chooser opens in; none leaves it to the dialog.
using StartFolder = std::optional<std::filesystem::path>;

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Shows the chooser over the root's window; `answer` runs once, on the UI thread.
  virtual void choose(LauncherWindow& root, std::vector<FileFilter> filters, StartFolder start, FileAnswer answer) = 0;
};

// The chooser in use: the window's file dialog unless another was installed. UI thread.
FileChooser& file_chooser();
// Puts a chooser in place of the dialog; none brings the dialog back.
void install_file_chooser(std::unique_ptr<FileChooser> chooser);

// The install dialog's filters, in order: every package kind, then each kind alone.
const std::vector<FileFilter>& package_file_filters();
// Asks for one package file, starting in the user's home.
void pick_package_file(LauncherWindow& root, FileAnswer answer);

// The bundle chooser's one filter: "Korvo extension bundles", zip and esb.
const FileFilter& extension_bundle_filter();
// Asks for one extension bundle, with no start folder of its own.
void pick_extension_bundle_file(LauncherWindow& root, FileAnswer answer);

}  // namespace korvo::launcher
