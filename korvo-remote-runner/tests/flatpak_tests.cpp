// The Flatpak personality against a sandbox laid out in a temporary tree (a fake flatpak-spawn
// first on PATH records the host command lines), and the Flatpak-mode session's own operations.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <sstream>

#include "flatpak/cleanup.hpp"
#include "flatpak/host_command.hpp"
#include "flatpak/personality.hpp"
#include "flatpak/sandbox.hpp"
#include "flatpak/session.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/testing/case_time.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
using Argv = std::vector<std::string>;

// The expected strings below often spell this id out as org.example.App, so a new value here needs
// the same change in those literals.
const std::string kId = "org.example.App";
// A pinned commit is 64 hexadecimal digits: InstanceFromInfo has 63 digits refused, and also 63
// digits followed by a "g".
const std::string kCommit(64, 'a');

// Writes the two sections that the info reader needs. The app path is taken as given and not built
// from branch and commit, so a caller can make them disagree: branch "devel" with a path under
// stable/ must be refused as not the pinned deployment.
std::string info_text(std::string_view app_path, std::string_view instance_path, std::string_view branch = "stable",
                      std::string_view commit = kCommit) {
  return fmt::format("[Application]\nname={}\n\n[Instance]\napp-path={}\ninstance-path={}\nbranch={}\napp-commit={}\n",
                     kId, app_path, instance_path, branch, commit);
}

// A sandbox and the host directories it names, all inside one temporary tree.
struct Sandbox {
  // Members are initialised in the order of their declaration and each path below is built from an
  // earlier one, so dir and top have to stay first.
  TempDir dir;
  // The host path check compares a path with what readlink resolves it to. A temporary directory
  // reached through a symbolic link would fail that check, so the tree's root is resolved once
  // here.
  std::string top = fs::canonical(dir.path).string();
  // Id, architecture, branch and commit are all part of this path, as the info reader holds it
  // against the branch and commit fields; the commit must therefore be the one that info_text
  // writes.
  std::string app_path = fmt::format("{}/host/app/{}/x86_64/stable/{}/files", top, kId, kCommit);
  std::string instance_path = fmt::format("{}/home/u/.var/app/{}", top, kId);
  // The fake programs append their command lines to this file, whose name reaches them through
  // KORVO_FAKE_CALLS.
  std::string calls = top + "/calls";
  // These take the place of the fixed locations /app and /.flatpak-info when flatpak_main is
  // called in the test's own process; the bubblewrap tests mount the same tree at the real
  // locations.
  FlatpakSandboxPaths paths{top + "/app/share/korvo/flatpak-entry.toml", top + "/flatpak-info", top + "/app"};
  // This is the whole environment passed to the code under test, so nothing set in the developer's
  // shell gets in. The fakes' folder comes before /usr/bin, otherwise an installed flatpak-spawn
  // would be found first.
  ProcessEnv env{Vars{{"PATH", kFakes + ":/usr/bin:/bin"},
                      {"KORVO_FAKE_CALLS", calls},
                      {"FLATPAK_ID", kId},
                      {"XDG_RUNTIME_DIR", "/run/user/1000"}}};

  // Lays out a deployment that passes every check, so a test can spoil one part of it and know
  // that the error comes from that part.
  explicit Sandbox(std::string_view mode = "desktop") {
    fs::create_directories(app_path);
    fs::create_directories(instance_path);
    // The deployment check asks for these files to be there and is satisfied with one byte in
    // each. The first of them is replaced by the real program in run_under_bubblewrap.
    for (const char* file : {"bin/korvo-flatpak", "lib/korvo/launch.manifest", "lib/korvo/integrity.sha256"}) {
      write_text(top + "/app/" + file, "x");
    }
    write_text(paths.entry_file, fmt::format("schema_version = 1\napp_id = \"{}\"\nmode = \"{}\"\n", kId, mode));
    write_text(paths.info_file, info_text(app_path, instance_path));
  }
  // What reading the info file should yield, written out by hand so that the command line tests
  // don't depend on the parser. The data home follows from the instance path: /home/u/.var/app/ID
  // gives /home/u/.local/share.
  FlatpakInstance instance() const {
    return {kId, "stable", app_path, instance_path, "/run/user/1000/app/" + kId + "/korvo", top + "/home/u/.local/share"};
  }
  // The host commands, without the readlink checks.
  std::vector<Argv> host_calls() const {
    // The qualified name is needed because the member string calls hides the function of the same
    // name.
    auto all = korvo::runner::testing::calls(calls);
    // A check is recorded as flatpak-spawn --host readlink -e -- PATH, so its third word tells it
    // apart. The size test keeps shorter records from being read past their end.
    std::erase_if(all, [](const Argv& c) { return c.size() > 2 && c[2] == "readlink"; });
    return all;
  }
  // The start of each command line that runs the engine on the host. Tests compare it word for
  // word, so the order of the --env options counts as well as their values.
  Argv engine_prefix(const Argv& extra_env = {}) const {
    const std::string& i = instance_path;
    Argv argv = {"flatpak-spawn",
                 "--host",
                 "--watch-bus",
                 "--env=HOME=" + i,
                 "--env=XDG_DATA_HOME=" + i + "/data",
                 "--env=XDG_CONFIG_HOME=" + i + "/config",
                 "--env=XDG_CACHE_HOME=" + i + "/cache",
                 "--env=KORVO_FLATPAK_STATE_ROOT=" + i + "/data/korvo",
                 "--env=KORVO_FLATPAK_RUNTIME_ROOT=/run/user/1000/app/" + kId + "/korvo",
                 "--env=KORVO_FLATPAK_ID=" + kId,
                 "--env=KORVO_FLATPAK_BRANCH=stable",
                 "--env=KORVO_HOST_XDG_DATA_HOME=" + top + "/home/u/.local/share"};
    // Extra variables go after the fixed ones but before the program, since flatpak-spawn takes
    // options only ahead of the command it runs.
    argv.insert(argv.end(), extra_env.begin(), extra_env.end());
    // Both paths are under the host's app_path and not under /app, because the command runs
    // outside the sandbox, where /app isn't the deployment.
    argv.insert(argv.end(), {app_path + "/lib/korvo/bin/korvo-remote-runner", "--manifest",
                             app_path + "/lib/korvo/launch.manifest"});
    return argv;
  }
};

// Takes its first argument by value, so the prefix that a caller passes in stays as it was.
Argv plus(Argv a, const Argv& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FlatpakSandbox, AppIdRule) {
  // The length cases stand on either side of the limit: 250 letters and ".b.c" make 254 characters
  // and pass, 252 make 256 and fail. The others show that three elements are needed, that none may
  // be empty or start with a digit, and that a hyphen is refused even in a middle element.
  struct Case {
    std::string id;
    bool valid;
  } cases[] = {
      {"org.example.App", true}, {"org._x.A1", true},         {"org.example", false},
      {"org.exam-ple.App", false}, {"org..App", false},       {"org.1x.App", false},
      {"org.example.", false},   {std::string(250, 'a') + ".b.c", true},
      {std::string(252, 'a') + ".b.c", false},
  };
  for (const Case& c : cases) {
    auto checked = flatpak_validate_app_id(c.id);
    EXPECT_EQ(checked.has_value(), c.valid) << c.id;
  }
  EXPECT_EQ(flatpak_validate_app_id("org.exam-ple.App").error().text, "invalid Flatpak app id \"org.exam-ple.App\"");
}

