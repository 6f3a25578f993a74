// The open logs panel given a new 500-record text and drawn, beside the floor of one plain
// read-only text view in a window of the same size given the same text in the same font. Offscreen,
// software renderer, one process; each side's median of ten repetitions is compared. The target:
// at most 1.5 times the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <string>
#include <vector>

#include "diagnostics.hpp"
#include "time_ratio.hpp"

void qml_register_types_Korvo_Launcher();

namespace {

namespace p = korvo::protocol;

// Two texts of 500 records each, so every round changes the whole text.
QString logs_text(int round) {
  std::vector<p::LogRecord> records;
  for (int i = 0; i < 500; ++i)
    records.push_back({.timestamp_ms = std::uint64_t(1'000 * i + round),
                       .source = "system",
                       .level = p::LogLevel::Info,
                       .message = "ActivityManager: Start proc " + std::to_string(4000 + i) + " for service",
                       .pid = std::uint32_t(400 + i),
                       .tid = std::uint32_t(i),
                       .tag = i % 3 == 0 ? "" : "ActivityManager"});
  return QString::fromStdString(korvo::launcher::logs_view_text(records));
}

struct Scene {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* target = nullptr;
  const char* property;
  Scene(const char* qml, const char* text_property) : property(text_property) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) qFatal("%s", qPrintable(component.errorString()));
    target = window->findChild<QQuickItem*>(QStringLiteral("target"));
    if (!target) qFatal("no target item");
    window->show();
  }
  void present(const QString& text) {
    target->setProperty(property, text);
    (void)window->grabWindow();
  }
};

void run(benchmark::State& state, const char* qml, const char* property) {
  Scene scene(qml, property);
  const QString texts[2] = {logs_text(0), logs_text(1)};
  // The first text also makes the panel's text view; that is opening, not applying.
  scene.present(texts[0]);
  int round = 0;
  for (auto _ : state) scene.present(texts[++round % 2]);
}

void plain_text_view_floor(benchmark::State& state) {
  run(state, R"(
      import QtQuick
      Window {
          width: 480; height: 700
          TextEdit {
              objectName: "target"
              anchors.fill: parent
              readOnly: true
              textFormat: TextEdit.PlainText
              font.family: "JetBrains Mono"
              font.pixelSize: 11
          }
      })",
      "text");
}
BENCHMARK(plain_text_view_floor)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(10);

void open_logs_panel(benchmark::State& state) {
  run(state, R"(
      import QtQuick
      import Korvo.Launcher
      Window {
          width: 480; height: 700
          LogsPopup {
              objectName: "target"
              height: 700
              session: "/var/tmp/bundle"
          }
      })",
      "logs_text");
}
BENCHMARK(open_logs_panel)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  QGuiApplication app(argc, argv);
  qml_register_types_Korvo_Launcher();
  return korvo::bench::run_interleaved_time_ratio_benchmarks(
      argc, argv,
      {{"plain_text_view_floor/min_time:0.300/repeats:10_median", "open_logs_panel/min_time:0.300/repeats:10_median",
        "500-record logs text in the open panel / one plain text view", 1.5}});
}
