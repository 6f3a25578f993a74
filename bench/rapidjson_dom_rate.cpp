// RapidJSON's untyped DOM parse of a file, for about a second, in the same output line as
// protocol_decode_rate, so the three readers can be run one after the other on the same bytes.
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rapidjson_dom_rate FILE\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "read %s: cannot open\n", argv[1]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  using clock = std::chrono::steady_clock;
  std::size_t rounds = 0, records = 0;
  const auto start = clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
  while (elapsed() < 1.0 || rounds < 10) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError()) {
      std::fprintf(stderr, "parse error at byte %zu\n", d.GetErrorOffset());
      return 1;
    }
    records += d.IsArray() ? d.Size() : 0;
    ++rounds;
  }
  const double seconds = elapsed();
  std::printf("bytes=%zu records=%zu MB/s=%.1f\n", text.size(), records / rounds,
              static_cast<double>(text.size() * rounds) / seconds / 1e6);
  return 0;
}
