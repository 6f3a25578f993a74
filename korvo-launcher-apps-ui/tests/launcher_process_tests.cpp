#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "child.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"
#include "ui_platform.hpp"

namespace korvo::launcher {
namespace {

using testing::Child;
using testing::Env;
using testing::LauncherSession;
using korvo::testing::DaemonSocket;
namespace p = protocol;

constexpr const char* launcher = KORVO_LAUNCHER_BIN;
constexpr std::uint32_t window_background = 0x14161B;

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// The launcher's environment on the display, with no daemon behind its runtime folder.
Env without_daemon(const testing::PrivateDisplay& display, const korvo::testing::TempDir& scratch) {
  Env env = testing::launcher_base_env();
  env["DISPLAY"] = display.name();
  env["KORVO_LAUNCHER_RUNTIME_DIR"] = scratch / "nobody";
  return env;
}

TEST(LauncherProcess, NoDisplayIsAnOrdinaryError) {
  Child child(launcher, {}, testing::launcher_base_env());
  const int status = child.wait_exit();
  EXPECT_TRUE(exited_with(status, 1)) << "status " << status;
  const std::string reason = "no Wayland or X11 display answers: WAYLAND_DISPLAY is not set, DISPLAY is not set";
  EXPECT_EQ(child.output(), "korvo-launcher-apps-ui: Qt opengl renderer unavailable (" + reason +
                                ")\n"
                                "korvo-launcher-apps-ui: Qt software renderer unavailable (" +
                                reason +
                                ")\n"
                                "korvo-launcher-apps-ui: UI backend error: no Qt renderer available (" +
                                reason + ")\n");
}

TEST(LauncherProcess, UnknownArgumentEndsBeforeAnyRenderer) {
  Child child(launcher, {"--show-copy-bundle-path", "--show-copy-bundle-path=1"}, testing::launcher_base_env());
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  EXPECT_EQ(child.output(), "korvo-launcher-apps-ui: unknown argument: --show-copy-bundle-path=1\n");
}

// OpenGL through Mesa, and the software renderer when Qt's GL integration is off; under gamescope
// the window's close request still ends the launcher, though a hidden window does not.
TEST(LauncherProcess, OpensItsWindowUnderX11OnEitherRenderer) {
  if (!testing::software_opengl_override_built) GTEST_SKIP() << "built without KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE";
  struct Case {
    std::optional<std::string> gl_integration;
    std::optional<std::string> desktop;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, {"korvo-launcher-apps-ui: selected Qt opengl renderer"}},
      {"none",
       "KDE",
       {"korvo-launcher-apps-ui: Qt opengl renderer unavailable (no OpenGL context can be created)",
        "korvo-launcher-apps-ui: selected Qt software renderer"}},
      {std::nullopt, "gamescope", {"korvo-launcher-apps-ui: selected Qt opengl renderer"}},
  };
  for (const Case& c : cases) {
    LauncherSession session;
    ASSERT_TRUE(session.launch({}, {{"QT_XCB_GL_INTEGRATION", c.gl_integration}, {"XDG_CURRENT_DESKTOP", c.desktop}}))
        << session.output();
    for (const auto& line : c.lines) EXPECT_NE(session.output().find(line + "\n"), std::string::npos) << session.output();
    const auto window = session.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(session.display().x11().wm_class(*window),
              std::string("io.ostrane.korvo.launcher\0io.ostrane.korvo.launcher\0", 52));
    // The screen is 1280 × 800: the window takes 1184 × 704 of it from the top left, and beside the
    // rail its page area, clear of the focused tile's glow, shows the window's own colour. A frame
    // swapped on a busy machine can reach the screen a moment later.
    for (const auto& [x, y] : {std::pair{1183, 5}, std::pair{1150, 600}, std::pair{1183, 703}})
      EXPECT_TRUE(session.wait_for_pixel(x, y, window_background)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{1184, 5}, std::pair{5, 704}}) {
      std::optional<std::uint32_t> outside;
      testing::eventually([&] { return (outside = session.pixel(x, y)) != window_background; },
                          std::chrono::seconds(5));
      EXPECT_NE(outside, window_background) << x << "," << y;
    }

