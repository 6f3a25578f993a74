/*
 * Checks that the theme holds the listed design tokens and that the QML components take their
 * colours from it. Both tests reach the Theme object through a probe made in a root window's
 * engine and read its properties by reflection. The first turns each value into text and compares
 * it by position with the token list, reading at scale 1 and again at scale 2 to tell scaled
 * lengths from fixed values. The second gathers the theme's colours into sets, then searches the
 * component sources line by line for literals that match one.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

// The Theme global of the root's engine, as QML code reaches it.
struct ThemeOf {
  explicit ThemeOf(LauncherWindow& root)
      : probe(testing::make_qml(root, "import QtQml\nimport Korvo.Launcher\nQtObject { readonly property QtObject theme: Theme }")),
        theme(probe->property("theme").value<QObject*>()) {}
  // Must stay declared before theme: members are initialised in declaration order, and theme is
  // read out of the probe.
  std::unique_ptr<QObject> probe;
  QObject* theme;
};

// A token as the design writes it: colours #RRGGBB with a trailing alpha byte where not opaque,
// gradients by angle and end colours, numbers as they print.
std::string design_text(const QVariant& value) {
  // The type is tested before any conversion, because the last return turns whatever is left into
  // a number.
  if (value.metaType() == QMetaType::fromType<QColor>()) {
    const QColor colour = value.value<QColor>();
    QString text = colour.name(QColor::HexRgb).toUpper();
    // HexRgb leaves alpha out, so it is appended last, as the design writes it: red 6, green 7,
    // blue 10 at alpha 168 gives #06070AA8.
    if (colour.alpha() != 255) text += QString::asprintf("%02X", colour.alpha());
    return text.toStdString();
  }
  if (value.metaType() == QMetaType::fromType<QString>()) return '"' + value.toString().toStdString() + '"';
  // Both ends go back through this function, which is why a gradient reads "gradient 150 #3EA6FF
  // #2B6FD6".
  if (auto* object = value.value<QObject*>())
    return "gradient " + QString::number(object->property("angle").toDouble()).toStdString() + ' ' +
           design_text(object->property("start")) + ' ' + design_text(object->property("end"));
  // Integers and reals print alike, without trailing zeros: 46.0 gives "46" and 0.4 gives "0.4".
  return QString::number(value.toDouble()).toStdString();
}

// The design's tokens in its order; "k x scale" is a length bound to k times ui_scale.
const std::vector<std::string> tokens = {
    "#3EA6FF", "#7CC2FF", "#2B6FD6", "#4AA9FF", "#BFE0FF", "22", "30",
    "#1F2228", "#1A1D24", "#23272F", "#16181E", "#0D0E12", "#181B21", "#1B1E25", "#1D2230", "#06070AA8",
    "#0E0F13", "#161922", "#11141B", "#14161B", "#2C313A", "#242832", "#2A2E37", "#373D49", "#2A2E36",
    "#23262E", "#21242C", "#1D2027", "#20232B", "#23262E",
    "72 x scale", "gradient 150 #3EA6FF #2B6FD6", "#3EA6FF", "#08131F", "#E0B24D", "#1A1305", "#3D434E",
    "#DFE3EA", "#E0726D", "#D8554F", "440", "48",
    "400", "300", "150", "260", "260", "200", "150", "0.4", "0.2", "0", "1", "0.22", "0.36", "1", "1",
    "gradient 160 #3EA6FF14 #FFFFFF05", "#FFFFFF08", "#FFFFFF0C", "#FFFFFF06",
    "\"Material Symbols Rounded\"", "\"JetBrains Mono\"", "\"Korvo Manrope\"",
    "46", "46 x scale", "#4AA0FF", "46 x scale", "288 x scale", "216 x scale",
    "16", "13", "20", "12", "11", "14", "8", "10", "18", "78 x scale", "32", "44 x scale",
    "#00000059", "#9B7FE0", "#6F7682", "#5FD08A", "#F5F7FA", "#6B7280", "#5A606C", "#7E8492", "#565C68",
    "#7CC2FF", "#9AA0AD", "#8A909C", "#08131F", "#1A1305", "#E7EAF0",
    "ui_scale", "#DDE1E8", "#CDD2DC", "#F3F5F9", "48", "#E0B24D",
};

TEST(Theme, HoldsTheDesignsTokensInItsOrderAndTheScaledOnesFollowTheScale) {
  TestRoot root;
  ThemeOf of(*root.window);
  QObject* theme = of.theme;
  ASSERT_NE(theme, nullptr);
  const QMetaObject* meta = theme->metaObject();
  std::vector<QMetaProperty> declared;
  // Starting at propertyOffset() skips inherited properties such as objectName, so index 0 is the
  // first token.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) declared.push_back(meta->property(i));
  // The loops below index declared by token position, so a shorter theme has to end the test here.
  ASSERT_GE(declared.size(), tokens.size());
  // After the tokens only the style values built from them.
  const std::set<std::string> style_values = {"ease", "ease_in_out", "sheet_ease"};
  for (std::size_t i = tokens.size(); i < declared.size(); ++i)
    EXPECT_TRUE(style_values.contains(declared[i].name())) << declared[i].name();

  // Every value is read before the scale changes; the comparison needs both states.
  std::vector<QVariant> at_one;
  for (std::size_t i = 0; i < tokens.size(); ++i) at_one.push_back(declared[i].read(theme));
  theme->setProperty("ui_scale", 2.0);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const QVariant at_two = declared[i].read(theme);
    std::string seen = design_text(at_one[i]);
    // ui_scale goes from 1 to 2 itself and would otherwise read as "1 x scale", so it is picked
    // out by name first. For the rest, 72 that becomes 144 reads "72 x scale", and a number that
    // changes by another factor reads "changed", which matches no token.
    if (std::string(declared[i].name()) == "ui_scale")
      seen = at_one[i].toDouble() == 1 && at_two.toDouble() == 2 ? "ui_scale" : seen;
    else if (at_two != at_one[i])
      seen = at_two.toDouble() == 2 * at_one[i].toDouble() ? design_text(at_one[i]) + " x scale" : "changed";
    EXPECT_EQ(seen, tokens[i]) << "token " << i + 1 << ", " << declared[i].name();
  }
  theme->setProperty("ui_scale", 1.0);
}

// One number of a colour written out in QML: 0.5, 20 / 255, 0x3e / 255.
double number_of(const std::string& text) {
  const auto slash = text.find('/');
  const auto one = [](std::string part) {
    part.erase(0, part.find_first_not_of(' '));
    // Blank text ends up empty here, and std::stod then throws, as it does for a name; the caller
    // relies on that exception.
    part.erase(part.find_last_not_of(' ') + 1);
    return part.starts_with("0x") ? double(std::stoi(part.substr(2), nullptr, 16)) : std::stod(part);
  };
  // "20 / 255" splits into 20 and 255 and gives about 0.078; in "0x3e / 255" the first part is 62.
  return slash == std::string::npos ? one(text) : one(text.substr(0, slash)) / one(text.substr(slash + 1));
}

// Every colour a component writes out: "#RRGGBB" and Qt's "#AARRGGBB", the design's
// ColourRules.rgba("#RRGGBBAA") and Qt.rgba() of plain numbers.
std::vector<std::pair<std::string, QColor>> colour_literals(const std::string& source) {
  std::vector<std::pair<std::string, QColor>> found;
  static const std::regex design(R"re(ColourRules\.rgba\("(#[0-9a-fA-F]{8})"\))re");
  static const std::regex quoted(R"re("(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{8})")re");
  // The channels admit no comma or parenthesis, so a call with a nested call among its arguments
  // does not match.
  static const std::regex rgba(R"re(Qt\.rgba\(([^,()]+),([^,()]+),([^,()]+),([^,()]+)\))re");
  for (std::sregex_iterator it(source.begin(), source.end(), design), end; it != end; ++it) {
    // Qt reads eight digits with alpha first, so the last two move to the front: #06070AA8 becomes
    // #A806070A.
    const std::string text = (*it)[1];
    found.emplace_back(it->str(), QColor(QString::fromStdString("#" + text.substr(7, 2) + text.substr(1, 6))));
  }
  // The design's form is removed before the quoted search, which would find the same string again
  // and take its first two digits for alpha.
  const std::string rest = std::regex_replace(source, design, "");
  for (std::sregex_iterator it(rest.begin(), rest.end(), quoted), end; it != end; ++it)
    found.emplace_back(it->str(), QColor(QString::fromStdString((*it)[1])));
  for (std::sregex_iterator it(rest.begin(), rest.end(), rgba), end; it != end; ++it) {
    try {
      found.emplace_back(it->str(), QColor::fromRgbF(float(number_of((*it)[1])), float(number_of((*it)[2])),
                                                     float(number_of((*it)[3])), float(number_of((*it)[4]))));
    } catch (const std::exception&) {
      // Computed channels are not written out.
    }
  }
  return found;
}

// A colour a token holds is taken from the token: no component writes one out, nor an opaque
// token's colour at another alpha (that is the token with_alpha).
TEST(Theme, NoComponentWritesATokensColourOut) {
  TestRoot root;
  ThemeOf of(*root.window);
  QObject* theme = of.theme;
  ASSERT_NE(theme, nullptr);
  // exact compares alpha too, while opaque holds only the RGB of fully opaque tokens. A literal
  // "#803EA6FF" is therefore caught through the opaque #3EA6FF, but "#FFFFFF" is not caught on
  // account of the translucent #FFFFFF08.
  std::set<QRgb> exact, opaque;
  const auto take = [&](const QColor& colour) {
    exact.insert(colour.rgba());
    if (colour.alpha() == 255) opaque.insert(colour.rgb() & 0xffffff);
  };
  const QMetaObject* meta = theme->metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QVariant value = meta->property(i).read(theme);
    if (value.metaType() == QMetaType::fromType<QColor>()) take(value.value<QColor>());
    if (auto* gradient = value.value<QObject*>()) {
      take(gradient->property("start").value<QColor>());
      take(gradient->property("end").value<QColor>());
    }
  }
  // With few or no colours gathered the search would pass without proving anything; the file count
  // below has the same purpose.
  ASSERT_GT(opaque.size(), 40u);

  // Every component, in whichever folder of ui/ it is.
  const QDir ui(QStringLiteral(KORVO_SOURCE_DIR "/korvo-launcher-apps-ui/ui"));
  QStringList files;
  for (QDirIterator it(ui.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    files.append(ui.relativeFilePath(it.next()));
  // Directory iteration has no fixed order; sorting keeps the failure report the same between
  // runs.
  files.sort();
  ASSERT_GT(files.size(), 100);
  std::vector<std::string> offending;
  for (const QString& name : files) {
    // The tokens' own definitions would all match themselves.
    if (QFileInfo(name).fileName() == QLatin1String("Theme.qml")) continue;
    QFile file(ui.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    int line_number = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
      ++line_number;
      for (const auto& [text, colour] : colour_literals(line.toStdString()))
        if (exact.contains(colour.rgba()) || opaque.contains(colour.rgb() & 0xffffff))
          offending.push_back(name.toStdString() + ":" + std::to_string(line_number) + ": " + text);
    }
  }
  // Matches are collected over all files so that one failure lists every place, and the text is
  // built only when the expectation fails.
  EXPECT_TRUE(offending.empty()) << [&] {
    std::string all;
    for (const auto& one : offending) all += one + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace korvo::launcher
