#pragma once

#include <cstddef>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::runner {

// A desktop entry is a few kilobytes; this leaves room for one with every translation.
inline constexpr std::size_t kGeneratedLauncherMaxBytes = std::size_t{1} << 20;

// Removes the desktop launchers generated for the application from the host data home's
// `applications` directory: files named "<app id>.….desktop" whose text holds the line
// "X-Korvo-Flatpak-ID=<app id>". A file of that name larger than kGeneratedLauncherMaxBytes is
// none, left unread and in place with a warning naming it. Gives how many were removed; a
// missing directory is none.
Result<std::size_t> flatpak_remove_generated_launchers(std::string_view app_id, std::string_view host_data_home);

}  // namespace korvo::runner