    // Closing the last window ends the launcher cleanly.
    session.display().x11().request_close(*window);
    EXPECT_TRUE(exited_with(session.launcher().wait_exit(), 0)) << session.output();
  }
}

// Xvfb's only OpenGL is Mesa's software rasteriser: no GPU, so the launcher draws with the software
// renderer through its presenter (whose X11 window the trace names). A software renderer asked of
// Qt Quick in the environment is the one the window uses, not OpenGL named in its place; a
// tests' build keeps OpenGL on request, which a build without the switch ignores.
TEST(LauncherProcess, DrawsInSoftwareWhereOpenGLIsDrawnInSoftware) {
  const std::string variable(testing::software_opengl_variable);
  struct Case {
    Env env;
    std::vector<std::string> lines;
    bool presenter;
  };
  const std::vector<Case> cases = {
      {{{variable, std::nullopt}}, testing::software_over_llvmpipe, true},
      {{{"QT_QUICK_BACKEND", "software"}},
       {R"(korvo-launcher-apps-ui: Qt opengl renderer unavailable \(QT_QUICK_BACKEND=software asks for the software renderer\))",
        "korvo-launcher-apps-ui: selected Qt software renderer"},
       true},
      testing::software_opengl_override_built ? Case{{}, {"korvo-launcher-apps-ui: selected Qt opengl renderer"}, false}
                                              : Case{{}, testing::software_over_llvmpipe, true},
  };
  for (const Case& c : cases) {
    LauncherSession session;
    Env env = c.env;
    env["KORVO_LOG"] = "trace";
    ASSERT_TRUE(session.launch({}, env)) << session.output();
    EXPECT_TRUE(testing::renderer_lines_match(session.output(), c.lines)) << session.output();
    EXPECT_EQ(session.output().find("rasterpane::backends::x11: new: window_handle=") != std::string::npos, c.presenter)
        << session.output();
    EXPECT_TRUE(session.wait_for_pixel(1150, 600, window_background));
  }
}

std::optional<std::string> file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Until the memo is a regular file that holds `text`, or is gone (nullopt): the launcher writes
// and forgets it beside its start.
bool memo_comes_to(const std::filesystem::path& memo, const std::optional<std::string>& text) {
  return testing::eventually([&] {
    const auto status = std::filesystem::symlink_status(memo);
    return text ? std::filesystem::is_regular_file(status) && file_text(memo) == text
                : !std::filesystem::exists(status);
  });
}

// The memo's text once it holds a rasteriser of that name (it is written beside the start).
std::optional<std::string> memo_naming(const std::filesystem::path& memo, const std::string& renderer) {
  std::optional<std::string> named;
  testing::eventually([&] {
    std::ifstream in(memo);
    std::string digest, name;
    if (std::getline(in, digest) && std::getline(in, name) && name.starts_with(renderer))
      named = digest + "\n" + name + "\n";
    return named.has_value();
  });
  return named;
}

const std::vector<std::string> softpipe_lines = {
    "korvo-launcher-apps-ui: Qt opengl renderer unavailable \\(OpenGL is drawn in software by softpipe\\)",
    "korvo-launcher-apps-ui: selected Qt software renderer"};
constexpr const char* memo_record = "korvo-launcher-apps-ui: korvo_launcher::renderer_memo: ";

