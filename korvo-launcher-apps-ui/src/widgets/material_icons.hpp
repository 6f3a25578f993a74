#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringView>

#include <string_view>

namespace korvo::launcher {

// The outline of the glyph whose name equals `name` byte for byte (no trimming, no case
// folding), as SVG path commands in the 960-unit grid whose y runs from -960 (top) to 0; empty
// for every other name, the empty one included.
std::u16string_view material_icon_path_for_name(QStringView name);

// SVG path commands with every absolute y coordinate moved by `dy`; relative ones stay.
QString svg_path_moved_down(std::u16string_view path, double dy);

// The glyph table as QML reaches it: MaterialIconPaths.path_for_name(icon) gives the outline
// moved into the square (0, 0)–(960, 960), so the path, its item and a gradient fill share one
// origin.
class MaterialIconPaths : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // The moved outlines are made once; a lookup copies nothing.
  Q_INVOKABLE QString path_for_name(const QString& name) const;
};

}  // namespace korvo::launcher
