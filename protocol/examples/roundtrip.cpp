// Reads each sample frame body named on the command line as an admin request, writes it back
// compact, reads that again and checks that both reads agree; a malformed body prints the
// reader's error. Stands in for the client's demo until the client exists.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "korvo/protocol/json.hpp"
#include "korvo/support/log.hpp"
#include "sample_types.hpp"

using namespace korvo::protocol;

int main(int argc, char** argv) {
  korvo::log::set_program_name("korvo-protocol-roundtrip");
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      korvo::log::info("failed to read {}", argv[i]);
      return 1;
    }
    std::stringstream body;
    body << in.rdbuf();
    auto request = read_json_document<samples::AdminRequest>(body.str());
    if (!request) {
      std::printf("%s: refused: %s\n", argv[i], request.error().text().c_str());
      continue;
    }
    const std::string compact = to_json(*request);
    auto again = read_json_document<samples::AdminRequest>(compact);
    const bool same = again && to_json(*again) == compact;
    std::printf("%s: %s %s\n", argv[i], same ? "round trip ok" : "ROUND TRIP FAILED", compact.c_str());
    failures += same ? 0 : 1;
  }
  return failures == 0 ? 0 : 1;
}