// A user's start on the case's display with the cache folder under `home`, its renderer lines as
// given; the launcher never has Mesa's driver loaded for that choice (the probe's process takes it
// with it). `remembered`: the memo chose, and Mesa, asked again after the first frame, says the
// same. The session is handed back still running. The probe is given 30 s: past its 10 s a
// launcher asks Mesa itself, as it should, and a sanitizer build's probe on a machine running
// two test suites at once has been seen to need more.
std::unique_ptr<LauncherSession> user_start(const std::filesystem::path& home, const Env& extra,
                                            const std::vector<std::string>& lines, bool remembered) {
  auto session = std::make_unique<LauncherSession>();
  Env env = {{std::string(testing::software_opengl_variable), std::nullopt},
             {"XDG_CACHE_HOME", (home / "cache").string()},
             {"KORVO_LAUNCHER_RENDERER_PROBE_LIMIT_MS", "30000"},
             {"KORVO_LOG", "debug"}};
  for (const auto& [name, value] : extra) env[name] = value;
  EXPECT_TRUE(session->launch({}, env)) << session->output();
  EXPECT_TRUE(testing::renderer_lines_match(session->output(), lines)) << session->output();
  EXPECT_FALSE(testing::has_mesa_driver(session->launcher().pid())) << session->output();
  if (remembered) {
    EXPECT_TRUE(session->wait_for_line(std::string(memo_record) + "kept: Mesa names ")) << session->output();
  }
  return session;
}

