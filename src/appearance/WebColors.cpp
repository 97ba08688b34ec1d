/*
 * Converts the picker's integer colours to and from "#rrggbb" text and fills the swatch array for
 * a chosen palette. The text puts red first while the integer keeps it lowest, so both conversions
 * turn the byte order round. One list of named colours, built on first use, serves both the named
 * palette and the lookup of a colour's name. CreateColor and PaletteRows rest on the same 18
 * swatches to a row and must change together.
 */
#include "appearance/WebColors.h"

#include "platform/Numbers.h"
#include "platform/PlatformError.h"

#include <QColor>
#include <QStringList>

namespace brimvale::appearance
{

namespace
{

// Each part must lie within 0 to 255, or it spills into its neighbour's byte. 0x33, 0x66, 0x99
// gives 0x996633.
int Rgb(int red, int green, int blue)
{
    return red | (green << 8) | (blue << 16);
}

} // namespace

QString WebColorToText(int color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// "#FF8000" is rearranged to "0080FF" and read as 0x0080FF, which leaves red 0xFF in the low byte.
// "#12" has only its red part and gives 0x12; empty text gives 0. At most six digits are read, so
// the value cannot overflow.
int WebTextToColor(const QString& text)
{
    // Blue first, then green, then red, read as one hexadecimal number.
    const QString digits = text.mid(5, 2) + text.mid(3, 2) + text.mid(1, 2);
    int value = 0;
    for (const QChar c : digits) {
        const int digit = platform::HexDigit(c);
        if (digit < 0)
            throw platform::PlatformError(QStringLiteral("'") + digits +
                                          "' is not a valid integer value");
        value = value * 16 + digit;
    }
    return value;
}

const std::vector<NamedColor>& NamedColors()
{
    static const std::vector<NamedColor> colors = [] {
        const QStringList names =
            QStringLiteral(
                "White Black Silver Gray Maroon Red Green Lime Navy Blue Purple Magenta Olive "
                "Yellow "
                "Teal AliceBlue AntiqueWhite Aqua Aquamarine Azure Beige Bisque BlanchedAlmond "
                "BlueViolet Brown BurlyWood Cadetblue Chartreuse Chocolate Coral CornflowerBlue "
                "Cornsilk Crimson DarkBlue DarkCyan DarkGoldenrod DarkGray DarkGreen Darkkhaki "
                "DarkMagenta DarkOliveGreen DarkOrange DarkOrchid DarkRed DarkSalmon DarkSeaGreen "
                "DarkSlateBlue DarkSlateGray DarkTurquoise DarkViolet DeepPink DeepSkyBlue DimGray "
                "Dodgerblue FireBrick FloralWhite ForestGreen Fuchsia Gainsboro GhostWhite Gold "
                "Goldenrod GreenYellow Honeydew HotPink IndianRed Indigo Ivory Khaki Lavender "
                "LavenderBlush LawnGreen LemonChiffon LightBlue LightCoral LightCyan "
                "LightGoldenrodYellow LightGreen LightGrey LightPink LightSalmon LightSeaGreen "
                "LightSkyBlue LightSlateGray LightSteelBlue LightYellow LimeGreen Linen "
                "MediumAquamarine MediumBlue MediumOrchid MediumPurple MediumSeaGreen "
                "MediumSlateBlue MediumSpringGreen MediumTurquoise MediumVioletRed MidnightBlue "
                "MintCream MistyRose Moccasin NavajoWhite NavyBlue OldLace OliveDrab Orange "
                "OrangeRed Orchid PaleGoldenrod PaleGreen PaleTurquoise PaleVioletRed PapayaWhip "
                "PeachPuff Peru Pink Plum PowderBlue RosyBrown RoyalBlue SaddleBrown Salmon "
                "SandyBrown SeaGreen SeaShell Sienna SkyBlue SlateBlue SlateGray Snow SpringGreen "
                "SteelBlue Tan Thistle Tomato Turquoise Violet Wheat WhiteSmoke YellowGreen")
                .split(' ');
        std::vector<NamedColor> list;
        for (const QString& name : names) {
            // NavyBlue is not one of the SVG colour names Qt knows; the lookup below would give an
            // invalid colour, which reads as black.
            if (name == QLatin1String("NavyBlue")) {
                list.push_back({name, Rgb(0x9F, 0xAF, 0xDF)});
                continue;
            }
            const QColor color = QColor::fromString(name.toLower());
            list.push_back({name, Rgb(color.red(), color.green(), color.blue())});
        }
        return list;
    }();
    return colors;
}

// Order decides between equal colours: 0xFF00FF gives "Magenta", because "Fuchsia" stands later in
// the list.
QString NamedColorName(int color)
{
    for (const NamedColor& named : NamedColors())
        if (named.color == color)
            return named.name;
    return {};
}

void CreateColor(PaletteType palette, ColorArray& colors)
{
    switch (palette) {
    case PaletteType::pSafe:
        // Each green level takes 36 entries, two rows of three reds by six blues. Red 1, green 2,
        // blue 3 lands at 72 + 6 + 3 = 81, which is row 4, column 9 counted from 0. Entries from
        // 216 on are not touched.
        for (int red = 0; red < 6; ++red)
            for (int green = 0; green < 6; ++green)
                for (int blue = 0; blue < 6; ++blue)
                    colors[static_cast<size_t>(green * 36 + red * 6 + blue)] =
                        Rgb(red * 0x33, green * 0x33, blue * 0x33);
        break;
    case PaletteType::pNamed: {
        colors.fill(0);
        const std::vector<NamedColor>& named = NamedColors();
        for (size_t i = 0; i < named.size(); ++i)
            colors[i] = named[i].color;
        break;
    }
    case PaletteType::pGray:
        colors.fill(0);
        for (int i = 0; i < 256; ++i)
            colors[static_cast<size_t>(i)] = Rgb(i, i, i);
        break;
    }
}

// The swatch count divided by 18 and rounded up: 216 gives 12, 140 gives 8 and 256 gives 15.
int PaletteRows(PaletteType palette)
{
    switch (palette) {
    case PaletteType::pSafe:
        return 12;
    case PaletteType::pNamed:
        return 8;
    case PaletteType::pGray:
        break;
    }
    return 15;
}

} // namespace brimvale::appearance