TEST(FlatpakSandbox, InfoSyntax) {
  // One text covers several rules at once: CRLF line ends, a comment, blanks around key and value,
  // a value with its own equals sign, and sections that come twice.
  auto parsed = flatpak_parse_info(
      "# comment\r\n[Application]\n  name =  org.example.App  \nx=a=b\n[Instance]\nk=1\n[Application]\nx=c\n[Instance]\nk=2\n");
  ASSERT_TRUE(parsed) << parsed.error().text;
  EXPECT_EQ((*parsed)["Application"]["name"], "org.example.App");
  // The second [Application] adds to the first: x is overwritten by the later value while name,
  // given only in the first, is still there.
  EXPECT_EQ((*parsed)["Application"]["x"], "c");
  EXPECT_EQ((*parsed)["Instance"]["k"], "2");
  EXPECT_EQ(parsed->count("Instance"), 1u);

  struct Case {
    std::string text, error;
  } cases[] = {
      {"[Application]\n\n[Instance\n", "invalid flatpak info line 3"},
      {"# c\n[]\n", "empty section at line 2"},
      {"=\n[Application]\n", "key before section at line 1"},
      {"no equals\n[Application]\n", "invalid flatpak info line 1"},
  };
  for (const Case& c : cases) {
    auto bad = flatpak_parse_info(c.text);
    ASSERT_FALSE(bad) << c.text;
    EXPECT_EQ(bad.error().text, c.error);
  }
  // A header with spaces inside the brackets names another section.
  auto spaced = flatpak_read_instance_info("[Application]\nname=org.example.App\n[ Instance ]\nk=v\n", kId, "/run");
  EXPECT_EQ(spaced.error().text, "flatpak info has no [Instance] section");
}

TEST(FlatpakSandbox, InstanceFromInfo) {
  const std::string app = fmt::format("/var/lib/flatpak/app/{}/x86_64/stable/{}/files", kId, kCommit);
  // The runtime directory may be the user's own or already the app's, here with a trailing slash.
  // Both must give the same root, so app/ID is not added a second time.
  for (std::string_view runtime_dir : {"/run/user/1000", "/run/user/1000/app/org.example.App/"}) {
    // The "/./" at the end of the path has to be cleaned away, since the result is compared with
    // the plain path.
    auto instance = flatpak_read_instance_info(info_text(app + "/./", "/home/u/.var/app/" + kId), kId, runtime_dir);
    ASSERT_TRUE(instance) << instance.error().text;
    EXPECT_EQ(instance->app_path, app);
    // Found by taking .var/app/ID off the instance path, which leaves /home/u, and adding
    // .local/share.
    EXPECT_EQ(instance->host_data_home, "/home/u/.local/share");
    EXPECT_EQ(instance->runtime_root, "/run/user/1000/app/org.example.App/korvo");
    EXPECT_EQ(instance->branch, "stable");
  }
  // Capital hexadecimal digits are accepted in a commit, and devel is accepted as a branch when
  // the path names it as well.
  auto upper = flatpak_read_instance_info(info_text(fmt::format("/f/app/{}/x86_64/devel/{}/files", kId, std::string(64, 'F')),
                                                    "/h/.var/app/" + kId, "devel", std::string(64, 'F')),
                                          kId, "/run");
  EXPECT_TRUE(upper) << upper.error().text;

  const std::string inst = "/home/u/.var/app/" + kId;
  // Most rows start from good info and spoil one field. The first has no instance fields at all,
  // so its error also shows that the app id is compared before those are read. In the last, an
  // empty runtime directory leaves the relative path app/org.example.App/korvo, which is refused.
  struct Case {
    std::string text, runtime_dir, error;
  } cases[] = {
      {"[Application]\nname=org.other.App\n[Instance]\n", "/run",
       "flatpak metadata app id \"org.other.App\" does not match \"org.example.App\""},
      {"[Application]\nname=\n[Instance]\n", "/run", "flatpak info field name is missing"},
      {"[Instance]\n", "/run", "flatpak info has no [Application] section"},
      {info_text(app, inst, "beta"), "/run", "unsupported or unpinned Flatpak branch/commit: beta/" + kCommit},
      {info_text(app, inst, "stable", std::string(63, 'a')), "/run",
       "unsupported or unpinned Flatpak branch/commit: stable/" + std::string(63, 'a')},
      {info_text(app, inst, "stable", std::string(63, 'a') + "g"), "/run",
       "unsupported or unpinned Flatpak branch/commit: stable/" + std::string(63, 'a') + "g"},
      {info_text(app, inst, "devel"), "/run", fmt::format("app-path {} is not the pinned devel deployment for {}", app, kId)},
      {info_text("/a/../b", inst), "/run", "path must not traverse: /a/../b"},
      {info_text("rel/files", inst), "/run", "path must be absolute: rel/files"},
      {info_text(app, "/home/u/.var/app/org.other.App"), "/run",
       "instance-path /home/u/.var/app/org.other.App does not belong to org.example.App"},
      {info_text(app, inst), "", "path must be absolute: app/org.example.App/korvo"},
  };
  for (const Case& c : cases) {
    auto bad = flatpak_read_instance_info(c.text, kId, c.runtime_dir);
    // Ends the test here if the text was accepted, because the next line reads an error that such
    // a result doesn't have.
    ASSERT_FALSE(bad) << c.error;
    EXPECT_EQ(bad.error().text, c.error);
  }
}

TEST(FlatpakSandbox, HostPathsAndDeployment) {
  Sandbox box;
  FlatpakInstance instance = box.instance();
  EXPECT_TRUE(flatpak_check_host_path_canonical(instance, box.env));
  // The first recorded call is for the app path, so that one is checked ahead of the instance
  // path. The "--" keeps a path from being read as an option of readlink.
  EXPECT_EQ(korvo::runner::testing::calls(box.calls).front(), (Argv{"flatpak-spawn", "--host", "readlink", "-e", "--", box.app_path}));

  // The link leads to an existing directory, so readlink succeeds; the refusal comes from the
  // resolved path differing from the one that was asked about.
  fs::create_directory_symlink(box.app_path, box.top + "/link");
  FlatpakInstance linked = instance;
  linked.app_path = box.top + "/link";
  EXPECT_EQ(flatpak_check_host_path_canonical(linked, box.env).error().text,
            fmt::format("host path {}/link resolves to {}", box.top, box.app_path));
  // The app path still passes, so this reaches the check of the second path. Only the start of the
  // message is compared, as what follows it depends on how the lookup failed.
  fs::remove_all(box.instance_path);
  auto missing = flatpak_check_host_path_canonical(instance, box.env);
  EXPECT_TRUE(missing.error().text.starts_with(fmt::format("host path {} is missing or not canonical: ", box.instance_path)))
      << missing.error().text;

  // Unlike the paths above, this is the deployment as seen from inside the sandbox, and it is
  // checked for its files directly.
  EXPECT_TRUE(flatpak_check_deployment_complete(box.paths.app_dir));
  fs::remove(box.top + "/app/lib/korvo/launch.manifest");
  EXPECT_EQ(flatpak_check_deployment_complete(box.paths.app_dir).error().text,
            fmt::format("incomplete Flatpak deployment: missing {}/app/lib/korvo/launch.manifest", box.top));
}