// A software rasteriser found once is remembered for the set-up it was found on: the next start
// says the same without asking Mesa before its window, and asks it after the first frame; a
// set-up that differs (another Gallium driver named) asks again, and so does one the memo
// answered wrongly (a change the set-up's digest does not see), once. What stands in the memo's
// place that is not one digest with one software rasteriser (a GPU's name, another digest, text
// cut short, a terminal's escape in the name, no regular file) is asked past, without a wait,
// and replaced by what was found.
TEST(LauncherRenderer, RemembersASoftwareRasteriserForTheSetUpItWasFoundOn) {
  const korvo::testing::TempDir home;
  const std::filesystem::path memo = home.path / "cache/io.ostrane.korvo.launcher/software-opengl";
  const auto asked = [&](const Env& extra, const std::vector<std::string>& lines, const std::string& found) {
    const auto session = user_start(home.path, extra, lines, false);
    // Written while this start still runs: one ended before that may leave nothing.
    return memo_naming(memo, found);
  };

  const auto llvmpipe_memo = asked({}, testing::software_over_llvmpipe, "llvmpipe (");
  ASSERT_TRUE(llvmpipe_memo);
  struct stat st {};
  ASSERT_EQ(::stat(memo.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(memo.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  user_start(home.path, {}, testing::software_over_llvmpipe, true);

  EXPECT_TRUE(asked({{"GALLIUM_DRIVER", "softpipe"}}, softpipe_lines, "softpipe"));
  EXPECT_EQ(asked({}, testing::software_over_llvmpipe, "llvmpipe ("), llvmpipe_memo);

  // Remembered for this set-up, and no longer what Mesa gives: the start after it asks.
  const std::string digest = llvmpipe_memo->substr(0, llvmpipe_memo->find('\n'));
  korvo::testing::write_text(memo, digest + "\nsoftpipe\n");
  {
    const auto session = user_start(home.path, {}, softpipe_lines, false);
    EXPECT_TRUE(session->wait_for_line(std::string(memo_record) + "forgotten: Mesa names llvmpipe (")) << session->output();
    EXPECT_TRUE(memo_comes_to(memo, std::nullopt));
  }
  EXPECT_EQ(asked({}, testing::software_over_llvmpipe, "llvmpipe ("), llvmpipe_memo);

  for (const std::string& text : {digest + "\nAMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)\n",
                                  std::string(64, '0') + "\nllvmpipe (LLVM 15.0.6, 256 bits)\n",
                                  digest + "\nllvmpipe (LLVM 15.0.6, 256 bits)", digest + "\n\n",
                                  digest + "\nllvmpipe \x1b]0;title\x07(LLVM 15.0.6, 256 bits)\n", std::string()}) {
    std::filesystem::remove(memo);
    korvo::testing::write_text(memo, text);
    SCOPED_TRACE(text);
    const auto session = user_start(home.path, {}, testing::software_over_llvmpipe, false);
    EXPECT_TRUE(memo_comes_to(memo, llvmpipe_memo));
  }
  for (const auto& other : korvo::testing::kNotRegularFiles) {
    std::filesystem::remove(memo);
    ASSERT_TRUE(other.make(memo.string())) << other.kind;
    SCOPED_TRACE(other.kind);
    const auto session = user_start(home.path, {}, testing::software_over_llvmpipe, false);
    EXPECT_TRUE(memo_comes_to(memo, llvmpipe_memo));
  }
}

// The memo is the launcher's own file: a link at its name is replaced, never written through (the
// file it names stays as it was), and a folder of the memo's name that is a link, that another
// user owns or that others may write in is not used: what it holds is not read, and nothing is
// written into it.
TEST(LauncherRenderer, KeepsItsMemoInAFolderOfItsOwn) {
  const korvo::testing::TempDir home;
  const std::filesystem::path folder = home.path / "cache/io.ostrane.korvo.launcher";
  const std::filesystem::path memo = folder / "software-opengl";
  std::optional<std::string> found;
  {
    const auto session = user_start(home.path, {}, testing::software_over_llvmpipe, false);
    found = memo_naming(memo, "llvmpipe (");
  }
  ASSERT_TRUE(found);
  const std::string digest = found->substr(0, found->find('\n'));
  // What Mesa does not give here, so a start that reads it says so.
  const std::string softpipe_memo = digest + "\nsoftpipe\n";

  const std::filesystem::path victim = home.path / "notes.txt";
  korvo::testing::write_text(victim, "the user's own words\n");
  std::filesystem::remove(memo);
  std::filesystem::create_symlink(victim, memo);
  {
    const auto session = user_start(home.path, {}, testing::software_over_llvmpipe, false);
    EXPECT_TRUE(memo_comes_to(memo, found));
  }
  EXPECT_EQ(file_text(victim), "the user's own words\n");

  struct Case {
    std::string kind;
    std::function<void()> make;
  };
  const std::filesystem::path elsewhere = home.path / "elsewhere";
  std::vector<Case> cases = {
      {"a link to a folder of the user's",
       [&] {
         std::filesystem::create_directories(elsewhere);
         std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
         korvo::testing::write_text(elsewhere / "software-opengl", softpipe_memo);
         std::filesystem::create_directory_symlink(elsewhere, folder);
       }},
      {"a folder others may write in",
       [&] {
         korvo::testing::write_text(memo, softpipe_memo);
         std::filesystem::permissions(folder, std::filesystem::perms::all);
       }},
  };
  // Only the superuser gives a folder to another user.
  if (::geteuid() == 0)
    cases.push_back({"a folder another user owns", [&] {
                       korvo::testing::write_text(memo, softpipe_memo);
                       std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
                       ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(elsewhere);
    c.make();
    const std::filesystem::path held = std::filesystem::canonical(folder) / "software-opengl";
    {
      auto session = user_start(home.path, {}, testing::software_over_llvmpipe, false);
      const auto window = session->window();
      ASSERT_TRUE(window);
      // Its end waits for a write of the memo under way.
      session->display().x11().request_close(*window);
      EXPECT_TRUE(exited_with(session->launcher().wait_exit(), 0)) << session->output();
    }
    EXPECT_EQ(file_text(held), softpipe_memo);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(held.parent_path()), {}), 1);
  }
}

// A start that ends right after the renderer's choice (no daemon answers) leaves no temporary file
// of the memo behind, however its end and the memo's write fall: the end waits for the write.
TEST(LauncherRenderer, AStartThatEndsAtOnceLeavesNoTemporaryFile) {
  testing::PrivateDisplay display;
  ASSERT_TRUE(display.started());
  korvo::testing::TempDir scratch;
  Env env = without_daemon(display, scratch);
  env[std::string(testing::software_opengl_variable)] = std::nullopt;
  std::vector<std::string> left;
  // Starts one after another: a loaded machine is where the write was seen cut short, and side
  // by side they catch it less often. A sanitizer build's fifty outlast the case's bound there.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int starts = 20;
#else
  constexpr int starts = 50;
#endif
  for (int i = 0; i < starts; ++i) {
    // Nothing remembered, so that each start writes the memo.
    const std::filesystem::path cache = scratch.path / fmt::format("cache-{}", i);
    env["XDG_CACHE_HOME"] = cache.string();
    Child child(launcher, {}, env);
    ASSERT_TRUE(exited_with(child.wait_exit(), 1)) << child.output();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(cache / "io.ostrane.korvo.launcher", ignored))
      if (entry.path().filename() != "software-opengl") left.push_back(entry.path().string());
  }
  EXPECT_TRUE(left.empty()) << fmt::format("{}", fmt::join(left, ", "));
}

// The warning lines of a launcher's output, whole.
std::vector<std::string> warning_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.find("WARNING:") != std::string::npos) lines.push_back(line);
  return lines;
}

