#pragma once
// The control words the reader acts on. Every other word is ignored, as RTF requires
// of a reader; among them the words that change nothing shown in the document, such as
// \rtf, \ansi, \deflang, \lang, \viewkind, \nowidctlpar and \fcharset.

#include <string_view>

namespace rtf {

enum class Word {
    Unknown,
    // document
    Ansicpg,
    Deff,
    Deftab,
    // destinations
    Fonttbl,
    Colortbl,
    NonText,
    // font table
    F,
    Fnil,
    Froman,
    Fswiss,
    Fmodern,
    Fscript,
    Fdecor,
    Ftech,
    Fprq,
    // colour table
    Red,
    Green,
    Blue,
    // paragraph
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Tx,
    Par,
    // character
    Plain,
    B,
    I,
    Cf,
    Fs,
    // special characters
    Tab,
    Line,
    U,
    Uc,
};

Word lookupWord(std::string_view name);

}  // namespace rtf
