// Texts from anywhere reach the scrubber and the event writer; endpoint texts reach the parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "korvo/error_tracking/client.hpp"
#include "korvo/error_tracking/scrub.hpp"
#include "korvo/support/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvo::error_tracking;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view home = input.substr(0, std::min<std::size_t>(input.size(), size ? data[0] % 8 : 0));
  std::string_view text = input.substr(home.size());

  // What leaves is either the whole-text replacement or free of every sensitive word.
  std::string scrubbed = scrub_text_with(text, home, "https://k@h/1");
  if (scrubbed != "[redacted sensitive message]") {
    const std::string lowered = korvo::ascii_lower(scrubbed);
    for (std::string_view word : {"authorization", "password", "passwd", "secret", "token=", "dsn="}) {
      if (lowered.find(word) != std::string::npos) std::abort();
    }
  }

  Event event;
  event.message = std::string(text);
  event.tags = {{std::string(home), scrubbed}};
  if (!korvo::utf8_valid(event_to_json(event))) std::abort();

  (void)parse_dsn(input);
  (void)is_blank(input);
  return 0;
}
