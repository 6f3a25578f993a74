// Every message type, each variant of every payload, shows its declared names in its text form.
#include "text_form_coverage.hpp"

namespace korvo::protocol {
namespace {

using text_form_coverage::expect_names_shown;

TEST(TextFormCoverage, EveryMessageTypeShowsItsDeclaredNames) {
  KORVO_PROTOCOL_MESSAGES_TEXT_TYPES(KORVO_EXPECT_NAMES_SHOWN)
}

}  // namespace
}  // namespace korvo::protocol
