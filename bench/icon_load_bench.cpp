// Loading app icons: load_icon over 500 distinct 512 x 512 opaque PNG icons, beside the floor of
// QImageReader decoding the same files to RGBA alone. The target: within 2 times the floor.
// The start-up sprites (three materials, the shadow and the glow), made once per process, are
// reported beside them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <string>
#include <vector>

#include "korvo/testing/scratch.hpp"
#include "korvo/ui_common/icon.hpp"
#include "korvo/ui_common/icon_material.hpp"
#include "korvo/ui_common/shadow_sprite.hpp"
#include "time_ratio.hpp"

namespace {

namespace uc = korvo::ui_common;

// Icons as apps ship them: a gradient ground, a shape and a fine pattern, each its own.
const std::vector<std::string>& icon_files() {
  // Static like the list of paths, so the folder is there for as long as the cases read from it.
  static korvo::testing::TempDir dir;
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 500; ++i) {
      QImage image(512, 512, QImage::Format_RGBA8888);
      QPainter painter(&image);
      QLinearGradient ground(0, 0, 512, 512);
      // The remainder keeps the hue within 0 to 359, as fromHsv requires: icon 60 gets 420 % 360 =
      // 60 here and 150 at the other end.
      ground.setColorAt(0, QColor::fromHsv(i * 7 % 360, 200, 230));
      ground.setColorAt(1, QColor::fromHsv((i * 7 + 90) % 360, 255, 120));
      // Covers every pixel with opaque colour; a new QImage of this size starts with undefined
      // contents.
      painter.fillRect(image.rect(), ground);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor::fromHsv((i * 13) % 360, 120, 255));
      painter.setPen(QPen(Qt::white, 6 + i % 9));
      // The centre and radii change with different periods, yet the ellipse stays inside the
      // image: icon 499 has its centre at (305, 237) and radii 131 and 144.
      painter.drawEllipse(QPointF(256 + i % 50, 256 - i % 40), 150 - i % 30, 120 + i % 25);
      for (int k = 0; k < 40; ++k)
        painter.drawLine(QPointF(k * 13 + i % 7, 0), QPointF(512 - k * 11, 512 - i % 11));
      // Painting has to be finished before the image is saved.
      painter.end();
      out.push_back(dir / ("icon-" + std::to_string(i) + ".png"));
      image.save(QString::fromStdString(out.back()), "png");
    }
    return out;
  }();
  return files;
}

void BM_QImageReaderFloor(benchmark::State& state) {
  // The first call draws and writes all 500 files, so it stays outside the timed loop.
  const auto& files = icon_files();
  for (auto _ : state) {
    for (const std::string& file : files) {
      QImageReader reader(QString::fromStdString(file), "png");
      // A failed read gives a null image, which stays null through the conversion, so the one
      // check below covers both steps.
      QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888);
      if (image.isNull()) state.SkipWithError("a file does not decode");
      benchmark::DoNotOptimize(image);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}
// One iteration is a pass over all 500 files, so five make 2500 decodes. The fixed count also
// becomes part of the case's reported name.
BENCHMARK(BM_QImageReaderFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadIcon(benchmark::State& state) {
  const auto& files = icon_files();
  for (auto _ : state) {
    for (const std::string& file : files) {
      // Takes the same paths in the same order as the floor, which makes the two times comparable.
      auto icon = uc::load_icon(file);
      if (!icon) state.SkipWithError("a file gives no icon");
      benchmark::DoNotOptimize(icon);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
}
BENCHMARK(BM_LoadIcon)->Unit(benchmark::kMillisecond)->Iterations(5);

// Has no floor and no part in the ratio in main; its time is only reported.
void BM_StartupSprites(benchmark::State& state) {
  for (auto _ : state) {
    auto gloss = uc::icon_gloss_material();
    auto highlight = uc::icon_highlight_material();
    auto shade = uc::icon_shade_material();
    auto shadow = uc::render_shadow_sprite();
    auto glow = uc::render_glow_sprite(uc::sprite_size);
    benchmark::DoNotOptimize(gloss);
    benchmark::DoNotOptimize(highlight);
    benchmark::DoNotOptimize(shade);
    benchmark::DoNotOptimize(shadow);
    benchmark::DoNotOptimize(glow);
  }
}
BENCHMARK(BM_StartupSprites)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // The "/iterations:5" endings come from the Iterations(5) registrations and must change with
  // them, or the names no longer match.
  return korvo::bench::run_time_ratio_benchmarks(argc, argv, "BM_QImageReaderFloor/iterations:5",
                                                 "BM_LoadIcon/iterations:5", "load_icon / QImageReader decode", 2.0);
}
