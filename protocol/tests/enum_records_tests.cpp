// The protocol's own vocabularies: the install-phase catch-alls and the wire names of the enums
// whose names an error lists.
#include <gtest/gtest.h>

#include "korvo/protocol/enums.hpp"
#include "records_test_support.hpp"

namespace korvo::protocol {
namespace {

using namespace testing;

TEST(ProtocolEnums, InstallPhasesTakeAnyNameAndWriteItBackAsUnknown) {
  for (const char* doc : {R"("unknown")", R"("anything")", R"("Done")", R"("DONE")", R"("")", R"({"paused":null})",
                          R"({ "" : null })"}) {
    EXPECT_EQ(read_ok<ExtensionInstallPhase>(doc), ExtensionInstallPhase::Unknown) << doc;
    EXPECT_EQ(read_ok<AppStoreInstallPhase>(doc), AppStoreInstallPhase::Unknown) << doc;
  }
  EXPECT_EQ(read_ok<ExtensionInstallPhase>(R"("done")"), ExtensionInstallPhase::Done);
  EXPECT_EQ(read_ok<ExtensionInstallPhase>(R"("confirmation_required")"), ExtensionInstallPhase::ConfirmationRequired);
  EXPECT_EQ(read_ok<AppStoreInstallPhase>(R"("done")"), AppStoreInstallPhase::Done);
  EXPECT_EQ(to_json(read_ok<AppStoreInstallPhase>(R"("paused")")), R"("unknown")");
  EXPECT_EQ(to_json(read_ok<ExtensionInstallPhase>(R"({"rebooting":null})")), R"("unknown")");
  // The catch-all takes any name, not any value.
  expect_errors<AppStoreInstallPhase>({
      {R"({"anything":1})", "invalid type: integer `1`, expected unit at line 1 column 13"},
      {"3", "expected value at line 1 column 1"},
  });
}

TEST(ProtocolEnums, UnknownNamesListTheWireNames) {
  expect_errors<ExtensionKind>({
      {R"("bundle")", "unknown variant `bundle`, expected `host_extension` or `sandboxed_android_bundle` at line 1 column 8"},
  });
  expect_errors<PermissionState>({
      {R"({"Granted":1})", "invalid type: integer `1`, expected unit at line 1 column 12"},
      {R"({"granted":null})",
       "unknown variant `granted`, expected one of `Undecided`, `Granted`, `Denied` at line 1 column 10"},
  });
  expect_errors<NativeCodeMode>({
      {R"("pure_java")",
       "unknown variant `pure_java`, expected one of `pure-java`, `host`, `translated`, `unsupported` at line 1 column 11"},
  });
  expect_errors<PerformanceSessionStatus>({
      {R"("failed")",
       "unknown variant `failed`, expected one of `running`, `completed`, `incomplete`, `launch_failed` at line 1 "
       "column 8"},
  });
  expect_errors<InputProfileTemplate>({
      {R"("dual_stick")",
       "unknown variant `dual_stick`, expected one of `blank`, `native_gamepad`, `keyboard_mouse`, "
       "`touch_dual_stick`, `touch_single_stick` at line 1 column 12"},
  });
  expect_errors<IntentChooserFamily>({
      {R"("Url")",
       "unknown variant `Url`, expected one of `WebUrl`, `AudioAttachment`, `VideoAttachment`, `ImageAttachment`, "
       "`FileAttachment`, `OpenFile`, `ChooseFolder`, `SaveFile`, `ShareContent` at line 1 column 5"},
  });
}

}  // namespace
}  // namespace korvo::protocol
