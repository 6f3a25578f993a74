// Capsule roots and path tokens: checks, expansion, default roots and the private runtime base.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "korvo/manifest/capsule_roots.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::manifest {
namespace {

using korvo::testing::TempDir;

std::string outcome(const Result<std::string>& r) { return r ? *r : "error: " + r.error().text; }
std::string outcome(const Status& s) { return s ? "ok" : "error: " + s.error().text; }

TEST(CapsuleRoots, ProductIdsFollowTheRule) {
  for (const char* id : {"com.example.game", "a.b", "a_1.b2.c_"}) {
    EXPECT_TRUE(capsule_validate_product_id(id).has_value()) << id;
  }
  for (const char* id : {"game", "Com.example.game", "com..game", "com.example.", ".com.game", "com.9lives",
                         "com.ex-ample", "com._x", ""}) {
    auto s = capsule_validate_product_id(id);
    ASSERT_FALSE(s.has_value()) << id;
    EXPECT_EQ(s.error().text, std::string("invalid Capsule product_id ") + id);
  }
}

TEST(CapsuleRoots, RootsAreNormalisedOrRefused) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"/srv/state/", "/srv/state"},
      {"/", "/"},
      {"//a/./b//.", "/a/b"},
      {"/a/..b/c..", "/a/..b/c.."},
      {"rel/dir", "error: Capsule root must be absolute: rel/dir"},
      {"", "error: Capsule root must be absolute: "},
      {"/a/../b", "error: Capsule root contains traversal: /a/../b"},
      // Never replaced by a different path: refused, and shown as well as it can be.
      {"/home/\xFFu", "error: Capsule root is not valid UTF-8: /home/\xEF\xBF\xBDu"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(capsule_root_check(c.path)), c.expected) << c.path;
}

TEST(CapsuleRoots, ValuesExpandInsideTheirRoot) {
  const CapsuleRoots roots{"/b", "/s", "/r", "/home/u"};
  struct Case {
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"@KORVO_STATE_ROOT@", "/s"},
      {"@KORVO_STATE_ROOT@/", "/s"},
      {"@KORVO_STATE_ROOT@//", "/s"},
      {"@KORVO_BUNDLE_ROOT@/lib/./x//y/", "/b/lib/x/y"},
      {"@KORVO_RUNTIME_ROOT@/a/@KORVO_HOME@", "/r/a/@KORVO_HOME@"},
      {"@KORVO_HOME@/a..b", "/home/u/a..b"},
      {"@KORVO_BUNDLE_ROOT@/lib:/usr/lib::", "/b/lib:/usr/lib::"},
      {"a:b", "a:b"},
      {"@korvo_home@/x", "@korvo_home@/x"},
      {"@KORVO_HOME@/../etc", "error: Capsule root contains traversal: /home/u/../etc"},
      {"@KORVO_HOME@/a/../../etc", "error: Capsule root contains traversal: /home/u/a/../../etc"},
      {"/usr/lib:x@KORVO_HOME@", "error: Capsule path token must start the value: x@KORVO_HOME@"},
      {"/opt/@KORVO_HOME@", "error: Capsule path token must start the value: /opt/@KORVO_HOME@"},
      {"@KORVO_HOME@data", "error: Capsule path token must be followed by '/': @KORVO_HOME@data"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(manifest_expand_value(c.value, roots)), c.expected) << c.value;

  const CapsuleRoots at_top{"/", "/", "/", "/"};
  EXPECT_EQ(outcome(manifest_expand_value("@KORVO_HOME@/x", at_top)), "/x");
}

