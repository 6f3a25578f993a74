/*
 * Checks Sha256 against fixed digests, from an empty input to a million bytes, and then that the
 * digest does not depend on how the input is cut into update calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "korvo/support/sha256.hpp"

namespace korvo {
namespace {

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    std::string hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first padding block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256::hex(Sha256::of(c.input)), c.hex) << c.input.size() << " bytes";
  }
}

// A 300-byte text is cut around the 64-byte block: within it, at its end and just past it. Cut 0
// makes the first update empty, which must change nothing.
TEST(Sha256, PiecesGiveTheSameDigestAsOneCall) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  for (std::size_t cut : {0u, 1u, 55u, 63u, 64u, 65u, 128u, 299u}) {
    Sha256 s;
    s.update(std::string_view(text).substr(0, cut));
    s.update(std::string_view(text).substr(cut));
    EXPECT_EQ(s.finish(), Sha256::of(text)) << cut;
  }
}

}  // namespace
}  // namespace korvo
