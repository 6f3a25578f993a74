#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

struct evp_md_ctx_st;

namespace korvo {

// SHA-256 (FIPS 180-4) by libcrypto, fed in pieces so whole files can be digested without
// holding them.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::string_view bytes);
  // Ends the digest; the object must not be fed afterwards.
  Digest finish();

  static Digest of(std::string_view bytes);
  // 64 lowercase hexadecimal digits.
  static std::string hex(const Digest& digest);

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const noexcept;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// The file's digest as 64 lowercase hexadecimal digits, read in pieces (a bundle can be far larger
// than is worth holding in memory). The error is the system's alone.
Result<std::string> file_sha256_hex(const std::string& path);

}  // namespace korvo