TEST(FlatpakHostCommand, CommandLines) {
  Sandbox box;
  const FlatpakInstance instance = box.instance();
  // Holds just the two log settings, one of them empty. A variable that is set but empty is still
  // passed on, as "--env=KORVO_LOG_TOTAL_MIB=".
  ProcessEnv env(Vars{{"KORVO_LOG_TOTAL_MIB", ""}, {"KORVO_LOG_COMPLETED_SESSIONS", "4"}});
  const Argv log = {"--env=KORVO_LOG_TOTAL_MIB=", "--env=KORVO_LOG_COMPLETED_SESSIONS=4"};
  const Argv capsule = {"--env=KORVO_FLATPAK_CAPSULE=1"};
  // The words are turned into engine options: stop becomes --stop, and launch with a package
  // becomes --desktop --launch-package. "com.x y" must stay one argument, blank included. Capsule
  // mode adds its variable after the log settings and doesn't pass --desktop.
  struct Case {
    FlatpakMode mode;
    Argv words, expected;
  } cases[] = {
      {FlatpakMode::Desktop, {}, plus(box.engine_prefix(log), {"--desktop"})},
      {FlatpakMode::Desktop, {"stop"}, plus(box.engine_prefix(log), {"--stop"})},
      {FlatpakMode::Desktop, {"launch", "com.x y"}, plus(box.engine_prefix(log), {"--desktop", "--launch-package", "com.x y"})},
      {FlatpakMode::Capsule, {}, box.engine_prefix(plus(log, capsule))},
      {FlatpakMode::Capsule, {"stop"}, plus(box.engine_prefix(plus(log, capsule)), {"--stop"})},
  };
  for (const Case& c : cases) {
    auto argv = flatpak_launcher_command_line(c.mode, instance, c.words, env);
    ASSERT_TRUE(argv) << argv.error().text;
    EXPECT_EQ(*argv, c.expected);
  }
  // Each of these gets the usage text: an extra word after stop, launch with no package or with
  // two, launch in capsule mode, and a word in the wrong case.
  for (const auto& [mode, words] : std::vector<std::pair<FlatpakMode, Argv>>{{FlatpakMode::Desktop, {"stop", "now"}},
                                                                            {FlatpakMode::Desktop, {"launch"}},
                                                                            {FlatpakMode::Desktop, {"launch", "a", "b"}},
                                                                            {FlatpakMode::Capsule, {"launch", "a"}},
                                                                            {FlatpakMode::Desktop, {"Stop"}}}) {
    EXPECT_EQ(flatpak_launcher_command_line(mode, instance, words, env).error().text, kFlatpakLauncherUsage);
  }

  // The cleanup runs the engine from the host deployment with a subcommand, and needs none of the
  // --env options that a launch carries.
  const Argv cleanup = {"flatpak-spawn", "--host", "--watch-bus", box.app_path + "/lib/korvo/bin/korvo-remote-runner",
                        "flatpak-cleanup", "--flatpak-id", kId, "--host-data-home", box.top + "/home/u/.local/share"};
  const Argv uninstall = {"flatpak-spawn", "--host", "--watch-bus", "flatpak", "uninstall", "--user", "--noninteractive"};
  auto plain = flatpak_uninstall_command_lines(instance, {"uninstall"});
  ASSERT_TRUE(plain);
  // The order of the two command lines matters: the cleanup uses a program inside the deployment
  // that the second command removes.
  EXPECT_EQ(*plain, (std::vector<Argv>{cleanup, plus(uninstall, {"app/org.example.App/x86_64/stable"})}));
  auto deleting = flatpak_uninstall_command_lines(instance, {"uninstall", "--delete-data"});
  ASSERT_TRUE(deleting);
  // The option has to come before the ref, and only the second command changes; the cleanup is the
  // same with or without it.
  EXPECT_EQ((*deleting)[1], plus(uninstall, {"--delete-data", "app/org.example.App/x86_64/stable"}));
  for (const Argv& words : {Argv{"uninstall", "--force"}, Argv{"uninstall", "--delete-data", "x"}}) {
    EXPECT_EQ(flatpak_uninstall_command_lines(instance, words).error().text, kFlatpakUninstallUsage);
  }
}

// korvo-flatpak end to end in the tree: every check, then the one host command.
TEST(FlatpakPersonality, RunsTheHostCommand) {
  Sandbox box;
  // The box's environment has no log settings, so the expected command line is the bare prefix and
  // the translated words.
  auto status = flatpak_main({"launch", "com.example.game"}, box.env, box.paths);
  ASSERT_TRUE(status) << status.error().text;
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(box.host_calls(), (std::vector<Argv>{plus(box.engine_prefix(), {"--desktop", "--launch-package", "com.example.game"})}));

  // The host engine's failure comes back as its wait status.
  box.env.set("KORVO_FAKE_FLATPAK_SPAWN_STATUS", "3");
  // A host command that ran and failed is still a value and not an error, so ASSERT_TRUE holds
  // although the status isn't zero. Errors are kept for runs that were refused or couldn't be
  // carried out.
  auto failed = flatpak_main({"stop"}, box.env, box.paths);
  ASSERT_TRUE(failed);
  EXPECT_EQ(wait_status_text(*failed), "exit status: 3");
}

TEST(FlatpakPersonality, UninstallStopsWhenTheCleanupFails) {
  Sandbox box;
  box.env.set("KORVO_FAKE_FLATPAK_CLEANUP_STATUS", "1");
  auto status = flatpak_main({"uninstall"}, box.env, box.paths);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "host launcher cleanup exited exit status: 1");
  auto calls = box.host_calls();
  // One call means that flatpak uninstall was not started. Going on after a failed cleanup would
  // remove the program that knows how to take the launchers away.
  ASSERT_EQ(calls.size(), 1u);
  // Word 4 comes after flatpak-spawn, --host, --watch-bus and the engine's path.
  EXPECT_EQ(calls[0][4], "flatpak-cleanup");

  box.env.set("KORVO_FAKE_FLATPAK_CLEANUP_STATUS", "0");
  ASSERT_TRUE(flatpak_main({"uninstall", "--delete-data"}, box.env, box.paths));
  // The calls file keeps the failed attempt from above, so the last call is looked at and not the
  // number of calls.
  EXPECT_EQ(box.host_calls().back().back(), "app/org.example.App/x86_64/stable");
}

TEST(FlatpakPersonality, RefusesBeforeStartingAnything) {
  // Each change spoils one thing in a fresh box, and the exact message shows which check caught
  // it. Where two things are wrong at once, the message also fixes the order of the checks.
  struct Case {
    std::string name;
    std::function<void(Sandbox&)> change;
    Argv words;
    std::string error;  // "{}" stands for the tree's top
  } cases[] = {
      {"no entry file", [](Sandbox& b) { fs::remove(b.paths.entry_file); }, {},
       "read {}/app/share/korvo/flatpak-entry.toml: No such file or directory (os error 2)"},
      {"schema 2", [](Sandbox& b) { write_text(b.paths.entry_file, "schema_version = 2\napp_id = \"org.example.App\"\nmode = \"desktop\"\n"); },
       {}, "unsupported flatpak-entry schema 2; expected 1"},
      {"bad app id",
       [](Sandbox& b) {
         // FLATPAK_ID is taken away as well, yet the expected error is about the id: the packaged
         // id is validated before the environment is looked at.
         write_text(b.paths.entry_file, "schema_version = 1\napp_id = \"org.exam-ple.App\"\nmode = \"desktop\"\n");
         b.env.unset("FLATPAK_ID");
       },
       {}, "invalid Flatpak app id \"org.exam-ple.App\""},
      {"outside Flatpak", [](Sandbox& b) { b.env.unset("FLATPAK_ID"); }, {},
       "FLATPAK_ID is missing; korvo-flatpak must run inside Flatpak"},
      {"FLATPAK_ID not UTF-8", [](Sandbox& b) { b.env.set("FLATPAK_ID", "org.\xff.App"); }, {},
       "FLATPAK_ID is missing; korvo-flatpak must run inside Flatpak"},
      {"another app", [](Sandbox& b) { b.env.set("FLATPAK_ID", "org.other.App"); }, {},
       "FLATPAK_ID \"org.other.App\" does not match packaged app id \"org.example.App\""},
      {"no runtime dir", [](Sandbox& b) { b.env.unset("XDG_RUNTIME_DIR"); }, {}, "XDG_RUNTIME_DIR is missing"},
      {"empty runtime dir", [](Sandbox& b) { b.env.set("XDG_RUNTIME_DIR", ""); }, {},
       "path must be absolute: app/org.example.App/korvo"},
      {"unknown word", [](Sandbox&) {}, {"start"}, std::string(kFlatpakLauncherUsage)},
      {"capsule launch", [](Sandbox& b) { write_text(b.paths.entry_file, "schema_version = 1\napp_id = \"org.example.App\"\nmode = \"capsule\"\n"); },
       {"launch", "com.x"}, std::string(kFlatpakLauncherUsage)},
      {"uninstall word", [](Sandbox&) {}, {"uninstall", "now"}, std::string(kFlatpakUninstallUsage)},
  };
  for (const Case& c : cases) {
    // A new tree for each case, so neither the damage nor the recorded calls of one reach the
    // next.
    Sandbox box;
    c.change(box);
    auto status = flatpak_main(c.words, box.env, box.paths);
    ASSERT_FALSE(status) << c.name;
    std::string expected = c.error;
    // Replaces the first placeholder only, which is enough while no message names the tree twice.
    if (auto at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, box.top);
    EXPECT_EQ(status.error().text, expected) << c.name;
    // The readlink checks are filtered out of this list, so what is shown is that no engine or
    // uninstall command was started.
    EXPECT_TRUE(box.host_calls().empty()) << c.name;
  }
  // A missing mode, an unknown mode, a version given as a string and an unknown key are all parse
  // errors. A well-formed file with another version number has its own message, tested above as
  // "schema 2".
  for (std::string_view text : {"schema_version = 1\napp_id = \"org.example.App\"\n",
                                "schema_version = 1\napp_id = \"org.example.App\"\nmode = \"phone\"\n",
                                "schema_version = \"1\"\napp_id = \"org.example.App\"\nmode = \"desktop\"\n",
                                "schema_version = 1\napp_id = \"org.example.App\"\nmode = \"desktop\"\nextra = 1\n"}) {
    Sandbox box;
    write_text(box.paths.entry_file, text);
    auto status = flatpak_main({}, box.env, box.paths);
    ASSERT_FALSE(status) << text;
    // Only the part before the parser's own wording is compared, so a change in that wording
    // doesn't break the test.
    EXPECT_TRUE(status.error().text.starts_with(fmt::format("parse {}: ", box.paths.entry_file))) << status.error().text;
  }
}