// A probe that gives no answer leaves the question to the launcher, which says why in one line
// and chooses as before: Mesa, asked in the launcher, names llvmpipe. One that answers says
// nothing. Under X11 (the GLX probe) and on the tests' compositor, which takes no buffer a GPU
// drew (the EGL probe); a tests' build starts the case's program in the probe's place.
TEST(LauncherRenderer, SaysInOneLineWhyItsProbeGaveNoAnswerAndAsksMesaItself) {
  if (!testing::software_opengl_override_built) GTEST_SKIP() << "built without KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE";
  korvo::testing::TempDir scratch;
  struct Case {
    std::string name;
    // The program started as the probe: a script of these lines, none (the launcher itself), or
    // a file that is not there.
    std::optional<std::string> script;
    // Why, after "the GLX renderer probe" or "the EGL renderer probe"; none: no warning.
    std::optional<std::string> why;
    std::optional<std::string> limit_ms;
  };
  const std::vector<Case> cases = {
      {"answers", std::nullopt, std::nullopt, std::nullopt},
      {"hangs", "exec sleep 60", " gave no answer in 200 ms and was killed", "200"},
      {"crashes", "ulimit -c 0\nkill -SEGV $$", " ended with signal: 11 (SIGSEGV)", std::nullopt},
      {"fails", "exit 3", " ended with exit status: 3", std::nullopt},
      {"cuts-short", "printf llvmpipe", "'s answer is cut short: 8 bytes without a line feed", std::nullopt},
      {"two-lines", "printf 'llvmpipe\\nsoftpipe\\n'", "'s answer is more than one line", std::nullopt},
      {"too-long", "printf '%2000s' llvmpipe", "'s answer is longer than 1024 bytes", std::nullopt},
      {"missing", "", " cannot be started: No such file or directory (os error 2)", std::nullopt},
  };
  const auto program = [&](const Case& c) {
    const std::filesystem::path path = scratch.path / (c.name + ".sh");
    if (!c.script->empty()) korvo::testing::write_script(path, "#!/bin/sh\n" + *c.script + "\n");
    return path.string();
  };

  testing::PrivateDisplay display;
  ASSERT_TRUE(display.started());
  std::filesystem::create_directories(scratch.path / "wayland");
  auto compositor = korvo::testing::TestCompositor::start(scratch / "wayland");
  ASSERT_TRUE(compositor) << compositor.error().text;
  struct Platform {
    std::string probe;
    Env env;
  };
  Env x11 = without_daemon(display, scratch);
  Env wayland = without_daemon(display, scratch);
  wayland["DISPLAY"] = std::nullopt;
  wayland["WAYLAND_DISPLAY"] = std::string(korvo::testing::TestCompositor::socket_name);
  wayland["XDG_RUNTIME_DIR"] = (*compositor)->runtime_dir();
  for (const auto& [probe, base] : {Platform{"GLX", x11}, Platform{"EGL", wayland}}) {
    // Side by side: each start is its own, nothing remembered (a remembered rasteriser asks no
    // probe before the first frame).
    std::vector<std::unique_ptr<Child>> starts;
    for (const Case& c : cases) {
      Env env = base;
      env[std::string(testing::software_opengl_variable)] = std::nullopt;
      env["XDG_CACHE_HOME"] = scratch / (probe + "-" + c.name);
      env["KORVO_LAUNCHER_RENDERER_PROBE"] = c.script ? std::optional(program(c)) : std::nullopt;
      env["KORVO_LAUNCHER_RENDERER_PROBE_LIMIT_MS"] = c.limit_ms;
      starts.push_back(std::make_unique<Child>(launcher, std::vector<std::string>{}, env));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      Child& child = *starts[i];
      SCOPED_TRACE(probe + " " + c.name);
      EXPECT_TRUE(exited_with(child.wait_exit(), 1)) << child.output();
      std::vector<std::string> expected;
      if (c.why)
        expected.push_back(fmt::format("korvo-launcher-apps-ui: WARNING: the {} renderer probe{}; Mesa is asked in "
                                       "the launcher",
                                       probe, *c.why));
      EXPECT_EQ(warning_lines(child.output()), expected) << child.output();
      EXPECT_TRUE(testing::renderer_lines_match(child.output(), testing::software_over_llvmpipe)) << child.output();
      EXPECT_TRUE(child.output().ends_with("korvo-launcher-apps-ui: No such file or directory (os error 2)\n"))
          << child.output();
    }
  }
}

