#include "helpu.h"

#include "ui_helpu.h"

#include <QScopeGuard>

#include <algorithm>

Thelpf* helpf = nullptr;
std::array<std::uint8_t, 65536> HelpBuffer{};
std::string HelpSource;
std::unique_ptr<TMemoryStream> HelpStream;

namespace {

constexpr std::uint8_t TextEnd = 0;

// Writes the source without its first character, then a zero byte, to the stream. A source
// that fits goes through the staging buffer; a longer one is written as it stands, so that
// nothing is read or written outside the buffer and nothing of the text is lost.
void stage(const std::string& source, TMemoryStream& stream)
{
    if (source.empty())
        return;
    const std::size_t textLength = source.size() - 1;
    if (source.size() <= HelpBuffer.size()) {
        std::copy_n(source.begin() + 1, textLength, HelpBuffer.begin());
        HelpBuffer[textLength] = TextEnd;
        stream.Write(HelpBuffer.data(), source.size());
        return;
    }
    stream.Write(source.data() + 1, textLength);
    stream.Write(&TextEnd, 1);
}

}  // namespace

Thelpf::Thelpf(QWidget* parent) : TForm(parent)
{
    Ui::Thelpf layout;
    layout.setupUi(this);
    red = layout.red;
}

void Thelpf::FormShow(TObject* /*Sender*/)
{
    enableHelpButton(false);
    HelpStream = std::make_unique<TMemoryStream>();
    const auto releaseStream = qScopeGuard([] { HelpStream.reset(); });
    red->SetPlainText(false);
    HelpSource = red->Text().toLatin1().toStdString();
    stage(HelpSource, *HelpStream);
    HelpStream->SetPosition(0);
    red->Lines.LoadFromStream(*HelpStream);
    red->SetWordWrap(true);
}

void Thelpf::FormClose(TObject* /*Sender*/, TCloseAction& Action)
{
    enableHelpButton(true);
    Action = caFree;
}

void Thelpf::enableHelpButton(bool enabled)
{
    if (helpButton_)
        helpButton_->SetEnabled(enabled);
}