// Also: a candidate larger than any desktop entry is left unread and in place, with a warning
// naming it, where it used to be read whole (a sparse file of gigabytes held that much memory).
TEST(FlatpakCleanup, RemovesOnlyMarkedLaunchers) {
  TempDir dir;
  const std::string apps = dir / "share/applications";
  // The newline belongs to the marker. The case that ends right after the id, with no newline, is
  // expected to stay.
  const std::string marker = "X-Korvo-Flatpak-ID=org.example.App\n";
  // Exactly as many bytes as the limit allows, filled up with '#'. This size is still read and
  // removed, and the "huge" case is the same text with one byte more, so the two pin the limit
  // from both sides.
  const std::string at_bound = marker + std::string(kGeneratedLauncherMaxBytes - marker.size(), '#');
  // A file goes only if name and content both fit. org.example.Apple starts with the same letters
  // but has no dot after the id, so the marker inside doesn't count; the .txt file fails by its
  // ending.
  struct File {
    std::string name, text;
    bool removed;
  } files[] = {
      {"org.example.App.game.desktop", "[Desktop Entry]\n" + marker + "Name=Game\n", true},
      {"org.example.App.desktop", marker, true},
      {"org.example.App.other.desktop", "[Desktop Entry]\nX-Korvo-Flatpak-ID=org.example.App", false},
      {"org.example.Apple.desktop", marker, false},
      {"org.other.App.desktop", marker, false},
      {"org.example.App.game.txt", marker, false},
      {"org.example.App.bin.desktop", std::string("\xff\xfe") + marker, false},
      {"org.example.App.full.desktop", at_bound, true},
      {"org.example.App.huge.desktop", at_bound + "#", false},
  };
  for (const File& f : files) write_text(apps + "/" + f.name, f.text);
  // A launcher that would match by name and content, one folder down: the cleanup must not go into
  // subfolders.
  write_text(apps + "/sub/org.example.App.deep.desktop", marker);

  // Sets the name that the warning starts with, which the captured text is compared with in full.
  log::set_program_name("korvo-remote-runner");
  ::testing::internal::CaptureStderr();
  auto removed = flatpak_remove_generated_launchers(kId, dir / "share");
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(removed) << removed.error().text;
  // The three are the game launcher, the one named after the bare id and the one exactly at the
  // size limit.
  EXPECT_EQ(*removed, 3u);
  for (const File& f : files) EXPECT_EQ(!fs::exists(apps + "/" + f.name), f.removed) << f.name;
  EXPECT_EQ(err, fmt::format("korvo-remote-runner: WARNING: {}/org.example.App.huge.desktop is larger than {} bytes; "
                             "not a generated launcher, left in place\n",
                             apps, kGeneratedLauncherMaxBytes));
  EXPECT_TRUE(fs::exists(apps + "/sub/org.example.App.deep.desktop"));

  // A data folder that doesn't exist means nothing to remove, not a failure. The 99 makes an error
  // show up, where a default of 0 would hide it.
  EXPECT_EQ(flatpak_remove_generated_launchers(kId, dir / "none").value_or(99), 0u);
  EXPECT_EQ(flatpak_remove_generated_launchers("org.exam-ple.App", dir / "share").error().text,
            "invalid Flatpak app id \"org.exam-ple.App\"");
}

TEST(FlatpakCleanup, TheProgramReportsTheCount) {
  TempDir dir;
  write_text(dir / "share/applications/org.example.App.a.desktop", "X-Korvo-Flatpak-ID=org.example.App\n");
  // Runs the built program with the same subcommand that the uninstall command line uses, so the
  // option names are tested on both sides.
  auto ran = run_process({.argv = {kRunner, "flatpak-cleanup", "--flatpak-id", kId, "--host-data-home", dir / "share"},
                          .environment = {"PATH=/usr/bin:/bin"},
                          .stderr_mode = StdioMode::Capture,
                          .time_limit = korvo::testing::wait_bound(kChildBound)});
  ASSERT_TRUE(ran);
  EXPECT_TRUE(ran->success());
  EXPECT_EQ(ran->err, "korvo-remote-runner: removed 1 generated Flatpak launchers\n");
}

// A listener of the test's own on 127.0.0.1.
UniqueFd listen_on(std::uint16_t port) {
  // The port stays taken for as long as the caller keeps the returned descriptor, so it has to be
  // held in a variable and not dropped.
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // An empty descriptor tells the caller that the port couldn't be had; the socket opened above is
  // closed on the way out.
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd.get(), 1) != 0) return {};
  return fd;
}

// The port is in the manifest twice, as a field and as a daemon argument, and the two have to be
// changed together.
manifest::LaunchManifest adb_manifest() {
  manifest::LaunchManifest m;
  m.adb_port = 5037;
  m.daemon_args = {"--adb-server-port", "5037", "--graphics-backend", "host"};
  return m;
}

TEST(FlatpakSession, AdbPortPerFlatpakId) {
  // The numbers are written out because the port must be the same on each start of an id. The test
  // also needs these ports free on the loopback address: 18322, 18323, 31999 and 16000.
  EXPECT_EQ(flatpak_adb_port_start(kId), 18322);
  EXPECT_EQ(flatpak_adb_port_start("org.example.C53333"), 18322);  // same start as kId
  EXPECT_EQ(flatpak_adb_port_start("org.example.W20039"), 31999);

  manifest::LaunchManifest m = adb_manifest();
  ASSERT_TRUE(runner_flatpak_adb_port(m, kId));
  // The choice must reach three places: the field, the value after --adb-server-port and a
  // variable in the manifest's environment. With one left out, the parts of the stack would use
  // different servers.
  EXPECT_EQ(m.adb_port, 18322);
  EXPECT_EQ(m.daemon_args[1], "18322");
  EXPECT_EQ(m.env, (manifest::EnvList{{"KORVO_ADB_SERVER_PORT", "18322"}}));

  // While the first instance holds its port, an id with the same start takes the next one.
  UniqueFd held = listen_on(18322);
  ASSERT_TRUE(held);
  manifest::LaunchManifest second = adb_manifest();
  ASSERT_TRUE(runner_flatpak_adb_port(second, "org.example.C53333"));
  // The search starts at 18322, finds it in use and goes one up.
  EXPECT_EQ(second.adb_port, 18323);

  // 31999 is the last port of the range. With it taken, the search goes on at the first, 16000,
  // and not at 32000.
  UniqueFd top = listen_on(31999);
  ASSERT_TRUE(top);
  manifest::LaunchManifest wrapped = adb_manifest();
  ASSERT_TRUE(runner_flatpak_adb_port(wrapped, "org.example.W20039"));
  EXPECT_EQ(wrapped.adb_port, 16000);

  manifest::LaunchManifest untouched = adb_manifest();
  // The option is matched as a whole word. This longer name isn't it, so the manifest keeps its
  // port although an id was given.
  untouched.daemon_args = {"--adb-server-portx", "1"};
  ASSERT_TRUE(runner_flatpak_adb_port(untouched, kId));
  // The assignment in the argument gives m a fresh manifest first. Without an id there is nothing
  // to choose, and the call succeeds with the manifest as it was.
  ASSERT_TRUE(runner_flatpak_adb_port(m = adb_manifest(), std::nullopt));
  EXPECT_EQ(untouched.adb_port, 5037);
  EXPECT_EQ(m.adb_port, 5037);
}

