#pragma once
// Small RTF documents for the reader's tests: a font and colour table, and the reading itself.

#include "rtfreader.h"

#include <QByteArray>
#include <QTextDocument>

#include <string_view>

inline const QByteArray kTables =
    "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}}"
    "{\\colortbl ;\\red128\\green0\\blue0;\\red0\\green0\\blue128;}";

// A document with the font and colour tables above, font 0 as default, then body.
inline QByteArray withTables(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0" + kTables + "\\viewkind4\\uc1 " + body + "}";
}

inline void read(const QByteArray& source, QTextDocument& document)
{
    rtf::read(std::string_view(source.constData(), source.size()), document);
}
