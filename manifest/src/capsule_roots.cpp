/*
 * Turns path tokens in a launch manifest into absolute paths. Control normally starts in
 * manifest_resolve_default_capsule_roots, which builds the state and runtime roots and passes them
 * with the bundle and home roots to manifest_expand_path_tokens. That function normalises the four
 * roots before it touches any field, then runs each path field through manifest_expand_value,
 * which splits lists and gives the pieces to expand_piece. The same normaliser,
 * capsule_root_check, handles both roots and expanded paths, so the containment test compares like
 * with like. The first failure ends the run and is returned, with earlier fields already
 * rewritten.
 */
#include "korvo/manifest/capsule_roots.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <functional>

#include <fmt/format.h>

#include "korvo/support/path.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::manifest {
namespace {

std::unexpected<Error> refuse(std::string message) {
  return fail(ErrorKind::InvalidInput, std::move(message));
}

// Pairs a token with the CapsuleRoots member that replaces it, so one loop serves all the roots.
struct Token {
  std::string_view text;
  const std::string CapsuleRoots::*root;
};
constexpr std::array<Token, 4> kTokens = {{
    {kBundleRootToken, &CapsuleRoots::bundle},
    {kStateRootToken, &CapsuleRoots::state},
    {kRuntimeRootToken, &CapsuleRoots::runtime},
    {kHomeToken, &CapsuleRoots::home},
}};

// Finds a token anywhere, not just at the start, so that expand_piece can refuse a misplaced one
// instead of passing it through as plain text.
bool holds_token(std::string_view value) {
  for (const Token& t : kTokens) {
    if (value.find(t.text) != std::string_view::npos) return true;
  }
  return false;
}

// True when `path` is `root` or lies below it, both normalised.
bool inside(std::string_view path, std::string_view root) {
  // Needed because the test below looks for a "/" right after the root: for "/a" under "/" it
  // would see "a" and answer false.
  if (root == "/") return true;
  // Equality is tested first, so the index is in range when a longer path starts with the root.
  // The "/" keeps "/data2" from counting as inside "/data".
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

// A piece without a token comes back unchanged and unchecked, relative or not. With home
// "/home/u", "@KORVO_HOME@//x/./y" becomes "/home/u/x/y", while "@KORVO_HOME@x" and
// "dir=@KORVO_HOME@" are refused.
Result<std::string> expand_piece(std::string_view piece, const CapsuleRoots& roots) {
  if (!holds_token(piece)) return std::string(piece);
  for (const Token& t : kTokens) {
    if (!piece.starts_with(t.text)) continue;
    std::string_view rest = piece.substr(t.text.size());
    if (!rest.empty() && rest.front() != '/') {
      return refuse(fmt::format("Capsule path token must be followed by '/': {}", piece));
    }
    while (rest.starts_with('/')) rest.remove_prefix(1);
    const std::string& root = roots.*(t.root);
    // Normalises the joined path and refuses any ".." component in the rest, even one that would
    // stay below the root.
    auto checked = capsule_root_check(path_join(root, rest));
    if (!checked) return checked;
    // The rules above already keep every path inside its root; this guards that promise.
    if (!inside(*checked, root)) {
      return refuse(fmt::format("Capsule path escapes its root: {}", *checked));
    }
    return checked;
  }
  return refuse(fmt::format("Capsule path token must start the value: {}", piece));
}

}  // namespace

Status capsule_validate_product_id(std::string_view id) {
  std::size_t segments = 0;
  bool valid = true;
  std::size_t start = 0;
  while (valid) {
    std::size_t dot = id.find('.', start);
    std::string_view segment = id.substr(start, dot == std::string_view::npos ? dot : dot - start);
    ++segments;
    // The empty test comes first because front() on an empty segment is undefined. It also refuses
    // "a..b", ".a" and "a.".
    valid = !segment.empty() && segment.front() >= 'a' && segment.front() <= 'z';
    for (char c : segment) {
      valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (!valid || segments < 2) return refuse(fmt::format("invalid Capsule product_id {}", id));
  return {};
}

// Works on the text alone and never consults the file system, so links are not resolved and the
// path need not exist. "/a//b/./" gives "/a/b".
Result<std::string> capsule_root_check(std::string_view path) {
  if (!path.starts_with('/')) {
    return refuse(fmt::format("Capsule root must be absolute: {}", utf8_lossy(path)));
  }
  std::string out;
  // The bound includes path.size() so that an empty last component is visited too; start then
  // becomes size + 1 and the loop ends.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view component = path.substr(start, slash - start);
    start = slash + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      return refuse(fmt::format("Capsule root contains traversal: {}", utf8_lossy(path)));
    }
    out.push_back('/');
    out.append(component);
  }
  if (!utf8_valid(path)) {
    return refuse(fmt::format("Capsule root is not valid UTF-8: {}", utf8_lossy(path)));
  }
  // A path made only of "/" and "." components leaves nothing behind, and it stands for the root
  // directory.
  if (out.empty()) out.push_back('/');
  return out;
}

// Splits the value as written, before any replacement, so a ":" inside a root is never taken for a
// separator. "unix:@KORVO_RUNTIME_ROOT@/bus" has the pieces "unix", kept as it is, and the token
// path, which is expanded. Empty pieces and their colons are kept.
Result<std::string> manifest_expand_value(std::string_view value, const CapsuleRoots& roots) {
  if (!holds_token(value)) return std::string(value);
  if (value.find(':') == std::string_view::npos) return expand_piece(value, roots);
  std::string out;
  for (std::size_t start = 0;;) {
    std::size_t colon = value.find(':', start);
    auto piece = expand_piece(value.substr(start, colon == std::string_view::npos ? colon : colon - start), roots);
    if (!piece) return piece;
    out += *piece;
    if (colon == std::string_view::npos) return out;
    out.push_back(':');
    start = colon + 1;
  }
}

Status manifest_expand_path_tokens(LaunchManifest& m, std::string_view bundle_root,
                                   std::string_view state_root, std::string_view runtime_root,
                                   std::string_view home) {
  CapsuleRoots roots;
  for (auto [given, root] : {std::pair{bundle_root, &roots.bundle}, std::pair{state_root, &roots.state},
                             std::pair{runtime_root, &roots.runtime}, std::pair{home, &roots.home}}) {
    auto checked = capsule_root_check(given);
    if (!checked) return std::unexpected(std::move(checked.error()));
    *root = std::move(*checked);
  }

  // The fields in their fixed order; the first failure stops the run.
  std::vector<std::string*> fields = {&m.remote_root, &m.control_socket_path, &m.daemon_binary};
  for (std::string& arg : m.daemon_args) fields.push_back(&arg);
  fields.insert(fields.end(), {&m.launcher_cli_binary, &m.shell_binary, &m.apps_ui_binary});
  if (m.launcher_ui_binary) fields.push_back(&*m.launcher_ui_binary);
  if (m.mobile_ui_binary) fields.push_back(&*m.mobile_ui_binary);
  // Only the values are expanded; a token in a variable's name stays as it is.
  for (EnvEntry& e : m.env) fields.push_back(&e.value);
  if (m.extension_install) fields.push_back(&m.extension_install->bundle_path);
  for (std::string& path : m.install_apk_paths) fields.push_back(&path);
  for (ProvisionedApk& apk : m.provisioned_apks) fields.push_back(&apk.apk_path);
  if (m.apk_path) fields.push_back(&*m.apk_path);
  fields.push_back(&m.session_dir);
  if (m.capsule) {
    fields.push_back(&m.capsule->esb_path);
    if (m.capsule->input_profile_path) fields.push_back(&*m.capsule->input_profile_path);
  }
  for (std::string* field : fields) {
    auto expanded = manifest_expand_value(*field, roots);
    if (!expanded) return std::unexpected(std::move(expanded.error()));
    *field = std::move(*expanded);
  }
  return {};
}

Status manifest_resolve_default_capsule_roots(LaunchManifest& m, std::string_view bundle_root,
                                              std::string_view home,
                                              std::optional<std::string_view> runtime_base,
                                              std::string_view tmp_dir) {
  std::string state;
  std::vector<std::string_view> runtime_below;
  // Declared out here because runtime_below holds views: the hash must outlive the branch that
  // fills it, up to the loop that joins the parts.
  std::string hash;
  if (m.capsule) {
    // Both tables are indexed by the CapsuleDelivery value, so their order must follow the
    // enumerators and a new delivery needs an entry in each.
    static constexpr std::string_view kDeliveryDir[] = {"archive", "flatpak", "direct", "steam"};
    static constexpr std::string_view kDeliveryLetter[] = {"a", "f", "d", "s"};
    const CapsulePolicy& c = *m.capsule;
    // The id becomes a path component below; a valid one holds no "/" and cannot be "..".
    if (auto ok = capsule_validate_product_id(c.product_id); !ok) return ok;
    auto delivery = static_cast<std::size_t>(c.delivery);
    state = path_join(path_join(path_join(home, ".local/share/korvo/capsules"), c.product_id),
                      kDeliveryDir[delivery]);
    hash = Sha256::hex(Sha256::of(c.product_id)).substr(0, 16);
    // This part has the same length for every id: "korvo-c", 16 hex digits and one letter, 26
    // characters with the two slashes.
    runtime_below = {"korvo-c", hash, kDeliveryLetter[delivery]};
  } else if (m.host_package_id) {
    if (auto ok = capsule_validate_product_id(*m.host_package_id); !ok) return ok;
    state = path_join(path_join(home, ".local/share"), *m.host_package_id);
    runtime_below = {*m.host_package_id};
  } else {
    return {};
  }

  std::string runtime;
  if (runtime_base) {
    runtime = std::string(*runtime_base);
  } else {
    auto base = per_user_runtime_base(tmp_dir);
    if (!base) return std::unexpected(std::move(base.error()));
    runtime = std::move(*base);
  }
  for (std::string_view part : runtime_below) runtime = path_join(runtime, part);
  return manifest_expand_path_tokens(m, bundle_root, state, runtime, home);
}

Result<std::string> per_user_runtime_base(std::string_view tmp_dir) {
  uid_t uid = ::geteuid();
  std::string path = path_join(tmp_dir, fmt::format("korvo-{}", uid));
  // A directory that already exists is accepted here, since an earlier run may have made it; the
  // checks below decide whether it can be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(Error::from_errno(errno, fmt::format("create runtime directory {}", path)));
  }
  // Opened without following links, so the checks and the mode change are on the directory
  // itself and not on whatever a name in a shared directory may point to.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // Saved at once, because the lstat call may overwrite errno.
    int err = errno;
    struct stat link {};
    // The open already failed, so this lookup only picks the clearer message; either way the
    // directory is refused.
    if ((err == ELOOP || err == ENOTDIR) && ::lstat(path.c_str(), &link) == 0) {
      if (S_ISLNK(link.st_mode)) return refuse(fmt::format("runtime directory {} is a symbolic link", path));
      return refuse(fmt::format("runtime directory {} is not a directory", path));
    }
    return std::unexpected(Error::from_errno(err, fmt::format("open runtime directory {}", path)));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return std::unexpected(Error::from_errno(errno, fmt::format("stat runtime directory {}", path)));
  }
  if (st.st_uid != uid) {
    return refuse(fmt::format("runtime directory {} is not owned by the current user", path));
  }
  // A mode of 0755 has 055 left under the mask and is reset to 0700; a mode without group or other
  // bits is left alone. The owner was checked first, so another user's directory is never changed.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
    return std::unexpected(Error::from_errno(errno, fmt::format("chmod runtime directory {}", path)));
  }
  return path;
}

}  // namespace korvo::manifest
