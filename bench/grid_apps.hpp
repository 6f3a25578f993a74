#pragma once
// The app grid benchmarks' inventory: `count` apps named org.example.appNNN ("App NNN"), each
// with an icon file of its own when asked, written once into a temporary folder.
#include <QColor>
#include <QImage>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "korvo/protocol/apps.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::bench {

struct GridIcons {
  korvo::testing::TempDir dir;
  std::vector<std::string> paths;
  // Icon i is side x side, its pixel (x, y) colour(i, x, y), saved as PNG.
  GridIcons(int count, int side, const std::function<QColor(int i, int x, int y)>& colour) {
    for (int i = 0; i < count; ++i) {
      QImage image(side, side, QImage::Format_RGBA8888);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixelColor(x, y, colour(i, x, y));
      const std::string path = dir.str() + fmt::format("/icon{:03}.png", i);
      if (!image.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
      paths.push_back(path);
    }
  }
};

// The apps, app i with icon i when icons are given.
inline std::vector<protocol::AppSummary> grid_apps(int count, const GridIcons* icons) {
  std::vector<protocol::AppSummary> out;
  for (int i = 0; i < count; ++i) {
    protocol::AppSummary::Details details{.package_name = fmt::format("org.example.app{:03}", i),
                                          .label = fmt::format("App {:03}", i)};
    if (icons != nullptr) details.icon_path = icons->paths[std::size_t(i)];
    protocol::AppSummary app{.details = details};
    out.push_back(std::move(app));
  }
  return out;
}

}  // namespace korvo::bench
