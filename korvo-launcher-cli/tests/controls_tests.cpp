/*
 * Runs the controls commands against a scripted daemon and checks the printed text, the error text
 * and the requests that reached the daemon. A test queues a reply with `answer` under a request's
 * name, runs a command through `controls`, and then compares the outcome, so the reply has to be
 * in place before the command runs. Profiles come from one builder with fixed values, which lets
 * the same call supply both the input and the expected result. Files go into the fixture's `dir`,
 * apart from the full-disk test, which uses a small file system of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "execute/execute.hpp"
#include "family_fixture.hpp"
#include "korvo/protocol/finite_numbers.hpp"
#include "korvo/support/file.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;
using korvo::testing::DaemonSocket;
namespace reply = korvo::testing::reply;

// Both literals are dereferenced straight after parsing, so they must stay well-formed UUIDs. The
// expected strings below repeat them by hand, so a change here has to be made there too.
const p::Uuid racer_id = *p::Uuid::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff");
const p::Uuid other_id = *p::Uuid::parse("00000000-0000-4000-8000-000000000001");

// Equal arguments give equal profiles, so a test can compare a request with a fresh call instead
// of keeping the original. The default revision 3 is also what the written profile files carry.
p::InputProfile profile(p::Uuid id, std::string name, std::uint64_t revision = 3) {
  p::InputProfile out;
  out.schema_version = 1;
  out.id.value = id;
  out.revision = revision;
  out.name = std::move(name);
  p::DeviceLayout layout;
  layout.id = "pad";
  layout.name = "Pad";
  // The first -1.0f is the minimum and the last 1.5f the curve. Two tests look for these values by
  // their JSON text in order to replace them, so changing either one stops those tests at their
  // ASSERT_NE.
  layout.axis_calibrations.push_back({p::GamepadAxis::LeftY, -1.0f, 1.0f, 0.1f, false, 1.5f});
  out.device_layouts.push_back(layout);
  return out;
}

struct Controls : testing::FamilyTest {
  // Capturing by reference is fine as long as `run` calls the lambda before it returns, because
  // `command` lives only as long as this call.
  testing::Outcome controls(CliCommand command) {
    return run([&] { return run_daemon_command(command, endpoint); });
  }
};

TEST_F(Controls, ListCreateSaveImport) {
  // The rows are expected in the order of the answer, and revision 0 is printed like any other
  // number.
  answer("ListInputProfiles", response::InputProfiles{{{profile(racer_id, "Racer pad"), profile(other_id, "Blank", 0)}}});
  EXPECT_EQ(controls(command::ControlsList{}).out,
            "6f9619ff-8b86-d011-b42d-00c04fc964ff revision=3 Racer pad\n"
            "00000000-0000-4000-8000-000000000001 revision=0 Blank\n");
  answer("ListInputProfiles", response::InputProfiles{});
  EXPECT_EQ(controls(command::ControlsList{}).out, "");

  answer("CreateInputProfileFromTemplate", response::InputProfile{{profile(other_id, "Mine", 1)}});
  EXPECT_EQ(controls(command::ControlsCreate{p::InputProfileTemplate::TouchDualStick, "Mine"}).out,
            "00000000-0000-4000-8000-000000000001 revision=1 Mine\n");
  // Looks at the raw body, which pins the wire spelling of the enum value. It has to come before
  // the next command, since back() is the latest request.
  EXPECT_NE(daemon->requests().back().body.find(R"("template":"touch_dual_stick")"), std::string::npos);
  // An answer without a profile is an error for create, while show and export further down report
  // the same empty answer as a profile that was not found.
  answer("CreateInputProfileFromTemplate", response::InputProfile{});
  EXPECT_EQ(controls(command::ControlsCreate{p::InputProfileTemplate::Blank, "x"}).error(),
            "unexpected admin payload: InputProfile(None)");

  // The daemon's copy is printed, with its revision.
  const std::string file = write("racer.json", p::input_profile_to_pretty_json(profile(racer_id, "Racer pad")));
  // The file holds revision 3 and the two answers carry 4 and 5, so a command that echoed its own
  // input would print 3 and fail here.
  answer("SaveInputProfile", response::InputProfile{{profile(racer_id, "Racer pad", 4)}});
  EXPECT_EQ(controls(command::ControlsSave{file}).out, "6f9619ff-8b86-d011-b42d-00c04fc964ff revision=4 Racer pad\n");
  answer("ImportInputProfile", response::InputProfile{{profile(racer_id, "Racer pad", 5)}});
  EXPECT_EQ(controls(command::ControlsImport{file}).out, "6f9619ff-8b86-d011-b42d-00c04fc964ff revision=5 Racer pad\n");
  // The request still carries revision 3, so the file's content went out unchanged.
  EXPECT_EQ(sent<request::SaveInputProfile>()[0].profile, profile(racer_id, "Racer pad"));
  EXPECT_EQ(sent<request::ImportInputProfile>()[0].profile, profile(racer_id, "Racer pad"));
}

TEST_F(Controls, ProfileFilesThatDoNotReadSendNothing) {
  const std::string missing = dir / "missing.json";
  const std::string broken = write("broken.json", "{\"schema_version\": 1,");
  // A complete profile followed by a second JSON value: reading has to consume the whole file, not
  // stop at the end of the first value.
  const std::string extra = write("extra.json", p::input_profile_to_pretty_json(profile(racer_id, "x")) + " {}");
  for (const CliCommand& c : {CliCommand(command::ControlsSave{missing}), CliCommand(command::ControlsValidate{missing})}) {
    EXPECT_EQ(controls(c).error(), "failed to read " + missing + ": No such file or directory (os error 2)");
  }
  // Compares just the start of the message, which leaves the parser's own wording after the path
  // free to change.
  EXPECT_TRUE(controls(command::ControlsImport{broken}).error().starts_with("failed to parse " + broken + ": "));
  EXPECT_TRUE(controls(command::ControlsValidate{extra}).error().starts_with("failed to parse " + extra +
                                                                            ": trailing characters at line"));
  // Beyond a float's range: it would read as infinity and go out as null.
  std::string document = p::input_profile_to_pretty_json(profile(racer_id, "x"));
  const std::string minimum = "\"minimum\": -1.0";
  // Without this check a changed number format would pass npos to replace, which throws instead of
  // showing the document that did not match.
  ASSERT_NE(document.find(minimum), std::string::npos) << document;
  // 1e300 is valid JSON and fits a double, but a float ends near 3.4e38, so the refusal comes from
  // the range check and not from the syntax.
  document.replace(document.find(minimum), minimum.size(), "\"minimum\": 1e300");
  const std::string huge = write("huge.json", document);
  for (const CliCommand& c : {CliCommand(command::ControlsSave{huge}), CliCommand(command::ControlsValidate{huge}),
                              CliCommand(command::ControlsImport{huge})}) {
    EXPECT_EQ(controls(c).error(), "failed to parse " + huge +
                                       ": device_layouts[0].axis_calibrations[0].minimum is out of range for its number type");
  }
  // Placed after all the commands, so one check covers the missing, broken, trailing and
  // out-of-range files together.
  EXPECT_TRUE(sent_variants().empty());
}

TEST_F(Controls, ShowAndExportWriteTheSameDocument) {
  // The count of 2 serves both commands below, show and then export.
  answer("GetInputProfile", response::InputProfile{{profile(racer_id, "Racer pad")}}, 2);
  auto shown = controls(command::ControlsShow{racer_id});
  EXPECT_EQ(shown.out, p::input_profile_to_pretty_json(profile(racer_id, "Racer pad")) + "\n");
  const std::string path = dir / "export.json";
  auto exported = controls(command::ControlsExport{racer_id, path});
  EXPECT_EQ(exported.out, "exported 6f9619ff-8b86-d011-b42d-00c04fc964ff to " + path + "\n");
  // Includes the final newline. A missing file would read as "" here and fail, because the shown
  // text is not empty.
  EXPECT_EQ(read_file(path).value_or(""), shown.out);
  EXPECT_EQ(sent<request::GetInputProfile>()[0].profile_id, racer_id);

  answer("GetInputProfile", response::InputProfile{}, 2);
  EXPECT_EQ(controls(command::ControlsShow{other_id}).error(),
            "input profile 00000000-0000-4000-8000-000000000001 was not found");
  EXPECT_EQ(controls(command::ControlsExport{other_id, dir / "none.json"}).error(),
            "input profile 00000000-0000-4000-8000-000000000001 was not found");
  // The failed export must not leave an empty file behind.
  EXPECT_FALSE(read_file(dir / "none.json"));

  // The daemon does return the profile this time, so the error comes from writing to a path that
  // is a directory.
  answer("GetInputProfile", response::InputProfile{{profile(racer_id, "Racer pad")}});
  EXPECT_EQ(controls(command::ControlsExport{racer_id, dir.str()}).error(),
            "failed to write " + dir.str() + ": Is a directory (os error 21)");
}

// An export to a link writes the file the link names and keeps the link, also where that file is
// not there yet (as the shell's `>` does); a loop is refused with the system's text and stays.
TEST_F(Controls, AnExportToALinkWritesWhereTheLinkLeads) {
  answer("GetInputProfile", response::InputProfile{{profile(racer_id, "Racer pad")}}, 2);
  const std::string dangling = dir / "dangling.json", loop = dir / "loop.json";
  // A relative target is resolved from the link's own directory, so this leads to new.json inside
  // `dir` whatever the working directory is.
  std::filesystem::create_symlink("new.json", dangling);
  // A link that names itself, so following it can't end and the system gives up with error 40.
  std::filesystem::create_symlink("loop.json", loop);
  auto exported = controls(command::ControlsExport{racer_id, dangling});
  EXPECT_EQ(exported.error(), "");
  EXPECT_EQ(exported.out, "exported 6f9619ff-8b86-d011-b42d-00c04fc964ff to " + dangling + "\n");
  // is_symlink looks at the link itself. An export that renamed a finished file over this path
  // would turn it into a regular file and fail here.
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_EQ(read_file(dir / "new.json").value_or(""), p::input_profile_to_pretty_json(profile(racer_id, "Racer pad")) + "\n");
  EXPECT_EQ(controls(command::ControlsExport{racer_id, loop}).error(),
            "failed to write " + loop + ": Too many levels of symbolic links (os error 40)");
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

// An export over an earlier one on a disk with no room left fails with the reason and leaves the
// earlier document whole, with no temporary file beside it.
TEST_F(Controls, AnExportOnAFullDiskLeavesTheEarlierOneWhole) {
  korvo::testing::FullDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string path = disk / "old.json";
  answer("GetInputProfile", response::InputProfile{{profile(racer_id, "Racer pad")}});
  // An ASSERT, because the comparison at the end means nothing unless a first document was
  // written. It must also happen before the disk is filled.
  ASSERT_EQ(controls(command::ControlsExport{racer_id, path}).error(), "");
  const std::string before = read_file(path).value_or("");
  ASSERT_TRUE(disk.fill());
  // Longer than the block the earlier document would give back if it were truncated first.
  answer("GetInputProfile", response::InputProfile{{profile(racer_id, std::string(6000, 'r'))}});
  EXPECT_EQ(controls(command::ControlsExport{racer_id, path}).error(),
            "failed to write " + path + ": No space left on device (os error 28)");
  EXPECT_EQ(read_file(path).value_or(""), before);
  // A leftover temporary file would bring the count to 4.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(disk.str())) ++files;
  EXPECT_EQ(files, 3u);  // the filler, its probe and the earlier document
}

// A number too large for a float reads as infinity; written back it would be null, which no
// reader takes, so show and export refuse the profile instead.
TEST_F(Controls, NonFiniteNumbersAreNeverWritten) {
  // The message is serialized with finite numbers and edited as text afterwards, because an
  // infinity in the profile itself would not be written as a number.
  std::string wire = p::to_json(p::ProtocolMessage(
      p::message::AdminResponse{{2, response::InputProfile{{profile(racer_id, "Racer pad")}}}}));
  // The wire form is compact, with no space after the colon, unlike the pretty form searched for
  // in the profile file test.
  const std::string curve = "\"curve\":1.5";
  ASSERT_NE(wire.find(curve), std::string::npos) << wire;
  wire.replace(wire.find(curve), curve.size(), "\"curve\":1e39");
  // Sends the edited text as it stands. 1e39 is above the float limit of about 3.4e38, so the
  // client reads the curve as infinity.
  daemon->script(DaemonSocket::Admin, "GetInputProfile", reply::Body{wire}, 2);
  const std::string expected =
      "input profile 6f9619ff-8b86-d011-b42d-00c04fc964ff cannot be written as JSON: "
      "device_layouts[0].axis_calibrations[0].curve is inf";
  auto shown = controls(command::ControlsShow{racer_id});
  EXPECT_EQ(shown.error(), expected);
  // The check has to come before any output, or part of a document would already be printed when
  // the error is raised.
  EXPECT_EQ(shown.out, "");
  const std::string path = dir / "export.json";
  EXPECT_EQ(controls(command::ControlsExport{racer_id, path}).error(), expected);
  EXPECT_FALSE(read_file(path));

  auto bad = profile(racer_id, "Racer pad");
  // Tests the finder directly with NaN, the other kind of non-finite value; the path it reports
  // carries the index of both the layout and the axis.
  bad.device_layouts[0].axis_calibrations[0].flat = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(p::first_non_finite_number(bad),
            (p::NonFiniteNumber{"device_layouts[0].axis_calibrations[0].flat", "NaN"}));
  EXPECT_EQ(p::first_non_finite_number(profile(racer_id, "fine")), std::nullopt);
}

TEST_F(Controls, Validate) {
  const std::string file = write("racer.json", p::input_profile_to_pretty_json(profile(racer_id, "Racer pad")));
  // The flag and the error text must agree: valid without a text passes, invalid with a text
  // reports that text. The two mixed forms contradict themselves and are reported as an unexpected
  // payload, not as a verdict on the profile.
  struct Case {
    bool valid;
    const char* error_in_answer;  // none when null
    std::string out;
    std::string error;
  } cases[] = {
      {true, nullptr, "valid\n", ""},
      {false, "too many layers", "", "invalid input profile: too many layers"},
      {true, "odd", "", R"(unexpected admin payload: InputProfileValidation { valid: true, error: Some("odd") })"},
      {false, nullptr, "", "unexpected admin payload: InputProfileValidation { valid: false, error: None }"},
  };
  for (const auto& c : cases) {
    response::InputProfileValidation validation;
    validation.valid = c.valid;
    if (c.error_in_answer) validation.error = c.error_in_answer;
    answer("ValidateInputProfile", validation);
    auto out = controls(command::ControlsValidate{file});
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.error(), c.error);
  }
}

TEST_F(Controls, AssignmentsDeleteAndEdit) {
  p::ProfileAssignments table;
  // org.zeta goes in first, yet the expected rows start with com.alpha, so the output is ordered
  // by package name and not by insertion.
  table.packages["org.zeta"].value = other_id;
  table.packages["com.alpha"].value = racer_id;
  answer("GetInputProfileAssignments", response::InputProfileAssignments{{table}});
  answer("AssignInputProfile", response::InputProfileAssignments{{table}});
  // An empty table is a success that prints nothing, not even a blank line.
  answer("ClearAppInputProfile", response::InputProfileAssignments{{}});
  const std::string lines =
      "com.alpha 6f9619ff-8b86-d011-b42d-00c04fc964ff\norg.zeta 00000000-0000-4000-8000-000000000001\n";
  EXPECT_EQ(controls(command::ControlsAssignments{}).out, lines);
  EXPECT_EQ(controls(command::ControlsAssign{"com.alpha", racer_id}).out, lines);
  EXPECT_EQ(controls(command::ControlsClear{"org.zeta"}).out, "");
  EXPECT_EQ(sent<request::AssignInputProfile>()[0], (request::AssignInputProfile{"com.alpha", racer_id}));

  // The daemon's package names are escaped as every report escapes its names: a row stays one
  // row and drives no terminal.
  p::ProfileAssignments hostile;
  hostile.packages["evil\x1b[31mRED\rX\nY"].value = racer_id;
  const std::string row = "evil\\u{1b}[31mRED\\rX\\nY 6f9619ff-8b86-d011-b42d-00c04fc964ff\n";
  answer("GetInputProfileAssignments", response::InputProfileAssignments{{hostile}});
  answer("AssignInputProfile", response::InputProfileAssignments{{hostile}});
  answer("ClearAppInputProfile", response::InputProfileAssignments{{hostile}});
  EXPECT_EQ(controls(command::ControlsAssignments{}).out, row);
  EXPECT_EQ(controls(command::ControlsAssign{"evil", racer_id}).out, row);
  EXPECT_EQ(controls(command::ControlsClear{"org.zeta"}).out, row);

  answer("DeleteInputProfile", response::Ack{});
  answer("OpenAppControlsEditor", response::Ack{});
  auto deleted = controls(command::ControlsDelete{racer_id});
  EXPECT_EQ(deleted.error(), "");
  EXPECT_EQ(deleted.out, "");
  EXPECT_EQ(controls(command::ControlsEdit{"com.alpha"}).out, "");
  // The token is sent as an explicit null, so dropping the key from the request would fail here.
  EXPECT_NE(daemon->requests().back().body.find(R"("activation_token":null)"), std::string::npos)
      << daemon->requests().back().body;
  // A well-formed answer of the wrong kind must not pass for a successful delete, even though
  // success itself prints nothing.
  answer("DeleteInputProfile", response::InputProfiles{});
  EXPECT_EQ(controls(command::ControlsDelete{racer_id}).error(), "unexpected admin payload: InputProfiles([])");
}

}  // namespace
}  // namespace korvo::cli
