#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <xcb/xcb.h>

namespace korvo::launcher {

// Learning that Mesa draws OpenGL in software means loading its driver (in a probe process of its
// own): tens of milliseconds on the way to the first frame. The answer is the same for as long as
// what Mesa decides by stays the same, so a software rasteriser's name is remembered under a
// digest of those inputs, and asked again before the window when one of them changes. What the
// digest does not see (a GL driver that arrives elsewhere: a Flatpak GL extension, a driver
// folder of its own, a GLX vendor file) is found by asking again after the first frame of a start
// the memo answered, which forgets the memo when Mesa's answer has changed.

// SHA-256 (hexadecimal) of what decides the renderer Mesa's GLX gives the launcher on this X
// server: the server (vendor, release, extensions) and whether it is reached over the network,
// the environment variables the GL libraries and their loader read, the system's library and DRI
// driver folders (any library installed, removed or upgraded changes them), the GPU device nodes
// and the processor's features (which the rasteriser's name gives). Nothing when a part of it
// cannot be read.
std::optional<std::string> glx_setup_digest(xcb_connection_t* connection);

// Whether the X server offers direct rendering through a GPU (DRI3 or DRI2): without it Mesa's
// GLX can give a software rasteriser or nothing, never a GPU's driver.
bool offers_direct_rendering(xcb_connection_t* connection);

// The memo lives in a folder of its own under the user's cache folder, used only when it is the
// user's own and no one else may write in it, and the memo is read and replaced in that folder
// without following a link at its name.

// The software rasteriser remembered for the digest, if any: the file holds one digest and one
// name, and anything else in its place (another digest, text that names no software rasteriser
// or holds a control character, a link, a FIFO or a device) is as if nothing were remembered.
std::optional<std::string> remembered_software_renderer(std::string_view digest);

// Remembers the rasteriser for the digest, replacing what was remembered before; a folder that
// takes no file leaves nothing remembered, and the launcher goes on.
void remember_software_renderer(std::string_view digest, std::string_view renderer);

// Forgets the rasteriser remembered for the digest, when the memo still holds that one.
void forget_software_renderer(std::string_view digest, std::string_view renderer);

// The process's end: from now on the memo is neither written nor removed, and a write under way
// is finished first, so that none leaves its temporary file behind.
void close_renderer_memo();

// Where the name is kept: under XDG_CACHE_HOME when it is an absolute path, else under
// $HOME/.cache; nothing without either.
std::optional<std::string> renderer_memo_path();

}  // namespace korvo::launcher