TEST(FlatpakSession, AdbPortFile) {
  TempDir dir;
  manifest::LaunchManifest m = adb_manifest();
  m.adb_port = 18322;
  // The port file is put in the folder of this socket, so the socket path decides where it
  // appears.
  m.control_socket_path = dir / "launcher-bootstrap.sock";
  const ProcessEnv flatpak(Vars{{"KORVO_FLATPAK_ID", kId}});
  // Outside Flatpak mode the call succeeds and writes nothing.
  ASSERT_TRUE(runner_write_flatpak_adb_port_file(m, ProcessEnv()));
  EXPECT_FALSE(fs::exists(dir / "adb-port"));
  ASSERT_TRUE(runner_write_flatpak_adb_port_file(m, flatpak));
  EXPECT_EQ(read_text(dir / "adb-port"), "18322\n");

  fs::remove(dir / "adb-port");
  // Without the --adb-server-port argument the daemon wasn't given a port, so no file is written,
  // even in Flatpak mode.
  m.daemon_args = {};
  ASSERT_TRUE(runner_write_flatpak_adb_port_file(m, flatpak));
  EXPECT_FALSE(fs::exists(dir / "adb-port"));
  m = adb_manifest();
  // A bare file name has no folder to put the port file in, and this is reported as an error
  // instead of writing into the current directory.
  m.control_socket_path = "launcher-bootstrap.sock";
  EXPECT_EQ(runner_write_flatpak_adb_port_file(m, flatpak).error().text, "Flatpak control socket has no runtime directory");
}

TEST(FlatpakSession, HostPrerequisites) {
  TempDir dir;
  // Probe programs that answer as the case says.
  auto host = [&](bool wl_copy, bool unshare, bool fusermount) {
    // The answers are part of the folder's name, for example bin-truetruefalse, so two cases with
    // different answers don't share scripts.
    std::string bin = dir / fmt::format("bin-{}{}{}", wl_copy, unshare, fusermount);
    for (auto [name, ok] : {std::pair{"wl-copy", wl_copy}, std::pair{"unshare", unshare}, std::pair{"fusermount3", fusermount}}) {
      write_script(bin + "/" + name, fmt::format("#!/bin/sh\nexit {}\n", ok ? 0 : 1));
    }
    return bin;
  };
  fs::create_directories(dir / "dri");
  // One existing folder serves as both devices, which is enough because the cases ask only whether
  // the paths are there.
  const HostDevicePaths present{dir / "dri", dir / "dri"};
  const HostDevicePaths absent{dir / "no-dri", dir / "no-fuse"};
  manifest::LaunchManifest m;
  m.graphics_backend = "host";
  manifest::LaunchManifest fuse = m;
  // The option that brings in the FUSE requirements. It is given twice, and each missing item must
  // still be listed once.
  fuse.daemon_args = {"--fuse-binary", "x", "--fuse-binary", "y"};
  // The expected text lists everything that is missing, in a fixed order, not just the first item.
  // The first case lacks fusermount3 and still passes, because its manifest has no --fuse-binary.
  struct Case {
    const manifest::LaunchManifest* manifest;
    bool wayland, wl_copy, unshare, fusermount;
    HostDevicePaths devices;
    std::string missing;  // empty: nothing missing
  } cases[] = {
      {&m, true, true, true, false, present, ""},
      {&m, true, true, true, true, absent, "/dev/dri"},
      {&m, false, false, false, true, present, "WAYLAND_DISPLAY, wl-copy, unprivileged user namespaces"},
      {&fuse, true, true, true, false, absent, "/dev/dri, /dev/fuse, fusermount3"},
      {&fuse, true, true, true, true, present, ""},
  };
  for (const Case& c : cases) {
    // PATH holds the case's scripts and nothing else, so tools installed on the machine can't
    // answer in their place.
    Vars vars{{"KORVO_FLATPAK_ID", kId}, {"PATH", host(c.wl_copy, c.unshare, c.fusermount)}};
    if (c.wayland) vars.emplace_back("WAYLAND_DISPLAY", "wayland-0");
    auto checked = runner_check_flatpak_host_prerequisites(*c.manifest, ProcessEnv(vars), c.devices);
    if (c.missing.empty()) {
      EXPECT_TRUE(checked) << checked.error().text;
    } else {
      ASSERT_FALSE(checked) << c.missing;
      EXPECT_EQ(checked.error().text, "Flatpak host prerequisites are missing: " + c.missing);
    }
  }
  // Outside Flatpak mode nothing is probed.
  EXPECT_TRUE(runner_check_flatpak_host_prerequisites(m, ProcessEnv(Vars{{"PATH", dir / "none"}}), absent));
}

TEST(FlatpakSession, LaunchTargetInAnExistingInstance) {
  manifest::CapsulePolicy capsule;
  capsule.primary_package = "com.example.game";
  capsule.entry_activity = ".Main";
  using Target = std::optional<FlatpakLaunchTarget>;
  // A package asked for by name wins over the capsule and comes without an activity, since the
  // capsule's entry activity belongs to its own package.
  EXPECT_EQ(runner_existing_instance_launch_target("com.x", capsule, true), (Target{{"com.x", std::nullopt}}));
  EXPECT_EQ(runner_existing_instance_launch_target(std::nullopt, capsule, false), (Target{{"com.example.game", ".Main"}}));
  // With the third argument true, the capsule's package is no longer used as the default, so there
  // is no target.
  EXPECT_EQ(runner_existing_instance_launch_target(std::nullopt, capsule, true), std::nullopt);
  EXPECT_EQ(runner_existing_instance_launch_target(std::nullopt, std::nullopt, false), std::nullopt);
}

TEST(FlatpakSession, Supervision) {
  Bundle b;
  const std::string registry = process_registry_path(b.manifest);
  FakeClock fake;
  WaitClock clock = fake.clock();
  std::atomic<bool> flag{false};
  int stops = 0;
  // Returns a failure with a text of its own, so that the test can tell this result from the
  // supervisor's other outcomes when it comes back.
  FlatpakStop stop = [&](const manifest::LaunchManifest&) -> Status {
    ++stops;
    return fail("stopped");
  };

  // No live process of the bundle: the stack ended by itself, nothing is stopped.
  ASSERT_TRUE(runner_supervise_flatpak_session(b.manifest, flag, clock, stop));
  EXPECT_EQ(stops, 0);

  // A live one: polled until the flag is raised, then the stop's result is the result.
  ChildProcess sleeper = start({stage_program(b.root, "/bin/sleep", "sleep"), "60"});
  // The child has only just been started, so recording it is tried again until it succeeds.
  // Without the record, the supervisor would find no live process and return at once.
  ASSERT_TRUE(eventually([&] { return record_process(registry, sleeper.pid(), b.root).has_value(); }));
  // A copy whose sleep calls the original and raises the flag at the third one. The supervisor
  // thus sees a stop request in the middle of its polling, without threads or real waiting.
  WaitClock raising = clock;
  raising.sleep = [&](std::chrono::milliseconds d) {
    clock.sleep(d);
    if (fake.sleeps == 3) flag = true;
  };
  auto stopped = runner_supervise_flatpak_session(b.manifest, flag, raising, stop);
  EXPECT_EQ(stopped.error().text, "stopped");
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(fake.sleeps, 3);

  // A registry that can't be read must not pass for an empty one, which would end the supervision
  // as if the stack had gone. The flag is lowered next, so the failure can't come from the stop
  // function.
  write_text(registry, "not json");
  flag = false;
  EXPECT_FALSE(runner_supervise_flatpak_session(b.manifest, flag, clock, stop));
}

