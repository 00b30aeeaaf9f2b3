#pragma once
// The help document as the help window shows it, for the content tests: read by our RTF reader
// from the view's text without its first character, with helpers that read its blocks.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace helpdoc::test {

inline const QString mark = QStringLiteral("Quorvane");

inline const QColor maroon(128, 0, 0);
inline const QColor white(255, 255, 255);
inline const QColor black(0, 0, 0);
inline const QColor navy(0, 0, 128);
inline const QColor teal(0, 128, 128);
inline const QColor green(0, 128, 0);

struct TextRun {
    QString text;
    QTextCharFormat format;

    bool bold() const { return format.fontWeight() >= QFont::Bold; }
    QColor colour() const { return format.foreground().color(); }
    QString family() const { return format.font().family(); }
};

std::vector<TextRun> runs(const QTextBlock& block);
bool isBold(const QTextBlock& block);
bool startsBold(const QTextBlock& block);
QStringList cells(const QTextBlock& block);
QString joined(const QStringList& list);

class HelpDocument : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { document.reset(); }

    // The first block from `from` on that satisfies `wanted`; an invalid block if none does.
    static QTextBlock find(const std::function<bool(const QTextBlock&)>& wanted, QTextBlock from = document->begin());
    static QTextBlock withText(const QString& text)
    {
        return find([&](const QTextBlock& b) { return b.text() == text; });
    }

    inline static std::unique_ptr<QTextDocument> document;
};

}  // namespace helpdoc::test
