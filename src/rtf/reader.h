#pragma once
// The state machine that reads RTF tokens into a QTextDocument: tokens, groups and text in
// reader.cpp, control words and symbols in readerwords.cpp.

#include "codepage.h"
#include "controlwords.h"
#include "documentbuilder.h"
#include "formats.h"
#include "groupstate.h"
#include "tables.h"
#include "tokenizer.h"

#include <string_view>
#include <vector>

class QTextDocument;

namespace rtf {

class Reader {
public:
    explicit Reader(QTextDocument& document) : builder_(document) {}

    // Reads source, which begins with the document group, up to the end of that group
    // or of the input, whichever comes first.
    void read(std::string_view source);

private:
    void consume(const Token& token);  // any token but a group end
    void startGroup();
    bool endGroup();  // false when the brace closes the document group
    void controlWord(const Token& token);
    void bodyWord(Word word, std::optional<int> parameter);
    void fontTableWord(Word word, std::optional<int> parameter);
    void colourTableWord(Word word, std::optional<int> parameter);
    void controlSymbol(char symbol);
    void text(std::string_view bytes);
    void bodyText(std::string_view bytes);
    void character(char16_t c);
    void unicode(int value);
    bool skipsFallback();
    void syncCharFormat();
    const QTextBlockFormat& blockFormat();  // of the current paragraph settings

    DocumentBuilder builder_;
    FontTable fonts_;
    ColourTable colours_;
    CodePage codePage_ = CodePage::windows(1252);
    int defaultFont_ = 0;
    int defaultTabTwips_ = 720;

    GroupState state_;
    std::vector<GroupState> savedStates_;
    int unsavedDepth_ = 0;  // groups nested deeper than the reader keeps states for
    int fallbackLeft_ = 0;  // characters still to skip after \uN

    CharacterFormat builtFormat_;
    bool builtFormatValid_ = false;
    ParagraphFormat builtParagraph_;
    QTextBlockFormat builtBlockFormat_ = toBlockFormat(builtParagraph_);
};

}  // namespace rtf
