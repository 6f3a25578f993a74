// Decodes a file holding a JSON list of app summaries through the programs' own entry, for
// about a second, and prints the rate in the same line as the serde_json reference does, so the
// two can be run one after the other on the same bytes:
//   protocol_decode_rate FILE          bytes=… records=… MB/s=…
//   protocol_decode_rate --encode FILE the same line for writing the decoded list back (bytes and
//                                      MB/s of the written text)
//   protocol_decode_rate --peak FILE   the peak of one decode's heap, beside the input's size
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/json.hpp"

namespace {

namespace kp = korvo::protocol;

// Heap bytes in use and their high-water mark, counted only while `counting` is set.
bool counting = false;
std::size_t live = 0, high = 0;

void* allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  if (counting) {
    live += malloc_usable_size(p);
    if (live > high) high = live;
  }
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  if (counting) live -= std::min(live, malloc_usable_size(p));
  std::free(p);
}

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int peak(const std::string& text) {
  std::size_t records = 0;
  counting = true;
  {
    auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
    if (!apps) {
      std::fprintf(stderr, "decode: %s\n", apps.error().text().c_str());
      return 1;
    }
    records = apps->size();
  }
  counting = false;
  std::printf("bytes=%zu records=%zu peak_heap=%zu peak/input=%.2f\n", text.size(), records, high,
              static_cast<double>(high) / static_cast<double>(text.size()));
  return 0;
}

// Runs `step` (which returns the records it handled) for about a second, at least ten times, and
// prints the rate of `bytes` per round.
template <class Step>
int rate(std::size_t bytes, Step step) {
  using clock = std::chrono::steady_clock;
  std::size_t rounds = 0, records = 0;
  const auto start = clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
  while (elapsed() < 1.0 || rounds < 10) {
    const long n = step();
    if (n < 0) return 1;
    records += static_cast<std::size_t>(n);
    ++rounds;
  }
  const double seconds = elapsed();
  std::printf("bytes=%zu records=%zu MB/s=%.1f\n", bytes, records / rounds,
              static_cast<double>(bytes * rounds) / seconds / 1e6);
  return 0;
}

long decode(const std::string& text) {
  auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
  if (!apps) {
    std::fprintf(stderr, "decode: %s\n", apps.error().text().c_str());
    return -1;
  }
  return static_cast<long>(apps->size());
}

int encode(const std::string& text) {
  auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
  if (!apps) {
    std::fprintf(stderr, "decode: %s\n", apps.error().text().c_str());
    return 1;
  }
  const std::size_t bytes = kp::to_json(*apps).size();
  return rate(bytes, [&] {
    std::string out = kp::to_json(*apps);
    asm volatile("" : : "r"(out.data()) : "memory");  // keeps the text from being optimised away
    return static_cast<long>(apps->size());
  });
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

int main(int argc, char** argv) {
  const std::string_view mode = argc == 3 ? std::string_view(argv[1]) : std::string_view();
  if (argc != 2 && mode != "--peak" && mode != "--encode") {
    std::fprintf(stderr, "usage: protocol_decode_rate [--peak | --encode] FILE\n");
    return 1;
  }
  const char* path = argv[argc - 1];
  std::string text;
  if (!read_file(path, text)) {
    std::fprintf(stderr, "read %s: cannot open\n", path);
    return 1;
  }
  if (mode == "--peak") return peak(text);
  if (mode == "--encode") return encode(text);
  return rate(text.size(), [&] { return decode(text); });
}