// --desktop on a running instance whose launcher died but whose shell lives: only the launcher
// is started again.
TEST(FlatpakSession, DesktopComponentsOfARunningInstance) {
  Bundle b;
  b.env.set("KORVO_FLATPAK_ID", kId);
  std::string shell = stage_program(b.root, "/bin/sleep", "korvo-launcher-shell");
  // The launcher is a script, so its interpreter and the sleep that it runs are copied into the
  // bundle too; its processes then run programs from the bundle's own tree.
  std::string sh = stage_program(b.root, "/bin/sh", "sh");
  std::string sleeper = stage_program(b.root, "/bin/sleep", "sleep");
  b.manifest.shell_binary = shell;
  b.manifest.apps_ui_binary = b.root + "/bin/korvo-launcher-apps-ui";
  write_script(b.manifest.apps_ui_binary, fmt::format("#!{}\n'{}' 60\n", sh, sleeper));
  ChildProcess live_shell = start({shell, "60"});
  const std::string registry = process_registry_path(b.manifest);
  ASSERT_TRUE(eventually([&] { return record_process(registry, live_shell.pid(), b.root).has_value(); }));
  auto records = read_process_registry(registry);
  ASSERT_TRUE(records);
  // The pid is that of a running process, so a check by pid alone would take the launcher for
  // alive and start nothing.
  records->push_back({std::int32_t(live_shell.pid()), 1, b.manifest.apps_ui_binary});  // gone: another start time
  ASSERT_TRUE(write_process_registry(registry, *records));

  WaitClock clock = WaitClock::system();
  ASSERT_TRUE(runner_flatpak_ensure_desktop_ui(b.manifest, {b.env, clock}));
  auto started = calls(b.calls_file);
  // One start and no more: a second call here would mean that the living shell was started again.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0][3], b.manifest.session_dir + "/launcher-apps-ui.log");
}

// A copy of the built runner named korvo-flatpak run with `words` in a bubblewrap sandbox whose
// /app and /.flatpak-info are the box's; nothing when bubblewrap cannot make its namespaces here.
std::optional<Result<CapturedOutput>> run_under_bubblewrap(const Sandbox& box, const Argv& words) {
  // A trial run with few demands. Many machines and containers don't allow the namespaces, and the
  // callers then skip instead of failing.
  auto usable = run_process({.argv = {"bwrap", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "true"},
                             .environment = {"PATH=/usr/bin:/bin"},
                             .stdin_mode = StdioMode::Null,
                             .stdout_mode = StdioMode::Capture,
                             .stderr_mode = StdioMode::Capture,
                             .time_limit = korvo::testing::wait_bound(kChildBound)});
  if (!usable || !usable->success()) return std::nullopt;
  // Takes the place of the one-byte file that the box put there. It has to be a real copy, as only
  // the tree and a few system folders can be seen inside the sandbox.
  fs::copy_file(kRunner, box.top + "/app/bin/korvo-flatpak", fs::copy_options::overwrite_existing);
  Argv argv = {"bwrap", "--ro-bind", "/usr", "/usr", "--ro-bind", "/etc", "/etc"};
  // Where /bin, /lib and the like are links into /usr, they are made again as links, since the
  // sandbox's root starts out empty and programs need them to find their loader and shell.
  for (const char* dir : {"bin", "sbin", "lib", "lib64"}) {
    if (fs::is_symlink(fmt::format("/{}", dir))) {
      argv.insert(argv.end(), {"--symlink", fs::read_symlink(fmt::format("/{}", dir)).string(), fmt::format("/{}", dir)});
    }
  }
  // bwrap carries these out in order. The tree is mounted after the empty /tmp because it may lie
  // under /tmp and would otherwise be hidden. It is writable so that the fake can record its
  // calls, while /app is a read-only view of a part of it.
  argv.insert(argv.end(), {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp", "--bind", box.top, box.top, "--ro-bind",
                           kFakes, kFakes, "--ro-bind", box.top + "/app", "/app", "--ro-bind", box.paths.info_file,
                           "/.flatpak-info", "/app/bin/korvo-flatpak"});
  argv.insert(argv.end(), words.begin(), words.end());
  return run_process({.argv = argv,
                      .environment = {"PATH=" + kFakes + ":/usr/bin:/bin", "KORVO_FAKE_CALLS=" + box.calls,
                                      "FLATPAK_ID=" + kId, "XDG_RUNTIME_DIR=/run/user/1000"},
                      .stdin_mode = StdioMode::Null,
                      .stdout_mode = StdioMode::Capture,
                      .stderr_mode = StdioMode::Capture,
                      .time_limit = korvo::testing::wait_bound(kChildBound)});
}

// Every check passes on the real fixed paths and the host command is reached.
TEST(FlatpakPersonality, UnderBubblewrapReachesTheHostCommand) {
  Sandbox box;
  // The result has two layers: an empty optional means that there is no sandbox to test in, and an
  // error inside means that the run itself failed.
  auto ran = run_under_bubblewrap(box, {"stop"});
  if (!ran) GTEST_SKIP() << "bwrap cannot create namespaces here";
  ASSERT_TRUE(*ran) << ran->error().text;
  EXPECT_TRUE((*ran)->success()) << (*ran)->err;
  EXPECT_EQ(box.host_calls(), (std::vector<Argv>{plus(box.engine_prefix(), {"--stop"})}));
}

// The deployment's entry file with a FIFO, a device or a socket in its place is refused with its
// read's error, and nothing is started; a FIFO there held korvo-flatpak for good.
TEST(FlatpakPersonality, UnderBubblewrapAnEntryFileThatIsNoRegularFileIsRefused) {
  for (const auto& other : korvo::testing::kNotRegularFiles) {
    if (other.endless) continue;  // read whole: /dev/zero would fill the memory before the bound
    SCOPED_TRACE(other.kind);
    Sandbox box;
    // The regular file has to go first, so that the other kind can be made under the same name.
    fs::remove(box.paths.entry_file);
    ASSERT_TRUE(other.make(box.paths.entry_file));
    auto ran = run_under_bubblewrap(box, {"stop"});
    if (!ran) GTEST_SKIP() << "bwrap cannot create namespaces here";
    ASSERT_TRUE(*ran) << ran->error().text;
    EXPECT_EQ(wait_status_text((*ran)->wait_status), "exit status: 1");
    const std::string entry = "/app/share/korvo/flatpak-entry.toml";
    // The path is the one seen inside the sandbox. The message starts with korvo-remote-runner
    // although the copy is called korvo-flatpak.
    EXPECT_EQ((*ran)->err, fmt::format("korvo-remote-runner: read {}: {} is not a regular file\n", entry, entry));
    EXPECT_TRUE(box.host_calls().empty());
  }
}

// The built runner in Flatpak mode on a host that has what it needs (a probe the test put in
// the bundle's `probes` folder first answers as it does), standard error into the file `err_name`.
struct FlatpakRunner {
  // A reference, so the bundle must outlive this object.
  const RunnerBundle& b;
  std::string err;
  // Kept so that a later --stop or second start can run with the same id and PATH and so meet the
  // same instance.
  Vars vars;
  ChildProcess child;

  FlatpakRunner(const RunnerBundle& bundle, ArgList args, std::string_view err_name = "stderr")
      : b(bundle), err(b.dir / err_name) {
    // Rewritten only once, so that a second runner never meets the file half written.
    std::string text = read_text(b.manifest);
    // With the host backend, /dev/dri is one of the prerequisites, as the HostPrerequisites cases
    // show, and a test machine may not have it.
    const std::string host = "graphics_backend = \"host\"";
    if (auto at = text.find(host); at != std::string::npos) {
      text.replace(at, host.size(), "graphics_backend = \"guest\"");
      write_text(b.manifest, text);
    }
    std::string probes = b.dir / "probes";
    for (const char* name : {"wl-copy", "unshare"}) {
      if (!fs::exists(probes + "/" + name)) write_script(probes + "/" + name, "#!/bin/sh\nexit 0\n");
    }
    // The probes' folder comes first, so its scripts are found before a fake or an installed
    // program of the same name.
    vars = {{"PATH", probes + ":" + kFakes + ":/usr/bin:/bin"}, {"KORVO_FLATPAK_ID", kId}, {"WAYLAND_DISPLAY", "wayland-test"}};
    std::vector<std::string> environment = {"HOME=" + b.dir.str(), "KORVO_FAKE_CALLS=" + b.calls,
                                            "KORVO_RUNNER_NO_SYSTEMD_ESCAPE=1", "KORVO_TEST_STDERR=" + err};
    for (const auto& [k, v] : vars) environment.push_back(k + "=" + v);
    // The shell only sets up the redirection and then becomes the runner through exec, so the pid
    // stays the same and a signal sent to child.pid() reaches the runner. The word after the
    // script is its $0, here the program to run, and the rest are its arguments.
    Argv argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$KORVO_TEST_STDERR\"", kRunner, "--manifest", b.manifest};
    argv.insert(argv.end(), args.begin(), args.end());
    auto started = spawn_process(
        {.argv = std::move(argv),
         .environment = environment,
         .stdin_mode = StdioMode::Null,
         .time_limit = korvo::testing::wait_bound(kChildBound)});
    // A constructor can't return an error, so a failed start is thrown and fails the test.
    if (!started) throw std::runtime_error(started.error().text);
    child = std::move(*started);
  }
  std::string stderr_text() const { return read_text(err); }
};

