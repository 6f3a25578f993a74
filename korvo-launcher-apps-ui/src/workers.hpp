#pragma once

#include <functional>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

// Starts one unnamed, detached thread that runs the body; nothing waits for it. The body
// reaches the UI only through ui_thread::post. A failure that escapes the body is reported as a
// fatal internal error and ends that thread alone. Fails with "failed to spawn thread: …" when
// the system refuses a thread.
Status start_worker(std::function<void()> body);

}  // namespace korvo::launcher

namespace korvo::launcher {

// A worker that a handler needs and the system refuses stops the launcher: the text is written
// and the process ends with status 1.
void require_worker(Status started);

}  // namespace korvo::launcher