// After the first frame of a start the memo answered, Mesa is asked again in a probe: one that
// gives no answer leaves the memo as it is, and says why.
TEST(LauncherRenderer, SaysWhyTheProbeAfterARememberedStartGaveNoAnswer) {
  if (!testing::software_opengl_override_built) GTEST_SKIP() << "built without KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE";
  const korvo::testing::TempDir home;
  const std::filesystem::path memo = home.path / "cache/io.ostrane.korvo.launcher/software-opengl";
  std::optional<std::string> found;
  {
    const auto session = user_start(home.path, {}, testing::software_over_llvmpipe, false);
    found = memo_naming(memo, "llvmpipe (");
  }
  ASSERT_TRUE(found);
  const std::string crashes = home / "crashes.sh";
  korvo::testing::write_script(crashes, "#!/bin/sh\nulimit -c 0\nkill -SEGV $$\n");
  const auto session =
      user_start(home.path, {{"KORVO_LAUNCHER_RENDERER_PROBE", crashes}}, testing::software_over_llvmpipe, false);
  const std::string renderer = found->substr(found->find('\n') + 1, found->size() - found->find('\n') - 2);
  EXPECT_TRUE(session->wait_for_line("korvo-launcher-apps-ui: WARNING: the GLX renderer probe ended with signal: 11 "
                                     "(SIGSEGV); the remembered " + renderer + " is not checked"))
      << session->output();
  EXPECT_EQ(std::ranges::count_if(warning_lines(session->output()),
                                  [](const std::string& line) { return line.find("renderer probe") != std::string::npos; }),
            1)
      << session->output();
  EXPECT_EQ(file_text(memo), found);
}

// Mesa's rasterisers by the names GL_RENDERER gives them, alone or under zink; a GPU's name, which
// may name LLVM too (radeonsi's does), is no software.
TEST(LauncherRenderer, TellsASoftwareRasteriserByItsName) {
  for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                               "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))"})
    EXPECT_TRUE(drawn_in_software(software)) << software;
  for (const char* gpu : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                          "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2",
                          "virgl (Mesa Intel(R) Xe Graphics (TGL GT2))", ""})
    EXPECT_FALSE(drawn_in_software(gpu)) << gpu;
}

// X11 has no Wayland activation: the set-up says so, a raise from the daemon only asks the window
// system to show the window (it stays), and drags are not taken.
TEST(LauncherProcess, HasNoActivatorOnX11AndARaiseKeepsTheWindow) {
  LauncherSession session;
  ASSERT_TRUE(session.launch()) << session.output();
  ASSERT_TRUE(session.wait_for_line(
      "korvo-launcher-apps-ui: launcher activation unavailable: window does not expose a Wayland display handle"))
      << session.output();
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  session.daemon().push(p::notification::RaiseLauncherWithToken{"token-3"});
  ASSERT_TRUE(session.wait_for_line("korvo-launcher-apps-ui: launcher raise skipped: no Wayland activator"))
      << session.output();
  EXPECT_TRUE(session.window());
  EXPECT_TRUE(session.wait_for_pixel(1150, 600, window_background));
}

