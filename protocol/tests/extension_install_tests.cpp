// The label by which a client follows its extension install on the shell-event stream.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "korvo/protocol/extension_install.hpp"

namespace korvo::protocol {
namespace {

TEST(ExtensionInstallLabel, IsTheBundlesStemWhenThereIsOneThatIsNotBlank) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/tmp/bundles/cool-mod.korvoext", "cool-mod"},
      {"cool.mod.zip", "cool.mod"},
      {"dir/.hidden", ".hidden"},
      {"dir/name.", "name"},
      {"dir/plain/", "plain"},
      {"dir/  .zip", "extension"},       // blank before the extension
      {"dir/ padded .zip", " padded "},  // used untrimmed
      {"dir/..ext", "."},                // stems of dots alone are not blank
      {"dir/...zip", ".."},
      {"dir/.", "."},
      {".", "."},
      {"dir/..", "extension"},
      {"/", "extension"},
      {"", "extension"},
      {"dir/\xff\xfe.zip", "extension"},  // not UTF-8
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(extension_install_label(path), name) << path;
}

}  // namespace
}  // namespace korvo::protocol
