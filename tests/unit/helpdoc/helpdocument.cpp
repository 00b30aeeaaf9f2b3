#include "helpdocument.h"

#include "helpsource.h"
#include "rtfreader.h"

#include <QTextFragment>

#include <algorithm>
#include <string_view>

namespace helpdoc::test {

std::vector<TextRun> runs(const QTextBlock& block)
{
    std::vector<TextRun> result;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        result.push_back({it.fragment().text(), it.fragment().charFormat()});
    return result;
}

bool isBold(const QTextBlock& block)
{
    const auto all = runs(block);
    return !all.empty() &&
           std::all_of(all.begin(), all.end(), [](const TextRun& r) { return r.bold() || r.text.trimmed().isEmpty(); });
}

bool startsBold(const QTextBlock& block)
{
    const auto all = runs(block);
    return !all.empty() && all.front().bold();
}

QStringList cells(const QTextBlock& block)
{
    return block.text().split(u'\t');
}

QString joined(const QStringList& list)
{
    return list.join(u'|');
}

void HelpDocument::SetUpTestSuite()
{
    const std::string view = helpdoc::viewText();
    document = std::make_unique<QTextDocument>();
    rtf::read(std::string_view(view).substr(1), *document);
}

QTextBlock HelpDocument::find(const std::function<bool(const QTextBlock&)>& wanted, QTextBlock from)
{
    for (auto block = from; block.isValid(); block = block.next())
        if (wanted(block))
            return block;
    return {};
}

}  // namespace helpdoc::test
