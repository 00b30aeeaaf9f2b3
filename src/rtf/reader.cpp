#include "reader.h"

#include <algorithm>

namespace rtf {

namespace {

// Groups nested deeper share the state of the deepest kept group.
constexpr std::size_t kMaxKeptDepth = 1000;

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
