#pragma once
// What the rich edit tests share: streams to load views from, and how much of a view's
// document has been laid out.

#include "tmemorystream.h"
#include "trichedit.h"

#include <QTextBlock>
#include <QTextLayout>

#include <string>

// A stream holding bytes, at position.
inline TMemoryStream streamOf(const std::string& bytes, std::size_t position)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.SetPosition(position);
    return stream;
}

// How many blocks of the view's document have been laid out.
inline int laidOutBlocks(const TRichEdit& view)
{
    int count = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        count += block.layout()->lineCount() > 0;
    return count;
}
