#include "korvo/protocol/identity_values.hpp"

#include <gtest/gtest.h>

namespace korvo::protocol {
namespace {

TEST(IdentityValues, PresetIdsMatchExactlyAndRoundTrip) {
  EXPECT_EQ(parse_identity_preset_name("redmi-note-13"), PredefinedDeviceIdentity::XiaomiRedmiNote13);
  for (const char* text : {"Pixel9", "pixel 9", "pixel9 ", "", "custom"})
    EXPECT_EQ(parse_identity_preset_name(text), std::nullopt) << '"' << text << '"';
  for (const auto& [id, preset] : identity_preset_ids) EXPECT_EQ(parse_identity_preset_name(identity_preset_id(preset)), preset);
  EXPECT_EQ(identity_preset_label(PredefinedDeviceIdentity::OnePlus12), "OnePlus 12");
}

TEST(IdentityValues, ResolvingTrimsEachFieldAndDropsBlanks) {
  DeviceIdentityOverride typed;
  typed.model = "   ";
  typed.brand = "  Acme  ";
  typed.soc_model = "\u3000x\u00a0";  // Unicode white space, not only ASCII
  typed.device = "";
  DeviceIdentityOverride resolved;
  resolved.brand = "Acme";
  resolved.soc_model = "x";
  EXPECT_EQ(resolve_identity_override_fields(typed), resolved);
  EXPECT_FALSE(identity_override_is_empty(typed));

  DeviceIdentityOverride blanks;
  blanks.model = " ";
  blanks.board_platform = "\t\n";
  EXPECT_TRUE(identity_override_is_empty(blanks));
  EXPECT_TRUE(identity_override_is_empty({}));
  blanks.build_id = ".";
  EXPECT_FALSE(identity_override_is_empty(blanks));
}

}  // namespace
}  // namespace korvo::protocol
