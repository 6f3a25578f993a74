#pragma once

#include "main/startup.hpp"

namespace korvo::runner {

// The Flatpak-mode steps of the start-up; each does nothing outside Flatpak mode.
StepResult step_flatpak_signals(Startup& s);
StepResult step_flatpak_adb_port(Startup& s);
StepResult step_flatpak_prerequisites(Startup& s);
// An instance of the same Flatpak already runs: the launch goes to it and the run ends.
StepResult step_existing_flatpak_instance(Startup& s);
StepResult step_flatpak_adb_port_file(Startup& s);
StepResult step_flatpak_supervise(Startup& s);

}  // namespace korvo::runner
