// One request's round trip through the helper beside its floor: the same packets bounced between
// two processes over a bare sequenced-packet socket. Requests that do no Vulkan work should stay
// within twice the floor.

#include "case_medians.hpp"
#include "harness.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

using namespace korvo::host_vulkan;

const harness::Packet kHello = harness::request::Hello();

// Sends HELLO and reads one reply per iteration on `fd`.
void PingPong(benchmark::State& state, int fd) {
  std::array<char, 4096> reply;
  for (auto _ : state) {
    if (send(fd, kHello.bytes().data(), kHello.bytes().size(), MSG_NOSIGNAL) < 0 ||
        recv(fd, reply.data(), reply.size(), 0) != 16) {
      state.SkipWithError("round trip failed");
      return;
    }
  }
}

void BM_BareSeqpacketPingPong(benchmark::State& state) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return state.SkipWithError("socketpair");
  pid_t pid = fork();
  if (pid == 0) {
    close(pair[0]);
    std::array<char, 4096> request;
    const std::array<char, 16> reply{};
    while (recv(pair[1], request.data(), request.size(), 0) > 0) send(pair[1], reply.data(), reply.size(), MSG_NOSIGNAL);
    _exit(0);
  }
  close(pair[1]);
  PingPong(state, pair[0]);
  close(pair[0]);
  waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_BareSeqpacketPingPong);

void BM_HelperHelloRoundTrip(benchmark::State& state) {
  harness::Helper helper = harness::Helper::Start();
  PingPong(state, helper.socket());
  helper.Finish();
}
BENCHMARK(BM_HelperHelloRoundTrip);

// The usual table, then the helper's round trip over the floor's, each its repetitions' median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    medians_.add(runs);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = medians_.median("BM_BareSeqpacketPingPong");
    const auto helper = medians_.median("BM_HelperHelloRoundTrip");
    if (!floor || !helper || floor->real <= 0) return;
    fmt::print("helper HELLO round trip / bare SOCK_SEQPACKET ping-pong: {:.2f} (target <= 2.00)\n",
               helper->real / floor->real);
  }

 private:
  korvo::bench::CaseMedians medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