// The software renderer's frames go through the launcher's presenter: on an X server without
// MIT-SHM they are whole images over the connection, after one warning.
TEST(LauncherProcess, SoftwareFramesReachAnXServerWithoutSharedMemory) {
  LauncherSession session(korvo::testing::demo_inventory(), {"-extension", "MIT-SHM"});
  ASSERT_TRUE(session.launch({}, {{"QT_XCB_GL_INTEGRATION", "none"}})) << session.output();
  EXPECT_NE(session.output().find("korvo-launcher-apps-ui: WARNING: rasterpane::backends::x11: SHM extension is not "
                                  "available. Performance may be poor.\n"),
            std::string::npos)
      << session.output();
  for (const auto& [x, y] : {std::pair{1183, 10}, std::pair{1150, 600}})
    EXPECT_TRUE(session.wait_for_pixel(x, y, window_background)) << x << "," << y;
}

// No daemon answers on the bootstrap socket: the system's words, exit 1, no window.
TEST(LauncherProcess, EndsWhenNoDaemonAnswers) {
  testing::PrivateDisplay display;
  ASSERT_TRUE(display.started());
  korvo::testing::TempDir scratch;
  Child child(launcher, {}, without_daemon(display, scratch));
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  const std::string renderer = testing::software_opengl_override_built ? "opengl" : "software";
  EXPECT_TRUE(child.output().ends_with("korvo-launcher-apps-ui: selected Qt " + renderer +
                                       " renderer\n"
                                       "korvo-launcher-apps-ui: No such file or directory (os error 2)\n"))
      << child.output();
}

// The stream breaks once (a reply where notifications belong) and the launcher subscribes
// again; a notification on the new stream is applied; when the daemon goes, the stream ends, the
// next subscription fails and the launcher closes by itself.
TEST(LauncherProcess, FollowsTheShellEventStreamUntilTheDaemonGoes) {
  LauncherSession session;
  const p::ProtocolMessage ack = p::message::AdminResponse{{1, p::response::Ack{}}};
  const p::ProtocolMessage stray = p::message::AdminResponse{{9, p::response::Pong{}}};
  session.daemon().script(DaemonSocket::Admin, "SubscribeShellEvents", korvo::testing::reply::Messages{{ack, stray}});
  ASSERT_TRUE(session.launch()) << session.output();
  ASSERT_TRUE(session.wait_for_line("korvo-launcher-ui: shell event stream ended: unexpected shell event message: "
                                    "AdminResponse(AdminResponse { request_id: 9, payload: Pong })"))
      << session.output();
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  session.daemon().push(p::notification::RaiseLauncherWithToken{"token-2"});
  ASSERT_TRUE(session.wait_for_line("launcher raise skipped: no Wayland activator")) << session.output();

  session.daemon().stop();
  ASSERT_TRUE(session.wait_for_line("korvo-launcher-ui: shell event stream ended: failed to fill whole buffer"))
      << session.output();
  ASSERT_TRUE(session.wait_for_line("korvo-launcher-apps-ui: backend gone; closing the launcher UI"))
      << session.output();
  EXPECT_TRUE(exited_with(session.launcher().wait_exit(), 0)) << session.output();
  EXPECT_EQ(session.request_count("SubscribeShellEvents"), 2u);
}

