#pragma once
// The single-byte Windows code pages in which \'hh and 8-bit text bytes are read.

namespace rtf {

class CodePage {
public:
    // Windows code page 1250 (Central European) or 1252 (Western); any other number
    // reads as 1252, the code page of "\ansi".
    static CodePage windows(int number);

    // The character of a byte; bytes the code page leaves undefined give U+FFFD.
    char16_t toUnicode(unsigned char byte) const { return byte < 0x80 ? byte : (*upperHalf_)[byte - 0x80]; }

private:
    using UpperHalf = char16_t[128];
    explicit CodePage(const UpperHalf& upperHalf) : upperHalf_(&upperHalf) {}

    const UpperHalf* upperHalf_;
};

}  // namespace rtf