// In Flatpak mode a termination signal also ends a wait for a child program, where the runner
// used to stay behind the child until SIGKILL; the supervisor then stops the stack and its result
// is the run's, as for a signal while it supervises.
TEST(FlatpakSession, SigtermWhileWaitingForAChildStopsItAndTheStack) {
  RunnerBundle b;
  b.stage_component("korvo-launcher-shell");
  b.stage_component("korvo-launcher-apps-ui");
  // Each call is recorded first. For launch the script then becomes a sleep of 60 seconds, which
  // keeps the runner waiting on a child; the other commands, shutdown among them, return at once.
  write_script(b.root + "/bin/korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n"
                                      "[ \"$1\" != launch ] || exec sleep 60\n");
  FlatpakRunner runner(b, {"--desktop", "--launch-package", "com.example.game"});
  auto launching = [&] {
    auto all = calls(b.calls);
    return std::find(all.begin(), all.end(), Argv{"korvo", "launch", "com.example.game"}) != all.end();
  };
  ASSERT_TRUE(eventually(launching)) << runner.stderr_text();
  // Read before the signal, because these records are needed afterwards to show that each process
  // has ended.
  auto records = read_process_registry(b.root + "/run/runner-processes.json");
  ASSERT_TRUE(records && records->size() == 3) << runner.stderr_text();  // the daemon and both launchers

  ASSERT_EQ(::kill(runner.child.pid(), SIGTERM), 0);
  auto status = runner.child.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(wait_status_text(*status), "exit status: 0") << runner.stderr_text();
  // That message belongs to a start that was cut short. Here the stack was already up, so the run
  // ends as a normal stop.
  EXPECT_EQ(runner.stderr_text().find("termination requested"), std::string::npos) << runner.stderr_text();
  for (const ProcessRecord& r : *records) EXPECT_FALSE(process_record_is_live(r)) << r.executable;
  auto all = calls(b.calls);
  EXPECT_NE(std::find(all.begin(), all.end(), Argv{"korvo", "shutdown"}), all.end());
}

// Whether `signal` still waits to be taken by the process (its thread-directed or shared pending
// set, in /proc/<pid>/status).
bool signal_pending(pid_t pid, int signal) {
  std::istringstream status(read_text(fmt::format("/proc/{}/status", pid)));
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    // The mask is hexadecimal, and signal n is bit n-1: SIGTERM is 15, so bit 14, or 0x4000. The
    // first seven characters are the field's name, and stoull skips the tab after them.
    if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) return true;
  }
  return false;
}

// SIGTERM taken while the backend starts (the daemon's program holds until the runner has taken
// it, then becomes the daemon): in either mode the start ends before its next step and stops the
// daemon it has just started. In Flatpak mode the runner used to end there before its guard was
// armed, and outside it without its daemon recorded, leaving the daemon running with nothing to
// stop it.
TEST(FlatpakSession, SigtermWhileTheBackendStartsStopsItsDaemonInEitherMode) {
  for (bool flatpak : {true, false}) {
    SCOPED_TRACE(flatpak ? "Flatpak mode" : "outside Flatpak mode");
    RunnerBundle b(R"(, "--socket-delay-ms", "0")");
    const std::string started = b.dir / "daemon-started", go = b.dir / "go";
    // The bundle's daemon moves to another name, and the script written next takes its place and
    // later becomes it.
    fs::rename(b.root + "/bin/korvo-launcher-daemon", b.root + "/bin/korvo-fake-daemon");
    // Writes its pid and then waits for the go file, at most 3000 rounds of 0.01 s or about 30 s,
    // so a failed test doesn't leave it looping. The exec keeps the pid, so the daemon is the same
    // process that the runner started.
    write_script(b.root + "/bin/korvo-launcher-daemon",
                 fmt::format("#!/bin/sh\necho $$ >'{0}'\ni=0\nwhile [ ! -e '{1}' ] && [ $i -lt 3000 ]; do sleep 0.01; "
                             "i=$((i+1)); done\nexec '{2}/bin/korvo-fake-daemon' \"$@\"\n",
                             started, go, b.root));
    std::optional<FlatpakRunner> in_flatpak;
    ChildProcess plain;
    // The same path that FlatpakRunner uses by default, so the checks below read the right file in
    // both modes.
    const std::string err = b.dir / "stderr";
    if (flatpak) {
      in_flatpak.emplace(b, Argv{"--no-app"});
    } else {
      auto runner = b.start_runner({"--manifest", b.manifest, "--no-app"}, err);
      ASSERT_TRUE(runner) << runner.error().text;
      plain = std::move(*runner);
    }
    ChildProcess& runner = flatpak ? in_flatpak->child : plain;
    // Waits for a whole pid in the file and not just for the file, which exists before the number
    // is written.
    ASSERT_TRUE(eventually([&] { return manifest::parse_pid_text(read_text(started)).has_value(); })) << read_text(err);
    ASSERT_EQ(::kill(runner.pid(), SIGTERM), 0);
    // The daemon is let go only once the signal has left the pending set. Otherwise the start
    // could move on before the runner had noticed the request.
    ASSERT_TRUE(eventually([&] { return !signal_pending(runner.pid(), SIGTERM); }));
    write_text(go, "");
    auto status = runner.wait();
    ASSERT_TRUE(status) << status.error().text;
    if (flatpak) {
      // In Flatpak mode the runner ends by itself with an error that names the step it didn't
      // take. Outside it, the runner cleans up and still dies of the signal, so its parent sees
      // SIGTERM.
      EXPECT_EQ(wait_status_text(*status), "exit status: 1");
      EXPECT_TRUE(read_text(err).ends_with("korvo-remote-runner: termination requested before daemon sockets\n"))
          << read_text(err);
    } else {
      EXPECT_EQ(wait_status_text(*status), "signal: 15 (SIGTERM)") << read_text(err);
    }
    EXPECT_TRUE(eventually([&] { return processes_within(b.root).empty(); })) << read_text(err);
    // The default holds one blank record, so a registry that can't be read differs from the empty
    // list and fails the check.
    EXPECT_EQ(read_process_registry(b.root + "/run/runner-processes.json").value_or(std::vector<ProcessRecord>{{}}),
              std::vector<ProcessRecord>{});
  }
}

// SIGTERM while a host prerequisite probe runs (a wl-copy that would take its time): the probe
// is ended and the start ends as a request ends it before any step, where the ended probe used
// to count as missing software.
TEST(FlatpakSession, SigtermDuringAHostProbeIsNoMissingPrerequisite) {
  RunnerBundle b;
  const std::string probing = b.dir / "probing";
  // Has to be written before the runner is made, as FlatpakRunner leaves an existing probe alone.
  // The exec keeps the recorded pid valid for the sleep.
  write_script(b.dir / "probes/wl-copy", fmt::format("#!/bin/sh\necho $$ >'{}'\nexec sleep 30\n", probing));
  FlatpakRunner runner(b, {"--no-app"});
  auto probe = [&] { return manifest::parse_pid_text(read_text(probing)); };
  ASSERT_TRUE(eventually([&] { return probe().has_value(); })) << runner.stderr_text();
  ASSERT_EQ(::kill(runner.child.pid(), SIGTERM), 0);
  auto status = runner.child.wait();
  ASSERT_TRUE(status) << status.error().text;
  EXPECT_EQ(wait_status_text(*status), "exit status: 1");
  const std::string err = runner.stderr_text();
  EXPECT_TRUE(err.ends_with("korvo-remote-runner: termination requested before mode flags\n")) << err;
  EXPECT_EQ(err.find("missing"), std::string::npos) << err;
  // Signal 0 sends nothing and only asks whether the process exists, so a nonzero result means
  // that the probe is gone.
  EXPECT_TRUE(eventually([&] { return ::kill(static_cast<pid_t>(*probe()), 0) != 0; })) << "the probe runs on";
}