// The app lists at start-up and again on the 3-second refresh; the root's QML has no fault to
// report on standard error.
TEST(LauncherEndToEnd, RefreshesAtStartAndEveryThreeSecondsAndTheRootQmlIsClean) {
  LauncherSession session;
  ASSERT_TRUE(session.launch()) << session.output();
  for (const char* variant : {"ListInstalledApps", "ListRunningApps", "ListSessions"})
    EXPECT_TRUE(session.wait_for_request(variant)) << variant;
  EXPECT_TRUE(session.wait_for_request("ListInstalledApps", 2, std::chrono::seconds(8)));
  const auto window = session.window();
  ASSERT_TRUE(window);
  session.display().x11().request_close(*window);
  EXPECT_TRUE(exited_with(session.launcher().wait_exit(), 0));
  for (const char* fault : {"qrc:/", "ReferenceError", "TypeError", "Unable to assign", "is not a type"})
    EXPECT_EQ(session.output().find(fault), std::string::npos) << session.output();
}

// The daemon takes a request and never answers: the worker waits (no second one beside it), the
// window goes on painting what a covering window left behind.
TEST(LauncherEndToEnd, KeepsPaintingWhileTheDaemonHoldsARequest) {
  LauncherSession session;
  session.daemon().script(DaemonSocket::Admin, "ListInstalledApps", korvo::testing::reply::Silence{});
  ASSERT_TRUE(session.launch()) << session.output();
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps"));
  ASSERT_TRUE(session.window());
  ASSERT_TRUE(session.wait_for_pixel(640, 400, window_background));
  const std::uint32_t cover = session.display().x11().show_cover(600, 360, 80, 80, 0xFF0000);
  ASSERT_TRUE(session.wait_for_pixel(640, 400, 0xFF0000));
  session.display().x11().destroy(cover);
  EXPECT_TRUE(session.wait_for_pixel(640, 400, window_background));
  // The ticks go on beside the waiting worker, and add none: with the App Stores page open each
  // tick reloads the stores, while the apps' reload waits for the one the daemon holds.
  EXPECT_TRUE(session.click(100, 153));
  ASSERT_TRUE(session.wait_for_request("ListAppStores", 3, std::chrono::seconds(12)));
  EXPECT_EQ(session.request_count("ListInstalledApps"), 1u);
}

// What a machine without a GPU gets by default, the software renderer, answers the keys: the focus
// moves to the second tile and Return launches it; the screen shows the page.
TEST(LauncherEndToEnd, OnTheDefaultRendererTheKeysMoveTheFocusAndLaunch) {
  LauncherSession session;
  ASSERT_TRUE(session.launch({}, {{std::string(testing::software_opengl_variable), std::nullopt}})) << session.output();
  ASSERT_TRUE(testing::renderer_lines_match(session.output(), testing::software_over_llvmpipe)) << session.output();
  ASSERT_TRUE(session.wait_for_tile_focus());
  const std::string png = session.runtime_dir() + "/../screen.png";
  ASSERT_TRUE(session.screenshot(png));
  EXPECT_EQ(QImage(QString::fromStdString(png)).pixel(295, 600) & 0xFFFFFF, window_background);
  EXPECT_TRUE(session.key("Right"));
  EXPECT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("LaunchApp"));
  EXPECT_EQ(testing::admin_payloads<p::request::LaunchApp>(session.daemon()).back().package_name, "com.example.racer");
}

// The fixture's own hands: clicks and keys reach the case's display.
TEST(LauncherEndToEnd, TheFixtureDrivesItsOwnDisplay) {
  LauncherSession session;
  ASSERT_TRUE(session.launch()) << session.output();
  EXPECT_TRUE(session.click(200, 150));
  EXPECT_EQ(session.display().x11().pointer(), std::pair(200, 150));
  EXPECT_TRUE(session.key("Escape"));
  const std::string png = session.runtime_dir() + "/../screen.png";
  ASSERT_TRUE(session.screenshot(png));
  QImage shot(QString::fromStdString(png));
  EXPECT_EQ(shot.size(), QSize(1280, 800));
  // The page's corner, beyond the focused tile's glow.
  EXPECT_EQ(shot.pixel(295, 600) & 0xFFFFFF, window_background);
}

}  // namespace
}  // namespace korvo::launcher