LaunchManifest tokened() {
  LaunchManifest m;
  m.remote_root = "@KORVO_STATE_ROOT@/remote";
  m.graphics_backend = "@KORVO_HOME@";
  m.control_socket_path = "@KORVO_RUNTIME_ROOT@/run/launcher-bootstrap.sock";
  m.env = {{"@KORVO_HOME@", "@KORVO_BUNDLE_ROOT@/lib:@KORVO_BUNDLE_ROOT@/lib64"}, {"HOME", "@KORVO_HOME@"}};
  m.daemon_binary = "@KORVO_BUNDLE_ROOT@/bin/d";
  m.daemon_args = {"--root", "@KORVO_STATE_ROOT@"};
  m.launcher_cli_binary = "@KORVO_BUNDLE_ROOT@/bin/korvo";
  m.shell_binary = "@KORVO_BUNDLE_ROOT@/bin/shell";
  m.apps_ui_binary = "@KORVO_BUNDLE_ROOT@/bin/ui";
  m.launcher_ui_binary = "@KORVO_BUNDLE_ROOT@/bin/l";
  m.mobile_ui_binary = "@KORVO_BUNDLE_ROOT@/bin/m";
  m.extension_install = ExtensionInstall{"@KORVO_HOME@", "@KORVO_BUNDLE_ROOT@/x.kext", false, false, {}, {}};
  m.install_apk_paths = {"@KORVO_BUNDLE_ROOT@/a.apk"};
  m.provisioned_apks = {{"@KORVO_HOME@", 1, "@KORVO_BUNDLE_ROOT@/p.apk"}};
  m.apk_path = "@KORVO_BUNDLE_ROOT@/t.apk";
  m.activity = "@KORVO_HOME@";
  m.session_dir = "@KORVO_RUNTIME_ROOT@/session";
  m.capsule = CapsulePolicy{"com.example.game", "@KORVO_HOME@", CapsuleDelivery::SteamDepot,
                            "@KORVO_BUNDLE_ROOT@/g.esb", "", "p", {}, {}, {}, false, CapsuleWebView::None,
                            "@KORVO_STATE_ROOT@/input.json", {}};
  return m;
}

TEST(CapsuleRoots, ExpansionRewritesThePathFieldsOnly) {
  LaunchManifest m = tokened();
  ASSERT_EQ(outcome(manifest_expand_path_tokens(m, "/b/", "/srv/state/", "/run/r", "/home/u")), "ok");
  LaunchManifest expected = tokened();
  expected.remote_root = "/srv/state/remote";
  expected.control_socket_path = "/run/r/run/launcher-bootstrap.sock";
  expected.env = {{"@KORVO_HOME@", "/b/lib:/b/lib64"}, {"HOME", "/home/u"}};
  expected.daemon_binary = "/b/bin/d";
  expected.daemon_args = {"--root", "/srv/state"};
  expected.launcher_cli_binary = "/b/bin/korvo";
  expected.shell_binary = "/b/bin/shell";
  expected.apps_ui_binary = "/b/bin/ui";
  expected.launcher_ui_binary = "/b/bin/l";
  expected.mobile_ui_binary = "/b/bin/m";
  expected.extension_install->bundle_path = "/b/x.kext";
  expected.install_apk_paths = {"/b/a.apk"};
  expected.provisioned_apks[0].apk_path = "/b/p.apk";
  expected.apk_path = "/b/t.apk";
  expected.session_dir = "/run/r/session";
  expected.capsule->esb_path = "/b/g.esb";
  expected.capsule->input_profile_path = "/srv/state/input.json";
  EXPECT_EQ(m, expected);
}

TEST(CapsuleRoots, ExpansionStopsAtTheFirstFault) {
  LaunchManifest m = tokened();
  m.daemon_args[1] = "x@KORVO_STATE_ROOT@";
  EXPECT_EQ(outcome(manifest_expand_path_tokens(m, "/b", "/s", "/r", "/h")),
            "error: Capsule path token must start the value: x@KORVO_STATE_ROOT@");
  EXPECT_EQ(m.daemon_binary, "/b/bin/d");                       // before the fault: rewritten
  EXPECT_EQ(m.launcher_cli_binary, "@KORVO_BUNDLE_ROOT@/bin/korvo");  // after it: untouched

  // Roots are checked in order, before any field is touched.
  for (auto [bundle, state, runtime, home, error] :
       {std::tuple{"b", "s", "/r", "/h", "Capsule root must be absolute: b"},
        std::tuple{"/b", "/s/..", "r", "/h", "Capsule root contains traversal: /s/.."},
        std::tuple{"/b", "/s", "/r", "/h/../..", "Capsule root contains traversal: /h/../.."}}) {
    LaunchManifest untouched = tokened();
    EXPECT_EQ(outcome(manifest_expand_path_tokens(untouched, bundle, state, runtime, home)),
              std::string("error: ") + error);
    EXPECT_EQ(untouched, tokened());
  }
}

