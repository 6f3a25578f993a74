#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo {

// SHA-256 (FIPS 180-4) by Nettle, fed in pieces so whole files can be digested without holding
// them. Nettle is linked statically: only its SHA-256 code lands in the programs that hash, and
// no program loads a crypto library at start (libcrypto cost every program ~21,000 relocations).
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();

  void update(std::string_view bytes);
  // Ends the digest; the object must not be fed afterwards.
  Digest finish();

  static Digest of(std::string_view bytes);
  // 64 lowercase hexadecimal digits.
  static std::string hex(const Digest& digest);

 private:
  // Nettle's sha256_ctx, kept out of this header; its size is checked where it is used.
  alignas(std::uint64_t) unsigned char context_[112];
};

// The file's digest as 64 lowercase hexadecimal digits, read in pieces (a bundle can be far larger
// than is worth holding in memory). Only a regular file is hashed (open_regular_file): a FIFO or a
// device in its place is refused unread with "{path} is not a regular file". Other errors are the
// system's alone.
Result<std::string> file_sha256_hex(const std::string& path);

}  // namespace korvo
