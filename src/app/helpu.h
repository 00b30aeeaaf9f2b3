#pragma once
// The help window: the MIDI reference, loaded from the view's stored lines as RTF each time
// a help window is shown.

#include "tbutton.h"
#include "tform.h"
#include "tmemorystream.h"
#include "trichedit.h"

#include <QPointer>
#include <array>
#include <cstdint>

#include <memory>
#include <string>

class Thelpf : public TForm {
    Q_OBJECT

public:
    TRichEdit* red;

    explicit Thelpf(QWidget* parent = nullptr);

    // The button that opens help windows: disabled while this window is shown, enabled again
    // when it closes.
    void SetHelpButton(TButton* button) { helpButton_ = button; }

public slots:
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void enableHelpButton(bool enabled);

    QPointer<TButton> helpButton_;
};

// The help window made by the latest click on the Help button.
extern Thelpf* helpf;
// Where the document's text is staged on its way to the view: everything but the text's
// first character, then a zero byte.
extern std::array<std::uint8_t, 65536> HelpBuffer;
// The view's whole text as the latest show took it.
extern std::string HelpSource;
// The stream through which the staged text is loaded; it exists only while a show runs.
extern std::unique_ptr<TMemoryStream> HelpStream;