// Two starts at once on one bundle, in either mode, the tests' daemon listening only 200 ms after
// its start so that both starts are under way before it does: they follow one another, so one
// session runs with its daemon recorded, and --stop ends all of it. The later start answers as one on a running
// session does: in Flatpak mode it finds the instance (nothing to launch with --no-app) and
// succeeds, outside it refuses the running daemon's socket. Both used to start a daemon; the one
// that lost the socket died at once while its runner could still report success, and the
// registry missed the daemon that ran, so --stop left it running.
TEST(SessionStart, TwoStartsAtOnceMakeOneRecordedSessionThatStopEnds) {
  for (bool flatpak : {true, false}) {
    SCOPED_TRACE(flatpak ? "Flatpak mode" : "outside Flatpak mode");
    RunnerBundle b;
    const std::string test_daemon = stage_program(b.root, kBin + "/korvo-test-daemon", "korvo-test-daemon");
    fs::remove(b.root + "/bin/korvo-launcher-daemon");
    // The script doesn't pass on the arguments that it gets, so the test daemon runs with these
    // two options only. The exec makes the pid known to the runner the daemon's own.
    write_script(b.root + "/bin/korvo-launcher-daemon",
                 fmt::format("#!/bin/sh\nexec '{}' --protocol-socket --start-delay-ms 200\n", test_daemon));
    // Must match the names that the loop below gives to FlatpakRunner, since the texts are read
    // through these paths in both modes.
    const std::string errs[] = {b.dir / "stderr-0", b.dir / "stderr-1"};
    std::vector<ChildProcess> runners;
    Vars vars;
    for (int i = 0; i < 2; ++i) {
      if (flatpak) {
        FlatpakRunner runner(b, {"--no-app"}, fmt::format("stderr-{}", i));
        vars = runner.vars;
        // The child is moved out because the FlatpakRunner goes away at the end of this block,
        // while the process is needed until the session has been stopped.
        runners.push_back(std::move(runner.child));
      } else {
        auto runner = b.start_runner({"--manifest", b.manifest, "--no-app"}, errs[i]);
        ASSERT_TRUE(runner) << runner.error().text;
        runners.push_back(std::move(*runner));
      }
    }
    // Outside Flatpak mode both end by themselves; in it the first start stays to supervise.
    auto supervising = [&](int i) { return read_text(errs[i]).find("supervising the Flatpak session") != std::string::npos; };
    int first = 0;
    if (flatpak) {
      ASSERT_TRUE(eventually([&] { return supervising(0) || supervising(1); })) << read_text(errs[0]) << read_text(errs[1]);
      // Either start may win, so the supervising one is found by its message and not by the order
      // of starting.
      first = supervising(0) ? 0 : 1;
    }
    std::vector<std::string> outcomes;
    for (int i = 0; i < 2; ++i) {
      // This one runs until --stop, so waiting for it here would block.
      if (flatpak && i == first) continue;
      auto status = runners[i].wait();
      ASSERT_TRUE(status) << status.error().text << ": " << read_text(errs[i]);
      outcomes.push_back(wait_status_text(*status) + ": " + read_text(errs[i]));
    }
    // Puts "exit status: 0" ahead of "exit status: 1", so the checks below hold whichever runner
    // came first.
    std::sort(outcomes.begin(), outcomes.end());
    if (flatpak) {
      // One entry, for the later start: success and nothing on standard error.
      EXPECT_EQ(outcomes, std::vector<std::string>{"exit status: 0: "});
    } else {
      ASSERT_EQ(outcomes.size(), 2u);
      // The 16 characters are the length of "exit status: 0: ", so this compares the status and
      // leaves the winner's standard error open.
      EXPECT_EQ(outcomes[0].substr(0, 16), "exit status: 0: ") << outcomes[0];
      EXPECT_TRUE(outcomes[1].starts_with("exit status: 1: ")) << outcomes[1];
      EXPECT_NE(outcomes[1].find("korvo-remote-runner: another session's daemon is listening on " + b.root + "/run/"),
                std::string::npos)
          << outcomes[1];
    }
    // The daemon that the pid file names runs, and the registry holds it and nothing that has ended.
    auto daemon = manifest::parse_pid_text(read_text(b.root + "/run/launcher-daemon.pid"));
    ASSERT_TRUE(daemon) << read_text(errs[0]) << read_text(errs[1]);
    auto records = read_process_registry(b.root + "/run/runner-processes.json");
    ASSERT_TRUE(records) << records.error().text;
    // Ties the pid file to the registry. If they named different daemons, --stop would work from a
    // list without the one that is running.
    EXPECT_NE(std::find_if(records->begin(), records->end(), [&](const ProcessRecord& r) { return std::uint32_t(r.pid) == *daemon; }),
              records->end());
    for (const ProcessRecord& r : *records) EXPECT_TRUE(process_record_is_live(r)) << r.pid << " " << r.executable;

    // Outside Flatpak mode vars is empty, so --stop runs in the same mode as the starts.
    auto stopped = b.run({"--manifest", b.manifest, "--stop"}, vars);
    ASSERT_TRUE(stopped) << stopped.error().text;
    EXPECT_TRUE(stopped->success()) << stopped->err;
    if (flatpak) {
      // The supervising runner must notice that its stack has been stopped from outside and end
      // with success.
      auto status = runners[first].wait();
      ASSERT_TRUE(status) << status.error().text;
      EXPECT_EQ(wait_status_text(*status), "exit status: 0") << read_text(errs[first]);
    }
    EXPECT_TRUE(eventually([&] { return processes_within(b.root).empty(); }));
    EXPECT_EQ(read_process_registry(b.root + "/run/runner-processes.json").value_or(std::vector<ProcessRecord>{{}}),
              std::vector<ProcessRecord>{});
  }
}

// The built runner in Flatpak mode with the tests' daemon as the bundle's daemon: a fresh stack
// on the specified port, supervised; a second start hands its launch to that instance; SIGINT
// then stops the stack and the first runner exits 0 instead of dying of the signal.
TEST(FlatpakSession, ExistingInstanceTakesTheLaunchAndSigintStopsTheStack) {
  // Gives the manifest the port argument, which the Flatpak port choice needs before it changes
  // anything; 5037 is then replaced by the id's own port.
  RunnerBundle b(R"(, "--adb-server-port", "5037")");
  stage_test_daemon(b);
  FlatpakRunner first(b, {});
  const std::string& err = first.err;
  ASSERT_TRUE(eventually([&] { return read_text(err).find("supervising the Flatpak session") != std::string::npos; }))
      << read_text(err);
  // 18322 is the first choice for this id, so the test fails if something else on the machine
  // listens there.
  EXPECT_EQ(read_text(b.root + "/run/adb-port"), "18322\n");
  auto records = read_process_registry(b.root + "/run/runner-processes.json");
  ASSERT_TRUE(records && records->size() == 1);
  // A copy, because it is checked again after the stop, when the registry no longer has to hold
  // it.
  ProcessRecord daemon = records->front();
  EXPECT_TRUE(process_record_is_live(daemon));

  // The same variables as the first runner, above all the id, so this start finds the running
  // instance instead of making its own.
  auto second = b.run({"--manifest", b.manifest, "--launch-package", "com.example.game"}, first.vars);
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_TRUE(second->success()) << second->err;
  EXPECT_EQ(second->err, "");
  // The test daemon's record of its requests shows that the launch reached the first session's
  // daemon.
  EXPECT_NE(read_text(b.dir / "requests").find("\"LaunchApp\":{\"package_name\":\"com.example.game\""), std::string::npos)
      << read_text(b.dir / "requests");
  // Still one record, so the second start added no process of its own.
  EXPECT_EQ(read_process_registry(b.root + "/run/runner-processes.json").value_or(std::vector<ProcessRecord>{}).size(), 1u);

  ASSERT_EQ(::kill(first.child.pid(), SIGINT), 0);
  auto status = first.child.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(wait_status_text(*status), "exit status: 0") << read_text(err);
  EXPECT_FALSE(process_record_is_live(daemon));
  auto shutdown = calls(b.calls);
  EXPECT_NE(std::find(shutdown.begin(), shutdown.end(), Argv{"korvo", "shutdown"}), shutdown.end());
}

}  // namespace
}  // namespace korvo::runner
