/*
 * Runs the start-up staging code against real temporary directories and checks what it leaves on
 * disk: desktop entries, Vulkan loader links and the choice of an AppArmor profile. The entry and
 * link calls report a kind plus a text; on success the text is the path or link target, on failure
 * the error message, so the tests check the kind before they use the text as a path. Within a test
 * the steps build on files left by earlier steps, so their order matters. External judges are
 * desktop-file-validate for entry syntax and the kernel for error numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "korvo/support/log.hpp"
#include "korvo/testing/case_time.hpp"
#include "lomiri_hygiene/desktop_entries.hpp"
#include "post_start/vulkan_staging.hpp"
#include "runtime_apparmor/profile.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;
using Kind = StagedEntry::Kind;

// desktop-file-validate prints nothing and exits 0 for an entry it accepts.
std::string validate(const std::string& path) {
  // A tool that can't be run yields its error text instead of an empty string, so an absent
  // validator fails the test rather than passing it. Both streams are captured so that a rejection
  // shows its reason in the test output.
  auto out = run_process({.argv = {"desktop-file-validate", path},
                          .environment = {"PATH=/usr/bin:/bin"},
                          .stdout_mode = StdioMode::Capture,
                          .stderr_mode = StdioMode::Capture,
                          .time_limit = korvo::testing::wait_bound(kChildBound)});
  if (!out) return out.error().text;
  return out->success() ? "" : out->out + out->err;
}

// The baseline with which both desktop entries get written under apps. Tests change or remove one
// field at a time to reach the other outcomes.
manifest::LaunchManifest mobile_bundle(const std::string& apps) {
  manifest::LaunchManifest m;
  m.remote_root = "/opt/bundle";
  m.launcher_cli_binary = "/opt/bundle/bin/korvo";
  m.mobile_ui_binary = "/opt/bundle/bin/korvo-mobile";
  // The window binary is the argument after --window-binary; the flag placed before it makes the
  // lookup search the list.
  m.daemon_args = {"--null-audio", "--window-binary", "/opt/bundle/bin/korvo-window"};
  m.env = {{"KORVO_UT_APPLICATIONS_DIR", apps}};
  return m;
}

TEST(DesktopEntries, ByteExactAndValid) {
  TempDir dir;
  std::string apps = dir / "share/applications";
  manifest::LaunchManifest m = mobile_bundle(apps);
  // The trailing slash must not reach the Icon= line: /opt/bundle/ still gives
  // /opt/bundle/korvo-launcher.png, with a single slash.
  m.remote_root = "/opt/bundle/";
  StagedEntry window = desktop_stage_window_hint_entry(m);
  StagedEntry drawer = desktop_stage_launcher_drawer_entry(m);
  // Fatal on mismatch, because the text is read as a path below and would hold an error message
  // for a failed write.
  ASSERT_EQ(window.kind, Kind::Written) << window.text;
  ASSERT_EQ(drawer.kind, Kind::Written) << drawer.text;
  EXPECT_EQ(window.text, apps + "/korvo-window.desktop");
  EXPECT_EQ(drawer.text, apps + "/korvo-launcher.desktop");
  // A whole-text comparison, so key order and the final newline are part of what is pinned.
  EXPECT_EQ(read_text(window.text),
            "[Desktop Entry]\nType=Application\nName=Korvo Window\nExec=/opt/bundle/bin/korvo-window\n"
            "Terminal=false\nNoDisplay=true\nX-Lomiri-Touch=true\nX-Lomiri-Supported-Orientations=portrait\n"
            "X-Ubuntu-Supported-Orientations=portrait\n");
  EXPECT_EQ(read_text(drawer.text),
            "[Desktop Entry]\nType=Application\nName=Korvo\nExec=/opt/bundle/bin/korvo app launcher-ui\n"
            "Icon=/opt/bundle/korvo-launcher.png\nTerminal=false\nX-Lomiri-Touch=true\n"
            "X-Lomiri-Supported-Orientations=portrait\nX-Ubuntu-Supported-Orientations=portrait\nCategories=System;\n");
  EXPECT_EQ(validate(window.text), "");
  EXPECT_EQ(validate(drawer.text), "");
}

// On a disk with no room left the entry from before stays whole (an Exec= cut short would start
// nothing), and no temporary file is left beside it.
TEST(DesktopEntries, AFullDiskLeavesTheEntryFromBeforeWhole) {
  korvo::testing::FullDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  manifest::LaunchManifest m = mobile_bundle(disk.str());
  // The first entry has to be written while there is still room; it is the one that must survive
  // the failed rewrite.
  ASSERT_EQ(desktop_stage_window_hint_entry(m).kind, Kind::Written);
  const std::string entry = disk / "korvo-window.desktop";
  const std::string before = read_text(entry);
  ASSERT_TRUE(disk.fill());
  // Longer than the room the old entry's own block would give back if it were truncated first.
  m.daemon_args = {"--window-binary", "/opt/" + std::string(6000, 'w')};
  StagedEntry staged = desktop_stage_window_hint_entry(m);
  EXPECT_EQ(staged.kind, Kind::Failed);
  EXPECT_EQ(staged.text, "No space left on device (os error 28)");
  EXPECT_EQ(read_text(entry), before);
  std::vector<std::string> names;
  for (const auto& file : fs::directory_iterator(disk.str())) names.push_back(file.path().filename().string());
  // Directory iteration has no defined order, hence the sort. A leftover temporary file would show
  // up as a fourth name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".filler", ".probe", "korvo-window.desktop"}));
}

TEST(DesktopEntries, ExecAndIconValuesAreQuotedAndEscaped) {
  // argument is the raw path; exec is the form expected after Exec=, before C++ unescaping is
  // taken into account.
  struct Case {
    std::string_view argument, exec;
  };
  // The backslash in the fourth row shows both passes: quoting turns one into two, the string
  // escape turns two into four. A quote becomes \" and then \\". A percent sign is doubled because
  // Exec= uses it for field codes, and an empty argument becomes a pair of quotes so that it still
  // counts as an argument.
  const Case cases[] = {
      {"/opt/b/bin/korvo", "/opt/b/bin/korvo"},
      {"/opt/my bundle/korvo", "\"/opt/my bundle/korvo\""},
      // Inside quotes ", `, $ and \ take a backslash, which the string escape doubles again.
      {"/o\"p`t$x\\y", "\"/o\\\\\"p\\\\`t\\\\$x\\\\\\\\y\""},
      {"/opt/it's", "\"/opt/it's\""},
      {"/opt/100%", "/opt/100%%"},
      {"/opt/a b%", "\"/opt/a b%%\""},
      {"", "\"\""},
      {"/opt/ünï", "/opt/ünï"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(desktop_exec_argument(c.argument), std::string(c.exec)) << c.argument;
    // The validator agrees with every form, in both entries.
    manifest::LaunchManifest m = mobile_bundle(dir / "apps");
    // One value feeds Exec= of both entries and, through remote_root, the Icon= path, so quoting
    // and plain string escaping are both validated.
    m.daemon_args = {"--window-binary", std::string(c.argument)};
    m.launcher_cli_binary = std::string(c.argument);
    m.remote_root = std::string(c.argument);
    // Both entries are staged before the loop body runs. Each case overwrites the files of the one
    // before, so validation has to happen within the same round.
    for (const StagedEntry& e : {desktop_stage_window_hint_entry(m), desktop_stage_launcher_drawer_entry(m)}) {
      ASSERT_EQ(e.kind, Kind::Written) << e.text;
      EXPECT_EQ(validate(e.text), "") << c.argument;
    }
  }
  // Plain string values are not quoted: an inner space stays, a backslash is doubled, and a
  // leading space becomes \s because a parser ignores blanks after the equals sign.
  EXPECT_EQ(desktop_string_value("/opt/a\\b c.png"), "/opt/a\\\\b c.png");
  EXPECT_EQ(desktop_string_value(" lead"), "\\slead");

  // A newline would add keys; control characters and bytes that are not UTF-8 are refused, and
  // nothing is written.
  for (std::string_view bad : {"/opt/b\nExec=/bin/evil", "/opt/\tb", "/opt/b\x7f", "/opt/\xff"}) {
    // Covers newline, tab, DEL (0x7f) and 0xff, a byte that never occurs in UTF-8.
    EXPECT_FALSE(desktop_exec_argument(bad)) << bad;
    EXPECT_FALSE(desktop_string_value(bad)) << bad;
  }
  // A new directory, since the loop above already left a launcher entry in the first one and the
  // absence check at the end would find it.
  TempDir other;
  manifest::LaunchManifest m = mobile_bundle(other / "apps");
  m.launcher_cli_binary = "/opt/b\n[Desktop Entry]";
  StagedEntry refused = desktop_stage_launcher_drawer_entry(m);
  EXPECT_EQ(refused.kind, Kind::Failed);
  EXPECT_EQ(refused.text, "desktop entry value holds a control character");
  // The launcher path is made valid again so that the refusal can only come from remote_root,
  // which goes into Icon=.
  m.launcher_cli_binary = "/opt/b";
  m.remote_root = "/opt/\xff";
  EXPECT_EQ(desktop_stage_launcher_drawer_entry(m).text, "desktop entry value is not valid UTF-8");
  EXPECT_FALSE(fs::exists(other / "apps/korvo-launcher.desktop"));
}

TEST(DesktopEntries, WhenEachEntryIsWritten) {
  TempDir dir;
  manifest::LaunchManifest m = mobile_bundle(dir / "a/b/apps");
  // With duplicate names the first value counts even when empty, and an empty directory means
  // nothing to stage; the usable second value is ignored.
  m.env = {{"KORVO_UT_APPLICATIONS_DIR", ""}, {"KORVO_UT_APPLICATIONS_DIR", dir / "later"}};
  EXPECT_EQ(desktop_stage_window_hint_entry(m).kind, Kind::NotNeeded);  // the first entry decides
  EXPECT_EQ(desktop_stage_launcher_drawer_entry(m).kind, Kind::NotNeeded);
  m.env.clear();
  EXPECT_EQ(desktop_stage_window_hint_entry(m).kind, Kind::NotNeeded);

  m = mobile_bundle(dir / "a/b/apps");
  // The flag comes last with no value after it, which counts as having no window binary.
  m.daemon_args = {"--x", "--window-binary"};
  EXPECT_EQ(desktop_stage_window_hint_entry(m).kind, Kind::NotNeeded);
  m.host_package_id = "io.ostrane.korvo";
  EXPECT_EQ(desktop_stage_launcher_drawer_entry(m).kind, Kind::NotNeeded);  // the host shell's own
  // Cleared so that the missing mobile UI binary is the only reason left for skipping the drawer
  // entry.
  m.host_package_id.reset();
  m.mobile_ui_binary.reset();
  EXPECT_EQ(desktop_stage_launcher_drawer_entry(m).kind, Kind::NotNeeded);
  // Skipped entries must not create even the topmost parent directory.
  EXPECT_FALSE(fs::exists(dir / "a"));

  // The directory is made with its parents; a second start replaces the entry.
  m = mobile_bundle(dir / "a/b/apps");
  write_text(dir / "a/b/apps/korvo-window.desktop", "old and longer than the new entry ...................");
  ASSERT_EQ(desktop_stage_window_hint_entry(m).kind, Kind::Written);
  EXPECT_TRUE(read_text(dir / "a/b/apps/korvo-window.desktop").starts_with("[Desktop Entry]\n"));
  EXPECT_TRUE(read_text(dir / "a/b/apps/korvo-window.desktop").ends_with("portrait\n"));

  // A regular file in the place of a parent directory makes creation fail with ENOTDIR, for root
  // as well, so this needs no permission tricks.
  write_text(dir / "file", "");
  m = mobile_bundle(dir / "file/apps");
  StagedEntry blocked = desktop_stage_window_hint_entry(m);
  EXPECT_EQ(blocked.kind, Kind::Failed);
  EXPECT_EQ(blocked.text, "Not a directory (os error 20)");
}

// Returns the stored target without resolving it, so dangling links can be compared and relative
// targets stay distinct from absolute ones. A failure becomes a marker string instead of an
// exception.
std::string link_of(const std::string& path) {
  std::error_code ec;
  auto target = fs::read_symlink(path, ec);
  return ec ? "<not a link>" : target.string();
}

TEST(VulkanStaging, LibvulkanAliasToTheBundleOrTheHostLoader) {
  TempDir dir;
  std::string root = dir / "bundle";
  std::string lib = root + "/system-root/lib64";
  EXPECT_EQ(vulkan_stage_libvulkan_alias(root).kind, LoaderAlias::Kind::NoGuestLibDir);
  EXPECT_FALSE(fs::exists(root));

  // The bundle's own loader: two relative links, then already present.
  fs::create_directories(lib);
  write_text(lib + "/libkorvo_vulkan_loader.so", "loader");
  LoaderAlias staged = vulkan_stage_libvulkan_alias(root);
  EXPECT_EQ(staged.kind, LoaderAlias::Kind::Staged);
  // The target is a bare file name, so the link resolves inside lib64 wherever the bundle is
  // placed.
  EXPECT_EQ(staged.text, "libkorvo_vulkan_loader.so");
  EXPECT_EQ(link_of(lib + "/libvulkan.so"), "libkorvo_vulkan_loader.so");
  EXPECT_EQ(link_of(lib + "/libvulkan.so.1"), "libkorvo_vulkan_loader.so");
  EXPECT_EQ(vulkan_stage_libvulkan_alias(root).kind, LoaderAlias::Kind::AlreadyPresent);

  // Without it: the first host candidate that exists; a dangling alias is replaced, a regular
  // file is left alone, libvulkan.so.1 is not touched.
  fs::remove(lib + "/libkorvo_vulkan_loader.so");
  // libvulkan.so stays behind and now points at the removed loader; that is the dangling alias the
  // next call has to replace.
  fs::remove(lib + "/libvulkan.so.1");
  write_text(dir / "host/lib64/libvulkan.so.1", "host");
  const std::string second = dir / "host/lib64/libvulkan.so.1";
  // The views refer to the string second, which must outlive the array. Only the middle candidate
  // exists, so a missing first one has to be passed over.
  const std::string_view candidates[] = {"/nonexistent/libvulkan.so.1", second, "/also/missing"};
  LoaderAlias host = vulkan_stage_libvulkan_alias(root, candidates);
  EXPECT_EQ(host.kind, LoaderAlias::Kind::Staged);
  EXPECT_EQ(link_of(lib + "/libvulkan.so"), second);
  // symlink_status does not follow links. A plain exists on the path would also be false for a
  // dangling link and so miss one made by mistake.
  EXPECT_FALSE(fs::exists(fs::symlink_status(lib + "/libvulkan.so.1")));
  const std::string_view none[] = {"/nonexistent/libvulkan.so.1"};
  fs::remove(lib + "/libvulkan.so");
  EXPECT_EQ(vulkan_stage_libvulkan_alias(root, none).kind, LoaderAlias::Kind::NoHostLoader);
  EXPECT_FALSE(fs::exists(fs::symlink_status(lib + "/libvulkan.so")));
  write_text(lib + "/libvulkan.so", "a real file");
  EXPECT_EQ(vulkan_stage_libvulkan_alias(root, candidates).kind, LoaderAlias::Kind::AlreadyPresent);
  EXPECT_EQ(read_text(lib + "/libvulkan.so"), "a real file");

  fs::remove(lib + "/libvulkan.so");
  // Without write permission the directory can still be searched, but no link can be created in
  // it.
  fs::permissions(lib, fs::perms::owner_read | fs::perms::owner_exec);
  LoaderAlias failed = vulkan_stage_libvulkan_alias(root, candidates);
  // Restored before the checks, so that the directory's contents can be deleted again whatever the
  // outcome.
  fs::permissions(lib, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_EQ(failed.kind, LoaderAlias::Kind::Failed);
    EXPECT_EQ(failed.text, "Permission denied (os error 13)");
  }
}

TEST(VulkanStaging, WindowLoaderDirectoryOnThePhoneProfile) {
  TempDir dir;
  std::string root = dir / "bundle";
  std::string loader = root + "/system-root/lib64/libkorvo_vulkan_loader.so";
  std::string runtime = dir / "run/korvo";
  // libvulkan.so.1 is the name under which programs linked against the Vulkan loader look it up.
  std::string link = runtime + "/window-vulkan-loader/libvulkan.so.1";
  using K = WindowLoaderDir::Kind;
  manifest::EnvList phone = {{"KORVO_REMOTE_PROFILE", "ubuntu-touch"}};

  EXPECT_EQ(vulkan_stage_window_loader_dir(root, runtime, {}).kind, K::NothingToStage);
  // The first profile entry decides: desktop followed by ubuntu-touch still stages nothing.
  EXPECT_EQ(vulkan_stage_window_loader_dir(root, runtime, {{"KORVO_REMOTE_PROFILE", "desktop"}, phone.front()}).kind,
            K::NothingToStage);
  WindowLoaderDir missing = vulkan_stage_window_loader_dir(root, runtime, phone);
  EXPECT_EQ(missing.kind, K::LoaderMissing);
  // The text names the path that was looked for, and the runtime directory is not created when the
  // loader is absent.
  EXPECT_EQ(missing.text, loader);
  EXPECT_FALSE(fs::exists(runtime));

  write_text(loader, "loader");
  // The second round meets the link from the first and still reports Staged, unlike the libvulkan
  // alias, which reports AlreadyPresent.
  for (int run = 0; run < 2; ++run) {  // made anew on every start
    WindowLoaderDir staged = vulkan_stage_window_loader_dir(root, runtime, phone);
    EXPECT_EQ(staged.kind, K::Staged);
    EXPECT_EQ(staged.text, runtime + "/window-vulkan-loader");
    EXPECT_EQ(link_of(link), loader);
  }
  fs::remove(link);
  // A link to another target is replaced without complaint; only something that is not a link, as
  // in the next step, is refused.
  fs::create_symlink("/somewhere/else", link);
  EXPECT_EQ(vulkan_stage_window_loader_dir(root, runtime, phone).kind, K::Staged);
  EXPECT_EQ(link_of(link), loader);

  fs::remove(link);
  write_text(link, "not a link");
  WindowLoaderDir refused = vulkan_stage_window_loader_dir(root, runtime, phone);
  EXPECT_EQ(refused.kind, K::Failed);
  EXPECT_EQ(refused.text, "refusing to replace non-symlink " + link);
  write_text(dir / "flat", "");
  // Here the runtime path itself is a regular file, and the message names the directory whose
  // creation failed.
  EXPECT_EQ(vulkan_stage_window_loader_dir(root, dir / "flat", phone).text,
            "create " + (dir / "flat/window-vulkan-loader") + ": Not a directory (os error 20)");
}

TEST(AppArmorProfile, GreatestRuntimeProfileByBytes) {
  const std::string p(kRuntimeProfilePrefix);
  // files are created empty, as only their names matter; profile is the expected name, or nullopt
  // when none matches.
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> profile;
  };
  // Names compare byte by byte: 1.2 beats 1.10 because '2' is above '1', 1.2.0 beats its own
  // prefix 1.2, and letters rank above digits. The bare prefix with nothing after it still counts.
  // The near misses lack the final underscore, differ in case or belong to another package.
  const Case cases[] = {
      {{p + "1.10", p + "1.2"}, "io.ostrane.korvo_runtime_1.2"},  // bytes, not version numbers
      {{p + "1.2", p + "1.10", p + "1.9.7"}, "io.ostrane.korvo_runtime_1.9.7"},
      {{p + "1.2.0", p + "1.2"}, "io.ostrane.korvo_runtime_1.2.0"},
      {{p + "beta", p + "alpha", p + "0.1"}, "io.ostrane.korvo_runtime_beta"},
      {{p}, "io.ostrane.korvo_runtime_"},
      {{"click_io.ostrane.korvo_runtime", "CLICK_io.ostrane.korvo_runtime_9", "click_other_1.0"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& f : c.files) write_text(dir / f, "");
    // The directory is new for each case, so no earlier file can win. The guard avoids calling
    // front() on the empty list.
    EXPECT_EQ(runtime_apparmor_find_profile(dir.str()), c.profile) << (c.files.empty() ? "" : c.files.front());
  }
  // A directory that does not exist is treated like an empty one, not as an error.
  EXPECT_EQ(runtime_apparmor_find_profile("/nonexistent/profiles"), std::nullopt);
}

TEST(AppArmorProfile, ExportAppendsAndAnnounces) {
  TempDir dir;
  // The name prefixes the logged line that is compared below.
  log::set_program_name("korvo-remote-runner");
  manifest::EnvList env = {{"KORVO_RUNTIME_APPARMOR_PROFILE", "mine"}};
  ::testing::internal::CaptureStderr();
  runtime_apparmor_export_profile(env, dir.str());
  // Fetching the text also ends the capture, which has to happen before the next one starts. With
  // no profile found, nothing is logged and env keeps its single entry.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(env.size(), 1u);

  write_text(dir / (std::string(kRuntimeProfilePrefix) + "3.1"), "");
  ::testing::internal::CaptureStderr();
  runtime_apparmor_export_profile(env, dir.str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: app runtimes run under AppArmor profile io.ostrane.korvo_runtime_3.1\n");
  // The entry already present keeps its place and value; the profile found is added after it under
  // the same name.
  EXPECT_EQ(env, (manifest::EnvList{{"KORVO_RUNTIME_APPARMOR_PROFILE", "mine"},
                                    {"KORVO_RUNTIME_APPARMOR_PROFILE", "io.ostrane.korvo_runtime_3.1"}}));
}

}  // namespace
}  // namespace korvo::runner
