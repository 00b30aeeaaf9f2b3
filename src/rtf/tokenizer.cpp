#include "tokenizer.h"

#include <algorithm>
#include <climits>

namespace rtf {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Token tokenOf(Token::Kind kind)
{
    Token token;
    token.kind = kind;
    return token;
}

bool endsText(char c)
{
    return c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n';
}

}  // namespace

Token Tokenizer::next()
{
    while (position_ < source_.size()) {
        const char c = source_[position_];
        if (c == '\r' || c == '\n') {
            ++position_;
            continue;
        }
        if (c == '{') {
            ++position_;
            return tokenOf(Token::Kind::GroupStart);
        }
        if (c == '}') {
            ++position_;
            return tokenOf(Token::Kind::GroupEnd);
        }
        if (c == '\\') {
            ++position_;
            if (std::optional<Token> token = afterBackslash())
                return *token;
            continue;
        }
        const std::size_t start = position_;
        while (position_ < source_.size() && !endsText(source_[position_]))
            ++position_;
        Token token = tokenOf(Token::Kind::Text);
        token.text = source_.substr(start, position_ - start);
        return token;
    }
    return {};
}

std::optional<Token> Tokenizer::afterBackslash()
{
    if (position_ >= source_.size())
        return std::nullopt;
    const char c = source_[position_];
    if (isLetter(c))
        return controlWord();
    ++position_;
    if (c == '\'') {
        if (source_.size() - position_ < 2) {
            position_ = source_.size();
            return std::nullopt;
        }
        const int high = hexValue(source_[position_]);
        const int low = hexValue(source_[position_ + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        position_ += 2;
        Token token = tokenOf(Token::Kind::HexByte);
        token.byte = static_cast<unsigned char>(high * 16 + low);
        return token;
    }
    Token token = tokenOf(Token::Kind::ControlSymbol);
    token.symbol = c == '\r' ? '\n' : c;
    return token;
}

Token Tokenizer::controlWord()
{
    const std::size_t start = position_;
    while (position_ < source_.size() && isLetter(source_[position_]))
        ++position_;
    Token token = tokenOf(Token::Kind::ControlWord);
    token.text = source_.substr(start, position_ - start);
    token.parameter = parameter();
    if (position_ < source_.size() && source_[position_] == ' ')
        ++position_;
    if (token.text == "bin" && token.parameter.value_or(0) > 0) {
        position_ += std::min<std::size_t>(*token.parameter, source_.size() - position_);
    }
    return token;
}

std::optional<int> Tokenizer::parameter()
{
    std::size_t digits = position_;
    const bool negative = digits < source_.size() && source_[digits] == '-';
    if (negative)
        ++digits;
    if (digits >= source_.size() || !isDigit(source_[digits]))
        return std::nullopt;

    long long magnitude = 0;
    for (position_ = digits; position_ < source_.size() && isDigit(source_[position_]); ++position_) {
        magnitude = std::min(magnitude * 10 + (source_[position_] - '0'), static_cast<long long>(INT_MAX));
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace rtf
