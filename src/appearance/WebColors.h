#pragma once

#include <QString>

#include <array>
#include <vector>

namespace brimvale::appearance
{

// Colours of the web colour picker are integers with red in the low byte, then green, then
// blue.
enum class PaletteType { pSafe, pNamed, pGray };

inline constexpr int SwatchCount = 270;
using ColorArray = std::array<int, SwatchCount>;

struct NamedColor {
    QString name;
    int color;
};

// "#" and the red, green and blue bytes as two lower-case hexadecimal digits each.
QString WebColorToText(int color);
// Characters 2-3 as red, 4-5 as green, 6-7 as blue (missing ones count as nothing); neither the
// length nor the number sign is examined. Throws platform::PlatformError for a character that
// is no hexadecimal digit.
int WebTextToColor(const QString& text);
// The 140 named colours: the fifteen basic ones, then the rest in alphabetical order.
const std::vector<NamedColor>& NamedColors();
// The name of the first named colour of that colour; empty text for none.
QString NamedColorName(int color);
// Fills the colour array for a palette; entries the palette does not use keep their colour
// (browser-safe) or turn black (named, grayscale).
void CreateColor(PaletteType palette, ColorArray& colors);
// The rows of swatches a palette shows (18 to a row).
int PaletteRows(PaletteType palette);

} // namespace brimvale::appearance
