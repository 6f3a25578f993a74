#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo {

// SHA-256 (FIPS 180-4), fed in pieces so whole files can be digested without holding them.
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
  void block(const std::uint8_t* p);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

// The file's digest as 64 lowercase hexadecimal digits, read in pieces (a bundle can be far larger
// than is worth holding in memory). The error is the system's alone.
Result<std::string> file_sha256_hex(const std::string& path);

}  // namespace korvo
