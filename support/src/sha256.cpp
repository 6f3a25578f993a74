#include "korvo/support/sha256.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "korvo/support/unique_fd.hpp"

namespace korvo {
namespace {

// libcrypto fails here only when it cannot allocate or the digest is missing from the build: no
// caller could go on without the digest, so the program stops as it would on exhausted memory.
void require(int ok, const char* what) {
  if (ok == 1) return;
  std::fprintf(stderr, "SHA-256: %s failed\n", what);
  std::abort();
}

}  // namespace

void Sha256::Free::operator()(evp_md_ctx_st* context) const noexcept { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  require(context_ != nullptr, "EVP_MD_CTX_new");
  require(EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr), "EVP_DigestInit_ex");
}

Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  require(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()), "EVP_DigestUpdate");
}

Sha256::Digest Sha256::finish() {
  Digest out;
  unsigned int length = 0;
  require(EVP_DigestFinal_ex(context_.get(), out.data(), &length), "EVP_DigestFinal_ex");
  require(length == out.size(), "the digest length");
  return out;
}

Sha256::Digest Sha256::of(std::string_view bytes) {
  Digest out;
  unsigned int length = 0;
  require(EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr), "EVP_Digest");
  require(length == out.size(), "the digest length");
  return out;
}

std::string Sha256::hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : digest) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

Result<std::string> file_sha256_hex(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  Sha256 digest;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) break;
    digest.update(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  return Sha256::hex(digest.finish());
}

}  // namespace korvo
