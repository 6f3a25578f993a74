// Reading and writing a list of a few hundred described records, beside RapidJSON's untyped DOM
// parse of the same bytes and the memory-copy floor. Target: typed reading at least half the
// DOM parse's speed, writing at least as fast as reading. Then the same for real frames of the
// launcher protocol: an InstalledApps answer of 200 apps, a Logs answer of 500 records and a
// burst of 1000 notifications, each frame read and written whole. Last, the list of 200 app
// summaries the serde_json reference generates (data/app-summaries-200.json), read as the
// protocol's AppSummary list beside RapidJSON's DOM parse of the same bytes; bench/compare-decode-rate
// sets it against serde_json itself.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "sample_types.hpp"

namespace {

using korvo::protocol::samples::SampleApp;

// The text is built on the first call and kept until the program ends. The benchmarks take the
// reference before their timed loop, so the cost of writing the 400 records stays out of their
// figures, and the reading ones work on the same bytes.
const std::string& document() {
  static const std::string doc = korvo::protocol::to_json(korvo::protocol::samples::sample_apps(400));
  return doc;
}

// The decoded list is created and destroyed inside the loop, so the rate covers allocating and
// freeing the records as well as parsing.
void BM_ReadTyped(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto apps = korvo::protocol::read_json_document<std::vector<SampleApp>>(doc);
    if (!apps) state.SkipWithError(apps.error().text().c_str());
    benchmark::DoNotOptimize(apps);
  }
  // This call makes the library report a bytes_per_second counter, the one value RatioReporter
  // collects. Without it the benchmark would show as 0 in the closing ratios.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_WriteTyped(benchmark::State& state) {
  const auto apps = korvo::protocol::samples::sample_apps(400);
  // The size of the output is only known once it has been written. The list does not change
  // between rounds, so the last size holds for each of them.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = korvo::protocol::to_json(apps);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Parse, unlike ParseInsitu, leaves its source unchanged, so the shared text can be parsed again
// in each round. The Document is local to the loop body, which puts the set-up and release of its
// memory in the timing, as with the typed list.
void BM_RapidJsonDomParse(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(doc.data(), doc.size());
    if (d.HasParseError()) state.SkipWithError("rapidjson parse error");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_MemcpyFloor(benchmark::State& state) {
  const std::string& doc = document();
  // Allocated once, outside the loop, so that only the copying is timed.
  std::string copy(doc.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), doc.data(), doc.size());
    benchmark::DoNotOptimize(copy);
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy as a dead
    // store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// The macro registers each function under its own name, and RatioReporter::Finalize looks the
// rates up by those names as strings. A function renamed here but not there prints as 0.
BENCHMARK(BM_ReadTyped);
BENCHMARK(BM_WriteTyped);
BENCHMARK(BM_RapidJsonDomParse);
BENCHMARK(BM_MemcpyFloor);

// ---- Frames of the launcher protocol ----

namespace kp = korvo::protocol;

// The record depends on i alone, so each run measures the same data. For i = 4 the package is
// com.example.game31676, the version 5.4.4 and the version code 100124.
kp::AppSummary frame_app(std::size_t i) {
  kp::AppSummary a;
  kp::AppSummary::Details d;
  // 7919 and 100003 share no factor, so the 200 names all differ while their numbers do not simply
  // count up: i = 13 gives 102947 % 100003 = 2944.
  d.package_name = "com.example.game" + std::to_string(i * 7919 % 100003);
  d.label = "Example Game " + std::to_string(i);
  // Reads package_name back through the dereference, so it has to come after the line that sets
  // it.
  d.icon_path = "/home/user/.local/share/korvo/icons/" + *d.package_name + ".png";
  a.desktop_entry_visible = i % 7 != 0;
  // The remainder of i by 3 picks one of three forms: 0 sets no ABI list, no selected ABI and no
  // bridge name, 1 sets the list and the selected ABI, 2 sets the list and the bridge name. The
  // records therefore differ in which members are filled.
  if (i % 3 != 0) a.native_abis = {"arm64-v8a", "armeabi-v7a"};
  if (i % 3 == 1) d.selected_native_abi = "arm64-v8a";
  a.native_code_mode = static_cast<kp::NativeCodeMode>(i % 3);
  if (i % 3 == 2) d.native_bridge_name = "libndk_translation.so";
  a.abi_setting_available = i % 2 == 0;
  a.force_arm64_v8a_available = i % 2 == 0;
  d.version_name = std::to_string(1 + i % 5) + "." + std::to_string(i % 13) + "." + std::to_string(i % 101);
  d.version_code = 100000 + i * 31;
  a.details = d;
  return a;
}

// The quotes around "ready" must be escaped in JSON, so each message makes the writer escape and
// the reader unescape. For i = 7 the record has timestamp 1760000000119, source "app", level 1,
// "+207ms", pid 1207, tid 1307 and tag "Unity". The designated initialisers must keep the
// declaration order of LogRecord.
kp::LogRecord frame_log(std::size_t i) {
  static const char* const tags[] = {"ActivityManager", "chromium", "Unity", "WindowManager", "libEGL"};
  return {.timestamp_ms = 1760000000000 + i * 17,
          .source = i % 4 == 0 ? "system" : "app",
          .level = static_cast<kp::LogLevel>(i % 6),
          .message = "Displayed com.example.game/.MainActivity for user 0: +" + std::to_string(200 + i % 900) +
                     "ms, surface " + std::to_string(i) + " \"ready\"",
          .pid = static_cast<std::uint32_t>(1200 + i % 40),
          .tid = static_cast<std::uint32_t>(1300 + i % 90),
          .tag = tags[i % 5]};
}

// Six kinds of notification take turns, so neighbouring frames in the burst differ in type. Over
// 1000 values of i, the kinds for remainders 0 to 3 come up 167 times and the other two 166 times.
kp::AdminNotificationPayload frame_notification(std::size_t i) {
  const std::string package = "com.example.game" + std::to_string(i % 9);
  switch (i % 6) {
    case 0: return kp::notification::LogEntry{{frame_log(i)}};
    case 1:
      return kp::notification::ShowToast{
          {.toast_id = i, .package_name = package, .app_label = "Game", .text = "Saved", .duration_ms = 2000}};
    case 2:
      return kp::notification::PostNotification{{.package_name = package,
                                                 .notification_id = static_cast<std::int32_t>(i),
                                                 .title = "Daily reward",
                                                 .text = "Your chest is ready to open",
                                                 .content_intent_id = i * 3,
                                                 .alert = {.importance = 3, .category = "reminder"}}};
    // Dividing by 6 numbers these operations without gaps, since i rises by 6 from one to the
    // next: i = 9 gives op-1 at 9 percent. The remainder by 101 keeps the percentage within 0 to
    // 100.
    case 3:
      return kp::notification::ExtensionInstallProgress{.operation_id = "op-" + std::to_string(i / 6),
                                                        .extension_id = "org.example.ext",
                                                        .phase = kp::ExtensionInstallPhase::InstallingApks,
                                                        .progress_percent = static_cast<std::uint8_t>(i % 101)};
    case 4: return kp::notification::ForegroundPresentationChanged{package, "display-" + std::to_string(i % 4)};
    default:
      return kp::notification::StatusChanged{
          {{.daemon_pid = 812, .installed_app_count = 200, .running_app_count = static_cast<std::uint32_t>(i % 5)}}};
  }
}

// bodies[k] is the JSON text of messages[k], and bytes is the sum of the body sizes. The name is a
// bare pointer that the set does not own, so it must outlive the set; the callers pass string
// literals.
struct FrameSet {
  const char* name;
  std::vector<kp::ProtocolMessage> messages;
  std::vector<std::string> bodies;
  std::size_t bytes = 0;
};

FrameSet make_frame_set(const char* name, std::vector<kp::ProtocolMessage> messages) {
  FrameSet set{name, std::move(messages), {}, 0};
  // Goes over set.messages, because the parameter has already been moved from.
  for (const auto& m : set.messages) {
    set.bodies.push_back(kp::to_json(m));
    set.bytes += set.bodies.back().size();
  }
  return set;
}

// The position in this list is the argument of the frame benchmarks and the row number in the
// reporter's table. A further set also needs a wider DenseRange, or its row shows rates of 0.
const std::vector<FrameSet>& frame_sets() {
  static const std::vector<FrameSet> sets = [] {
    std::vector<kp::AppSummary> apps;
    for (std::size_t i = 0; i < 200; ++i) apps.push_back(frame_app(i));
    std::vector<kp::LogRecord> logs;
    for (std::size_t i = 0; i < 500; ++i) logs.push_back(frame_log(i));
    std::vector<kp::ProtocolMessage> burst;
    for (std::size_t i = 0; i < 1000; ++i) burst.push_back(kp::message::AdminNotification{{{frame_notification(i)}}});
    std::vector<FrameSet> out;
    out.push_back(make_frame_set(
        "InstalledApps, 200 apps",
        {kp::message::AdminResponse{{{.request_id = 2, .payload = kp::response::InstalledApps{{std::move(apps)}}}}}}));
    out.push_back(make_frame_set(
        "Logs, 500 records",
        {kp::message::AdminResponse{{{.request_id = 2, .payload = kp::response::Logs{{std::move(logs)}}}}}}));
    out.push_back(make_frame_set("1000 notifications", std::move(burst)));
    return out;
  }();
  return sets;
}

// One iteration reads the whole set, which is a single body for sets 0 and 1 but 1000 bodies for
// set 2. Times per iteration are therefore not comparable between sets, while the rate in bytes
// is.
void BM_FrameRead(benchmark::State& state) {
  const FrameSet& set = frame_sets()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    for (const std::string& body : set.bodies) {
      auto message = kp::read_protocol_message(body);
      if (!message) state.SkipWithError(message.error().text().c_str());
      benchmark::DoNotOptimize(message);
    }
  }
  state.SetLabel(set.name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

void BM_FrameWrite(benchmark::State& state) {
  const FrameSet& set = frame_sets()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    for (const kp::ProtocolMessage& message : set.messages) {
      std::string out = kp::to_json(message);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetLabel(set.name);
  // set.bytes was summed from to_json of these same messages, so the loop need not add up the
  // output sizes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

void BM_FrameRapidJsonDomParse(benchmark::State& state) {
  const FrameSet& set = frame_sets()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    for (const std::string& body : set.bodies) {
      rapidjson::Document d;
      d.Parse(body.data(), body.size());
      if (d.HasParseError()) state.SkipWithError("rapidjson parse error");
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetLabel(set.name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * set.bytes));
}

// Both ends of DenseRange are included, giving the arguments 0, 1 and 2, one for each entry of
// frame_sets().
BENCHMARK(BM_FrameRead)->DenseRange(0, 2);
BENCHMARK(BM_FrameWrite)->DenseRange(0, 2);
BENCHMARK(BM_FrameRapidJsonDomParse)->DenseRange(0, 2);

// ---- The serde_json reference's 200 app summaries ----

const std::string& reference_apps() {
  // The path is joined at compile time, so KORVO_SOURCE_DIR must be a string literal, and the
  // working directory plays no part if it is absolute. A file that cannot be opened leaves the
  // text empty.
  static const std::string text = [] {
    std::ifstream in(KORVO_SOURCE_DIR "/bench/data/app-summaries-200.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return text;
}

void BM_ReferenceAppsRead(benchmark::State& state) {
  const std::string& text = reference_apps();
  for (auto _ : state) {
    auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(text);
    // The count is checked too, so a well-formed list of another length is not measured under this
    // name. size() is reached only when there is a value, and error() only when there is none.
    if (!apps || apps->size() != 200) state.SkipWithError(apps ? "not 200 records" : apps.error().text().c_str());
    benchmark::DoNotOptimize(apps);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The list is decoded once before the loop, so only writing is timed. The early return matters
// because *apps below needs a value.
void BM_ReferenceAppsWrite(benchmark::State& state) {
  const auto apps = kp::read_json_document<std::vector<kp::AppSummary>>(reference_apps());
  if (!apps) {
    state.SkipWithError(apps.error().text().c_str());
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = kp::to_json(*apps);  // not a conditional, which would copy the list each time
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReferenceAppsRapidJsonDomParse(benchmark::State& state) {
  const std::string& text = reference_apps();
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("rapidjson parse error");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReferenceAppsRead);
BENCHMARK(BM_ReferenceAppsWrite);
BENCHMARK(BM_ReferenceAppsRapidJsonDomParse);

// Prints the ratios the targets are stated in after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With repetitions, single runs and aggregates both arrive here under the same function name.
  // Only single runs and the mean are kept, as a median or standard deviation would otherwise
  // overwrite the rate.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (!run.aggregate_name.empty() && run.aggregate_name != "mean") continue;
      auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      // A benchmark with arguments is stored twice: under the bare name, where the last argument
      // wins, and under a name such as BM_FrameRead/1, which the frame table uses.
      rates_[run.run_name.function_name] = it->second.value;
      if (!run.run_name.args.empty()) rates_[run.run_name.function_name + "/" + run.run_name.args] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Runs after the last benchmark, when rates_ is complete. A benchmark left out by a filter has
  // no entry, so its rate is 0, and the divisions below test for that and print 0 instead of
  // dividing by zero.
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto rate = [&](const char* name) { return rates_.count(name) ? rates_[name] : 0.0; };
    const double read = rate("BM_ReadTyped"), write = rate("BM_WriteTyped"), dom = rate("BM_RapidJsonDomParse");
    // The 400 is written out here and must be kept in step with the count passed to sample_apps in
    // document() and BM_WriteTyped.
    std::printf("document: %zu bytes, 400 records\n", document().size());
    std::printf("typed read:  %8.1f MB/s = %.2fx RapidJSON DOM parse (target >= 0.5x)\n", read / 1e6, dom ? read / dom : 0);
    std::printf("typed write: %8.1f MB/s = %.2fx typed read (target >= 1x)\n", write / 1e6, read ? write / read : 0);
    std::printf("DOM parse:   %8.1f MB/s; memcpy floor %.1f MB/s\n", dom / 1e6, rate("BM_MemcpyFloor") / 1e6);
    std::printf("\nframes                     bytes     read MB/s  write MB/s  DOM parse MB/s  read/DOM\n");
    for (std::size_t i = 0; i < frame_sets().size(); ++i) {
      const auto& set = frame_sets()[i];
      // Builds the suffix the library gives the argument, so row i pairs the name and size of set
      // i with the rates measured for it.
      const std::string arg = "/" + std::to_string(i);
      const double r = rate(("BM_FrameRead" + arg).c_str()), w = rate(("BM_FrameWrite" + arg).c_str()),
                   d = rate(("BM_FrameRapidJsonDomParse" + arg).c_str());
      std::printf("%-24s %8zu  %10.1f  %10.1f  %14.1f  %8.2fx\n", set.name, set.bytes, r / 1e6, w / 1e6, d / 1e6,
                  d ? r / d : 0);
    }
    const double ref_read = rate("BM_ReferenceAppsRead"), ref_write = rate("BM_ReferenceAppsWrite"),
                 ref_dom = rate("BM_ReferenceAppsRapidJsonDomParse");
    std::printf("\nreference app summaries: %zu bytes, 200 records\n", reference_apps().size());
    std::printf("AppSummary read:  %8.1f MB/s = %.2fx RapidJSON DOM parse (target >= 1x)\n", ref_read / 1e6,
                ref_dom ? ref_read / ref_dom : 0);
    std::printf("AppSummary write: %8.1f MB/s = %.2fx read (target >= 1x)\n", ref_write / 1e6,
                ref_read ? ref_write / ref_read : 0);
  }

 private:
  // Bytes per second by benchmark name; Finalize divides by 1e6, so its MB are millions of bytes.
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  // Has to come first: it takes the library's own flags, such as the filter, out of argc and argv
  // before the benchmarks run.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // The given reporter takes the place of the default one, and this call runs its Finalize before
  // returning.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
