#pragma once
// The document's font table (\fonttbl) and colour table (\colortbl), filled while their
// groups are read.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

namespace rtf {

struct Font {
    QString family;
    QFont::StyleHint styleHint = QFont::AnyStyle;  // from \froman, \fswiss, \fmodern...
    bool fixedPitch = false;                       // \fprq1
};

class FontTable {
public:
    // \fN inside the table: the entry that the following words and name describe.
    void beginEntry(int number);
    void setStyleHint(QFont::StyleHint hint) { current_.styleHint = hint; }
    void setFixedPitch(bool fixed) { current_.fixedPitch = fixed; }
    // Text of the entry: the family name, up to the ';' that ends the entry.
    void appendName(QStringView text);
    // Stores the entry being read, if any; called at the end of every group in the table.
    void endEntry();

    // The entry for \fN, or nullptr when the table has none.
    const Font* find(int number) const;

private:
    QHash<int, Font> fonts_;
    Font current_;
    int currentNumber_ = 0;
    bool inEntry_ = false;
    bool nameComplete_ = false;
};

class ColourTable {
public:
    // \red, \green, \blue of the entry being read; values are clamped to 0..255.
    void setRed(int value);
    void setGreen(int value);
    void setBlue(int value);
    // ';': stores the entry; one without components is the automatic colour.
    void endEntry();

    // The colour for \cfN; an invalid colour for the automatic colour (entry 0 by
    // convention) and for numbers the table does not have.
    QColor at(int number) const;

private:
    QList<QColor> colours_;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool hasComponent_ = false;
};

}  // namespace rtf
