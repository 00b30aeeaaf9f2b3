// The reader's answers to control words and control symbols, in the document's body and in its
// font and colour tables.

#include "reader.h"

#include <algorithm>

namespace rtf {

namespace {

// Lengths beyond the widest page word processors support (22 inches) are clamped.
constexpr int kMaxTwips = 31680;
// Word processors keep at most 64 tab stops per paragraph; further \tx are ignored.
constexpr qsizetype kMaxTabStops = 64;
// 1638 points, the largest size word processors offer.
constexpr int kMaxHalfPoints = 3276;

void addTabStop(QList<int>& stops, int twips)
{
    const auto at = std::lower_bound(stops.begin(), stops.end(), twips);
    if ((at != stops.end() && *at == twips) || stops.size() >= kMaxTabStops)
        return;
    stops.insert(at, twips);
}

}  // namespace

void Reader::controlWord(const Token& token)
{
    if (skipsFallback() || state_.destination == Destination::Skipped)
        return;
    const Word word = lookupWord(token.text);
    switch (word) {
    case Word::Fonttbl:
        state_.destination = Destination::FontTable;
        return;
    case Word::Colortbl:
        state_.destination = Destination::ColourTable;
        return;
    case Word::NonText:
        state_.destination = Destination::Skipped;
        return;
    default:
        break;
    }
    switch (state_.destination) {
    case Destination::Text:
        bodyWord(word, token.parameter);
        break;
    case Destination::FontTable:
        fontTableWord(word, token.parameter);
        break;
    case Destination::ColourTable:
        colourTableWord(word, token.parameter);
        break;
    case Destination::Skipped:
        break;
    }
}

void Reader::bodyWord(Word word, std::optional<int> parameter)
{
    CharacterFormat& characterFormat = state_.character;
    ParagraphFormat& paragraphFormat = state_.paragraph;
    switch (word) {
    case Word::Ansicpg:
        codePage_ = CodePage::windows(parameter.value_or(1252));
        break;
    case Word::Deff:
        defaultFont_ = parameter.value_or(0);
        builtFormatValid_ = false;
        break;
    case Word::Deftab:
        if (parameter.value_or(0) > 0)
            defaultTabTwips_ = std::min(*parameter, kMaxTwips);
        break;
    case Word::Pard:
        paragraphFormat = {};
        break;
    case Word::Ql:
        paragraphFormat.alignment = Qt::AlignLeft;
        break;
    case Word::Qc:
        paragraphFormat.alignment = Qt::AlignHCenter;
        break;
    case Word::Qr:
        paragraphFormat.alignment = Qt::AlignRight;
        break;
    case Word::Qj:
        paragraphFormat.alignment = Qt::AlignJustify;
        break;
    case Word::Tx:
        addTabStop(paragraphFormat.tabStops, std::clamp(parameter.value_or(0), 0, kMaxTwips));
        break;
    case Word::Par:
        syncCharFormat();
        builder_.endParagraph(blockFormat());
        break;
    case Word::Plain:
        characterFormat = {};
        break;
    case Word::B:
        characterFormat.bold = parameter.value_or(1) != 0;
        break;
    case Word::I:
        characterFormat.italic = parameter.value_or(1) != 0;
        break;
    case Word::Cf:
        characterFormat.colour = parameter.value_or(0);
        break;
    case Word::Fs:
        characterFormat.halfPoints =
            parameter.value_or(0) > 0 ? std::min(*parameter, kMaxHalfPoints) : CharacterFormat::kDefaultHalfPoints;
        break;
    case Word::F:
        characterFormat.font = parameter.value_or(0);
        break;
    case Word::Tab:
        character('\t');
        break;
    case Word::Line:
        character(QChar::LineSeparator);
        break;
    case Word::U:
        unicode(parameter.value_or(0));
        break;
    case Word::Uc:
        state_.unicodeFallback = std::max(parameter.value_or(1), 0);
        break;
    default:
        break;
    }
}

void Reader::fontTableWord(Word word, std::optional<int> parameter)
{
    switch (word) {
    case Word::F:
        fonts_.beginEntry(parameter.value_or(0));
        break;
    case Word::Fnil:
        fonts_.setStyleHint(QFont::AnyStyle);
        break;
    case Word::Froman:
        fonts_.setStyleHint(QFont::Serif);
        break;
    case Word::Fswiss:
        fonts_.setStyleHint(QFont::SansSerif);
        break;
    case Word::Fmodern:
        fonts_.setStyleHint(QFont::Monospace);
        break;
    case Word::Fscript:
        fonts_.setStyleHint(QFont::Cursive);
        break;
    case Word::Fdecor:
        fonts_.setStyleHint(QFont::Decorative);
        break;
    case Word::Ftech:
        fonts_.setStyleHint(QFont::AnyStyle);
        break;
    case Word::Fprq:
        fonts_.setFixedPitch(parameter == 1);
        break;
    default:
        break;
    }
}

void Reader::colourTableWord(Word word, std::optional<int> parameter)
{
    switch (word) {
    case Word::Red:
        colours_.setRed(parameter.value_or(0));
        break;
    case Word::Green:
        colours_.setGreen(parameter.value_or(0));
        break;
    case Word::Blue:
        colours_.setBlue(parameter.value_or(0));
        break;
    default:
        break;
    }
}

void Reader::controlSymbol(char symbol)
{
    if (skipsFallback())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        character(static_cast<char16_t>(symbol));
        break;
    case '~':
        character(QChar::Nbsp);
        break;
    case '_':
        character(0x2011);
        break;  // non-breaking hyphen
    case '-':
        character(QChar::SoftHyphen);
        break;
    case '*':
        state_.destination = Destination::Skipped;
        break;
    case '\n':
        if (state_.destination == Destination::Text)
            bodyWord(Word::Par, std::nullopt);
        break;
    default:
        break;
    }
}

}  // namespace rtf
