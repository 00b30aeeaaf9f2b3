#include "reader.h"

#include <algorithm>

namespace rtf {

namespace {

// Groups nested deeper share the state of the deepest kept group.
constexpr std::size_t kMaxKeptDepth = 1000;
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

bool isPrintableAscii(char c)
{
    return c >= 0x20 && c < 0x7F;
}

}  // namespace

void Reader::read(std::string_view source)
{
    Tokenizer tokenizer(source);
    for (Token token = tokenizer.next(); token.kind != Token::Kind::End; token = tokenizer.next()) {
        if (token.kind == Token::Kind::GroupEnd) {
            if (!endGroup())
                break;
            continue;
        }
        consume(token);
    }
    syncCharFormat();
    builder_.finish(blockFormat(), twipsToLayoutPixels(defaultTabTwips_));
}

void Reader::consume(const Token& token)
{
    switch (token.kind) {
    case Token::Kind::GroupStart:
        startGroup();
        break;
    case Token::Kind::ControlWord:
        controlWord(token);
        break;
    case Token::Kind::ControlSymbol:
        controlSymbol(token.symbol);
        break;
    case Token::Kind::HexByte:
        if (!skipsFallback())
            character(codePage_.toUnicode(token.byte));
        break;
    case Token::Kind::Text:
        text(token.text);
        break;
    case Token::Kind::GroupEnd:
    case Token::Kind::End:
        break;
    }
}

void Reader::startGroup()
{
    fallbackLeft_ = 0;
    if (savedStates_.size() >= kMaxKeptDepth) {
        ++unsavedDepth_;
        return;
    }
    savedStates_.push_back(state_);
}

bool Reader::endGroup()
{
    fallbackLeft_ = 0;
    if (unsavedDepth_ > 0) {
        --unsavedDepth_;
        return true;
    }
    // The first saved state is the one before the document group, whose end ends reading
    // with the document's last paragraph format still in place.
    if (savedStates_.size() <= 1)
        return false;
    if (state_.destination == Destination::FontTable)
        fonts_.endEntry();
    if (state_.destination == Destination::FontTable || state_.destination == Destination::ColourTable) {
        builtFormatValid_ = false;  // the tables the built format came from have changed
    }
    state_ = std::move(savedStates_.back());
    savedStates_.pop_back();
    return true;
}

bool Reader::skipsFallback()
{
    if (fallbackLeft_ == 0)
        return false;
    --fallbackLeft_;
    return true;
}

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

void Reader::text(std::string_view bytes)
{
    const auto skipped = std::min(bytes.size(), static_cast<std::size_t>(fallbackLeft_));
    bytes.remove_prefix(skipped);
    fallbackLeft_ -= static_cast<int>(skipped);

    switch (state_.destination) {
    case Destination::Text:
        bodyText(bytes);
        break;
    case Destination::FontTable: {
        QString name;
        name.reserve(static_cast<qsizetype>(bytes.size()));
        for (const char byte : bytes)
            name.append(QChar(codePage_.toUnicode(static_cast<unsigned char>(byte))));
        fonts_.appendName(name);
        break;
    }
    case Destination::ColourTable:
        for (auto n = std::count(bytes.begin(), bytes.end(), ';'); n > 0; --n)
            colours_.endEntry();
        break;
    case Destination::Skipped:
        break;
    }
}

void Reader::bodyText(std::string_view bytes)
{
    if (bytes.empty())
        return;
    syncCharFormat();
    while (!bytes.empty()) {
        const auto printable = std::find_if_not(bytes.begin(), bytes.end(), isPrintableAscii) - bytes.begin();
        builder_.appendAscii(bytes.substr(0, printable));
        bytes.remove_prefix(printable);
        if (bytes.empty())
            break;
        builder_.append(codePage_.toUnicode(static_cast<unsigned char>(bytes.front())));
        bytes.remove_prefix(1);
    }
}

void Reader::character(char16_t c)
{
    switch (state_.destination) {
    case Destination::Text:
        syncCharFormat();
        builder_.append(c);
        break;
    case Destination::FontTable:
        fonts_.appendName(QStringView(&c, 1));
        break;
    case Destination::ColourTable:
    case Destination::Skipped:
        break;
    }
}

void Reader::unicode(int value)
{
    // \uN is a signed 16-bit number: characters above U+7FFF are written negative.
    if (value >= -0x8000 && value < 0)
        value += 0x10000;
    if (value >= 0 && value <= 0xFFFF)
        character(static_cast<char16_t>(value));
    fallbackLeft_ = state_.unicodeFallback;
}

void Reader::syncCharFormat()
{
    const CharacterFormat& wanted = state_.character;
    if (builtFormatValid_ && builtFormat_ == wanted)
        return;
    const int number = wanted.font == CharacterFormat::kDefaultFont ? defaultFont_ : wanted.font;
    const Font* font = fonts_.find(number);
    if (font == nullptr)
        font = fonts_.find(defaultFont_);
    builder_.setCharFormat(toCharFormat(wanted, font, colours_.at(wanted.colour)));
    builtFormat_ = wanted;
    builtFormatValid_ = true;
}

const QTextBlockFormat& Reader::blockFormat()
{
    if (builtParagraph_ != state_.paragraph) {
        builtParagraph_ = state_.paragraph;
        builtBlockFormat_ = toBlockFormat(builtParagraph_);
    }
    return builtBlockFormat_;
}

}  // namespace rtf
