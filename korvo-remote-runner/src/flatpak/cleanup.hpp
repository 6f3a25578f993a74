#pragma once

#include <cstddef>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::runner {

// Removes the desktop launchers generated for the application from the host data home's
// `applications` directory: files named "<app id>.….desktop" whose text holds the line
// "X-Korvo-Flatpak-ID=<app id>". Gives how many were removed; a missing directory is none.
Result<std::size_t> flatpak_remove_generated_launchers(std::string_view app_id, std::string_view host_data_home);

}  // namespace korvo::runner
