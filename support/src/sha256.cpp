/*
 * Computes SHA-256 digests with Nettle, in one call over bytes in memory or chunk by chunk over a
 * file, and writes them as lowercase hex. Nettle's context is built by the constructor inside the
 * object's own storage, where update and finish reach it through context_of.
 */
#include "korvo/support/sha256.hpp"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "korvo/support/file.hpp"

namespace korvo {
namespace {

sha256_ctx* context_of(unsigned char* storage) { return std::launder(reinterpret_cast<sha256_ctx*>(storage)); }

}  // namespace

Sha256::Sha256() {
  static_assert(sizeof(sha256_ctx) <= sizeof context_ && alignof(sha256_ctx) <= alignof(std::uint64_t));
  sha256_init(new (context_) sha256_ctx);
}

void Sha256::update(std::string_view bytes) {
  sha256_update(context_of(context_), bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

Sha256::Digest Sha256::finish() {
  Digest out;
  // Nettle also resets the context here, so a later update begins a new message.
  sha256_digest(context_of(context_), out.size(), out.data());
  return out;
}

Sha256::Digest Sha256::of(std::string_view bytes) {
  Sha256 digest;
  digest.update(bytes);
  return digest.finish();
}

std::string Sha256::hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : digest) {
    // High half first: 0xaf gives 'a', then 'f'.
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

Result<std::string> file_sha256_hex(const std::string& path) {
  auto fd = open_regular_file(path, O_RDONLY);
  if (!fd) return std::unexpected(std::move(fd.error()));
  Sha256 digest;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd->get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) break;
    // A read may return fewer bytes than asked, so only the first n are hashed.
    digest.update(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  return Sha256::hex(digest.finish());
}

}  // namespace korvo
