#include "formats.h"

#include "tables.h"

namespace rtf {

namespace {

// QTextDocument keeps one copy of each distinct format and finds it by a hash that
// counts list-valued properties (font families, tab positions) by type or length alone.
// Formats that differ only there would share one hash, and every insertion would compare
// against all of them: reading would slow down with the square of their number. A hash of
// the list, in a property of our own, keeps such formats apart.
constexpr int kFamiliesHash = QTextFormat::UserProperty + 1;
constexpr int kTabStopsHash = QTextFormat::UserProperty + 2;

int hashProperty(size_t hash)
{
    const quint64 wide = hash;
    return static_cast<int>(static_cast<quint32>(wide ^ (wide >> 32)));
}

}  // namespace

QTextCharFormat toCharFormat(const CharacterFormat& format, const Font* font, const QColor& colour)
{
    QTextCharFormat result;
    if (font != nullptr && !font->family.isEmpty()) {
        result.setFontFamilies({font->family});
        result.setProperty(kFamiliesHash, hashProperty(qHash(font->family)));
        result.setFontStyleHint(font->styleHint);
        result.setFontFixedPitch(font->fixedPitch);
    }
    result.setFontPointSize(format.halfPoints / 2.0);
    result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    result.setFontItalic(format.italic);
    if (colour.isValid())
        result.setForeground(colour);
    return result;
}

QTextBlockFormat toBlockFormat(const ParagraphFormat& format)
{
    QTextBlockFormat result;
    result.setAlignment(format.alignment);
    if (!format.tabStops.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        tabs.reserve(format.tabStops.size());
        for (const int twips : format.tabStops)
            tabs.append({twipsToLayoutPixels(twips), QTextOption::LeftTab});
        result.setTabPositions(tabs);
        result.setProperty(kTabStopsHash, hashProperty(qHashRange(format.tabStops.begin(), format.tabStops.end())));
    }
    return result;
}

}  // namespace rtf
