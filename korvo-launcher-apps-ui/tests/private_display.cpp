#include "private_display.hpp"

namespace korvo::launcher::testing {

PrivateDisplay::PrivateDisplay(const std::vector<std::string>& server_arguments) : server_(server_arguments) {
  if (!server_.display().empty()) x11_ = std::make_unique<X11>(server_.display());
}

// The connection goes before its server.
PrivateDisplay::~PrivateDisplay() { x11_.reset(); }

}  // namespace korvo::launcher::testing