TEST(CapsuleRoots, DefaultRootsFollowTheProductOrTheHostPackage) {
  TempDir tmp;
  const std::string base = tmp.str() + "/korvo-" + std::to_string(::geteuid());
  auto roots_of = [&](LaunchManifest m, std::optional<std::string_view> runtime_base) -> std::string {
    m.remote_root = "@KORVO_STATE_ROOT@";
    m.session_dir = "@KORVO_RUNTIME_ROOT@";
    auto s = manifest_resolve_default_capsule_roots(m, "/b", "/home/u", runtime_base, tmp.str());
    return s ? m.remote_root + " " + m.session_dir : "error: " + s.error().text;
  };
  LaunchManifest capsule;
  capsule.capsule = CapsulePolicy{};
  capsule.capsule->product_id = "com.example.game";
  capsule.capsule->delivery = CapsuleDelivery::SteamDepot;
  // The Capsule's own policy decides, whatever the host package says.
  capsule.host_package_id = "Not An Id";
  EXPECT_EQ(roots_of(capsule, std::nullopt),
            "/home/u/.local/share/korvo/capsules/com.example.game/steam " + base + "/korvo-c/c3460848847eb4b4/s");
  capsule.capsule->delivery = CapsuleDelivery::Archive;
  EXPECT_EQ(roots_of(capsule, "/run/user/1000"),
            "/home/u/.local/share/korvo/capsules/com.example.game/archive /run/user/1000/korvo-c/c3460848847eb4b4/a");
  EXPECT_EQ(roots_of(capsule, "xdg"), "error: Capsule root must be absolute: xdg/korvo-c/c3460848847eb4b4/a");
  capsule.capsule->product_id = "Game";
  EXPECT_EQ(roots_of(capsule, "/run/user/1000"), "error: invalid Capsule product_id Game");

  LaunchManifest host;
  host.host_package_id = "org.example.app";
  EXPECT_EQ(roots_of(host, "/run/user/1000"), "/home/u/.local/share/org.example.app /run/user/1000/org.example.app");
  host.host_package_id = "org.Example";
  EXPECT_EQ(roots_of(host, "/run/user/1000"), "error: invalid Capsule product_id org.Example");

  LaunchManifest plain;
  plain.daemon_binary = "@KORVO_HOME@/x";
  ASSERT_EQ(outcome(manifest_resolve_default_capsule_roots(plain, "/b", "/home/u", std::nullopt, tmp.str())), "ok");
  EXPECT_EQ(plain.daemon_binary, "@KORVO_HOME@/x");
}

TEST(CapsuleRoots, PrivateRuntimeBaseBelongsToTheUserAlone) {
  TempDir tmp;
  const std::string base = tmp.str() + "/korvo-" + std::to_string(::geteuid());
  ASSERT_EQ(outcome(per_user_runtime_base(tmp.str())), base);
  struct stat st {};
  ASSERT_EQ(::stat(base.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
  ASSERT_EQ(outcome(per_user_runtime_base(tmp.str())), base);
  ASSERT_EQ(::stat(base.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  TempDir other;
  const std::string elsewhere = other.str() + "/target";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  std::filesystem::remove(base);
  std::filesystem::create_directory_symlink(elsewhere, base);
  EXPECT_EQ(outcome(per_user_runtime_base(tmp.str())), "error: runtime directory " + base + " is a symbolic link");

  std::filesystem::remove(base);
  { std::ofstream(base) << "x"; }
  EXPECT_EQ(outcome(per_user_runtime_base(tmp.str())), "error: runtime directory " + base + " is not a directory");

  if (::geteuid() == 0) {  // only root can give a directory to someone else
    std::filesystem::remove(base);
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    ASSERT_EQ(::chown(base.c_str(), 12345, 12345), 0);
    EXPECT_EQ(outcome(per_user_runtime_base(tmp.str())),
              "error: runtime directory " + base + " is not owned by the current user");
  }
}

}  // namespace
}  // namespace korvo::manifest
