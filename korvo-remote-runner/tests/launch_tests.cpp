/*
 * Checks the launch side of the runner: the startup timing document, the package name read from
 * badging text, memory snapshots, launches through the client, and the rules for extensions and
 * APKs. Documents, warnings and errors are compared as exact text, so a changed word or line end
 * in the runner's output fails here. The timing cases start from one shared record and alter just
 * the fields they are about. Where a program has to run, the case writes a shell script into its
 * own TempDir and names it through the manifest, with an explicit PATH for the child.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "extension_reconcile/provisioning.hpp"
#include "extension_reconcile/version_order.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/sha256.hpp"
#include "post_start/benchmark_settings.hpp"
#include "post_start/startup_timing.hpp"
#include "post_start/target_launch.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;

// Depends on the KORVO_SOURCE_DIR macro, which the build has to define, so the golden files do not
// depend on the directory the tests are started from.
const std::string kGolden = std::string(KORVO_SOURCE_DIR) + "/korvo-remote-runner/tests/golden";

// The record of a launch that worked, with fixed values so that the documents built from it are
// the same bytes on each run. It sets no iteration and no first-frame duration; a case that needs
// those adds them to its own copy.
StartupTiming launched_timing() {
  StartupTiming t;
  t.benchmark_id = "remote-runner";
  t.run_id = "remote-runner-000";
  t.target_profile = "remote";
  t.package_name = "com.example.game";
  t.started_at_unix_ms = t.finished_at_unix_ms = 1700000000000;
  t.display_session_id = "display-1";
  t.runtime_pid = 4242;
  t.durations_ms[std::string(kLaunchResponseDuration)] = 250.0;
  return t;
}

TEST(StartupTiming, DocumentsMatchTheGoldenFiles) {
  StartupTiming success = launched_timing();
  success.benchmark_id = "b7";
  success.run_id = "b7-run-2";
  success.iteration = 2;
  success.target_profile = "desktop";
  success.durations_ms[std::string(kFirstFrameDuration)] = 500.0;
  // The whole file is compared as text, so key order, indentation and the final line end count as
  // much as the values.
  EXPECT_EQ(startup_timing_json(success), read_text(kGolden + "/timing-success.json"));

  StartupTiming launch_error = launched_timing();
  // A refused launch has no session, no process and no duration, so these are taken out before the
  // record is failed.
  launch_error.display_session_id.reset();
  launch_error.runtime_pid.reset();
  launch_error.durations_ms.clear();
  launch_error.fail_with("launch admin request failed: package com.example.game is not installed");
  EXPECT_EQ(startup_timing_json(launch_error), read_text(kGolden + "/timing-launch-error.json"));

  // Here the launch itself succeeded. Session, pid and launch duration therefore stay in the
  // document although the benchmark failed.
  StartupTiming headless = launched_timing();
  headless.fail_with("first-frame benchmark requested for a headless launch");
  EXPECT_EQ(startup_timing_json(headless), read_text(kGolden + "/timing-headless-first-frame.json"));

  // JSON has no notation for NaN, so the value must come out as null. The searched text has its
  // line end directly after null, which also requires that no comma follows the single duration.
  headless.durations_ms[std::string(kLaunchResponseDuration)] = std::nan("");
  EXPECT_NE(startup_timing_json(headless).find("\"target_launch_request_to_launch_response_ms\": null\n"), std::string::npos);
}

TEST(StartupTiming, WrittenBelowTheSessionDirectoryOrWarned) {
  TempDir dir;
  manifest::LaunchManifest m;
  // The trailing slashes are deliberate: "/s//" must give "/s/benchmark/..." with single
  // separators in the computed path.
  m.session_dir = dir.str() + "/s//";
  EXPECT_EQ(startup_timing_path(m), dir.str() + "/s/benchmark/startup/timing.json");
  // Nothing exists below the TempDir yet, so the write has to create the session directory and
  // both levels under it.
  runner_write_startup_timing(m, launched_timing());
  EXPECT_EQ(read_text(dir / "s/benchmark/startup/timing.json"), startup_timing_json(launched_timing()));
  StartupTiming later = launched_timing();
  later.fail_with("w");
  runner_write_startup_timing(m, later);  // replaced whole
  EXPECT_EQ(read_text(dir / "s/benchmark/startup/timing.json"), startup_timing_json(later));

  // A regular file stands where the session directory should be, so creating anything below it
  // fails with ENOTDIR, which is 20 on Linux. The failure has to surface as a single warning line.
  write_text(dir / "flat", "");
  m.session_dir = dir / "flat";
  log::set_program_name("korvo-remote-runner");
  ::testing::internal::CaptureStderr();
  runner_write_startup_timing(m, later);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: WARNING: startup timing write failed: Not a directory (os error 20)\n");
}

TEST(TargetLaunch, PackageNameFromBadgingOutput) {
  struct Case {
    std::string_view badging;
    std::optional<std::string> name;
  };
  // The name counts only on a line that starts with "package: name='" and has a closing quote. An
  // empty name does not end the search: the second row moves on to its next line and yields
  // second.one. Carriage returns and a missing final line end do no harm, while leading blanks
  // rule a line out.
  const Case cases[] = {
      {"package: name='com.example.game' versionCode='7'\nsdkVersion:'24'\n", "com.example.game"},
      {"package: name='' versionCode='1'\r\npackage: name='second.one'\r\n", "second.one"},
      {"sdkVersion:'24'\r\npackage: name='crlf.app'\r\n", "crlf.app"},
      {"package: name='unterminated\n", std::nullopt},
      {"  package: name='indented'\n", std::nullopt},
      {"package: name='last-line'", "last-line"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(aapt2_badging_package_name(c.badging), c.name) << c.badging;
}

// Runs the same snapshot call three times, with the tool missing, succeeding and failing. In each
// case the outcome shows up on the standard streams.
TEST(TargetLaunch, MemorySnapshotThroughTheBundlesBenchmarkTool) {
  TempDir dir;
  log::set_program_name("korvo-remote-runner");
  manifest::LaunchManifest m;
  m.remote_root = dir.str() + "/";
  m.session_dir = dir / "sessions/s";
  // The first two of these come back as settings in the later runs. The profile is already visible
  // in the command below: "deck" is not among the arguments of that call and can come only from
  // the manifest.
  m.env = {{"KORVO_REMOTE_BENCHMARK_ID", "b7"}, {"KORVO_REMOTE_BENCHMARK_ITERATION", "4"}, {"KORVO_REMOTE_PROFILE", "deck"}};
  const std::string output = dir / "sessions/s/benchmark/memory/settled_idle.json";
  EXPECT_EQ(benchmark_memory_output_path(m, "settled_idle"), output);
  EXPECT_EQ(bench_memory_snapshot_command(m, "settled_idle", "b7", "r", 4),
            (Lines{dir / "bin/korvo-bench", "snapshot-memory", "--session", dir / "sessions/s", "--phase", "settled_idle",
                   "--benchmark-id", "b7", "--run-id", "r", "--iteration", "4", "--target-profile", "deck", "--output",
                   output}));

  // The process environment carries no benchmark variables, so the "b7" and "4" printed further
  // down must have come from the manifest's list.
  ProcessEnv env(Vars{{"PATH", "/usr/bin:/bin"}});
  ::testing::internal::CaptureStderr();
  runner_benchmark_memory_snapshot(m, env);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: WARNING: benchmark snapshot skipped; missing " + (dir / "bin/korvo-bench") + "\n");

  // The tool's output reaches standard output unchanged; its arguments are the settings'.
  write_script(dir / "bin/korvo-bench", "#!/bin/sh\nprintf 'snapshot %s %s\\n' \"$7\" \"${11}\"\n");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Counting from the tool's first argument, snapshot-memory is $1, the benchmark id after its
  // flag is $7 and the iteration is $11. The shell needs the braces in ${11}, since $11 would mean
  // $1 followed by a 1.
  runner_benchmark_memory_snapshot(m, env);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-remote-runner: benchmark memory snapshot written to " + output + "\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "snapshot b7 4\n");

  write_script(dir / "bin/korvo-bench", "#!/bin/sh\necho out\necho no memory >&2\nexit 2\n");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The tool writes to both streams before it fails. Its standard error becomes part of the
  // warning, and its "out" must not reach standard output.
  runner_benchmark_memory_snapshot(m, env);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            fmt::format("korvo-remote-runner: WARNING: benchmark memory snapshot failed: {} exited exit status: 2: no "
                        "memory\\n\n",  // the tool's own line end, escaped: the warning stays one line
                        dir / "bin/korvo-bench"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(TargetLaunch, PackageLaunchedThroughTheClientOnlyWhenItsNameIsPlain) {
  TempDir dir;
  std::string calls_file = dir / "calls";
  // The script looks for record-call beside itself through dirname, and the PATH below does not
  // include the fakes, so the copy has to sit in the same directory.
  fs::copy_file(kFakes + "/record-call", dir / "record-call");
  // The script's exit status is that of its last command. $2 is the package name after "launch",
  // so fail.me ends with 1 and other names with 0.
  write_script(dir / "korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n[ \"$2\" != fail.me ]\n");
  manifest::LaunchManifest m;
  m.launcher_cli_binary = dir / "korvo";
  ProcessEnv env(Vars{{"PATH", "/usr/bin:/bin"}, {"KORVO_FAKE_CALLS", calls_file}});
  // The name becomes a command-line argument of the client, where "--help" could be read as an
  // option. Hyphens, blanks, letters outside ASCII, slashes and the empty name are refused too.
  for (std::string_view bad : {"com.example-game", "com.example game", "com.exämple", "", "../x", "--help"}) {
    auto refused = runner_launch_package_via_cli(m, bad, env);
    ASSERT_FALSE(refused) << bad;
    EXPECT_TRUE(refused.error().text.starts_with("invalid package name \"")) << refused.error().text;
  }
  EXPECT_EQ(runner_launch_package_via_cli(m, "com.x-y", env).error().text, "invalid package name \"com.x-y\"");
  // The recorder would have created this file, so its absence proves that no refused name got as
  // far as starting the client. The check must stay ahead of the first accepted launch.
  EXPECT_FALSE(fs::exists(calls_file));
  ASSERT_TRUE(runner_launch_package_via_cli(m, "com.Example_2.game", env));
  EXPECT_EQ(calls(calls_file), (std::vector<Lines>{{"korvo", "launch", "com.Example_2.game"}}));
  // The text after the last colon is the program's standard error, which is empty here, hence the
  // trailing blank.
  EXPECT_EQ(runner_launch_package_via_cli(m, "fail.me", env).error().text, dir / "korvo" + " exited exit status: 1: ");
}

// The check has three outcomes: an error, success with an empty optional for a plain extension,
// and success with a value for a required one.
TEST(Provisioning, RequiredExtensionChecks) {
  const std::string digest(64, 'a');
  struct Case {
    std::optional<std::string> sha256, version;
    bool clear_data;
    std::string error;  // "" for a required extension, "-" for a plain one
  };
  // Digest and version go together: with neither the extension is plain and may clear data, with
  // one alone it is an error. The three bad digests each break a single rule: 64 characters in
  // upper case, 63 characters, and 64 characters ending in a "g".
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, "-"},
      {digest, std::nullopt, false, "required extension com.x needs both sha256 and version"},
      {std::nullopt, "1.0", false, "required extension com.x needs both sha256 and version"},
      {digest, "1.0", true, "required extension com.x must not request clear_data"},
      {std::string(64, 'A'), "1.0", false, "required extension com.x sha256 must be 64 lowercase hex characters"},
      {std::string(63, 'a'), "1.0", false, "required extension com.x sha256 must be 64 lowercase hex characters"},
      {std::string(63, 'a') + "g", "1.0", false, "required extension com.x sha256 must be 64 lowercase hex characters"},
      {digest, "1.0", false, ""},
  };
  for (const Case& c : cases) {
    manifest::ExtensionInstall ext{.id = "com.x", .bundle_path = "/b/x.kext", .clear_data = c.clear_data,
                                   .live_enabled = true, .sha256 = c.sha256, .version = c.version};
    auto checked = required_extension_check(ext);
    if (c.error == "-") {
      ASSERT_TRUE(checked);
      EXPECT_FALSE(checked->has_value());
    } else if (c.error.empty()) {
      ASSERT_TRUE(checked && checked->has_value());
      // The two stars unwrap the result and then the optional, which is why both were asserted
      // just before.
      EXPECT_EQ(**checked, (RequiredExtension{"com.x", "/b/x.kext", digest, "1.0", true}));
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().text, c.error);
    }
  }
}

TEST(Provisioning, PayloadDigestAndVersionOrder) {
  TempDir dir;
  write_text(dir / "abc.kext", "abc");
  // This is the well-known SHA-256 test value for the three bytes "abc", so the file digest is
  // held against something other than the project's own hash code.
  EXPECT_EQ(file_sha256_hex(dir / "abc.kext"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  std::string big;
  for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7);  // several reads
  write_text(dir / "big.kext", big);
  // The expected digest is taken from the string in memory, so a block lost or repeated while
  // reading the file would show.
  EXPECT_EQ(file_sha256_hex(dir / "big.kext"), Sha256::hex(Sha256::of(big)));
  EXPECT_EQ(file_sha256_hex(dir / "missing.kext").error().text, "No such file or directory (os error 2)");

  struct Case {
    std::string_view installed, release;
    VersionOrder order;
  };
  // Parts compare as numbers, so 1.10.0 is above 1.9 because 10 is above 9, and absent parts count
  // as zero. A suffix, an empty part or an empty text on either side leaves the pair without an
  // order. The last row marks the limit of 64 bits: 18446744073709551615 still fits, one more does
  // not.
  const Case cases[] = {
      {"1.10.0", "1.9", VersionOrder::Greater},   {"1.2", "1.2.0", VersionOrder::Equal},
      {"1.2-beta", "1.0", VersionOrder::Unorderable}, {"1.0", "1.2-beta", VersionOrder::Unorderable},
      {"+3.0", "3", VersionOrder::Equal},         {"0.9.9", "1", VersionOrder::Less},
      {"", "0", VersionOrder::Unorderable},       {"1..2", "1.0.2", VersionOrder::Unorderable},
      {"18446744073709551616", "1", VersionOrder::Unorderable}, {"18446744073709551615", "1", VersionOrder::Greater},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extension_version_compare(c.installed, c.release), c.order) << c.installed << " vs " << c.release;
  }
}

TEST(Provisioning, ProvisionedApkVersionsAndPackageNames) {
  manifest::ProvisionedApk apk{"com.x", 5, "/b/x.apk"};
  auto app = [](std::string name, std::optional<std::uint64_t> code) {
    protocol::AppSummary a;
    a.details = {{.package_name = std::move(name), .version_code = code}};
    return a;
  };
  EXPECT_FALSE(provisioned_apk_installed_is_newer({}, apk));
  EXPECT_FALSE(provisioned_apk_installed_is_newer({app("com.x", 5)}, apk));  // equal: installed again
  EXPECT_FALSE(provisioned_apk_installed_is_newer({app("com.x", std::nullopt)}, apk));
  // Entries for other packages are passed over; com.x is then found with 6, which is above the
  // provisioned 5.
  EXPECT_TRUE(provisioned_apk_installed_is_newer({app("com.y", 1), app("com.x", 6)}, apk));
  EXPECT_FALSE(provisioned_apk_installed_is_newer({app("com.x", 4), app("com.x", 9)}, apk));  // the first one decides
  // The version here is 1 and not 5, yet it matches: this check looks at the package name alone.
  EXPECT_TRUE(provisioned_apk_package_matches(apk, app("com.x", 1)));
  EXPECT_EQ(provisioned_apk_package_matches(apk, app("com.other", 1)).error().text,
            "provisioned APK expected package com.x, installer returned com.other");
}

}  // namespace
}  // namespace korvo::runner
