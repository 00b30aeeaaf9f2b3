/*
 * Runs a window that sends short MIDI messages through the MIDI mapper and shows how each call
 * ended. Showing the form fills in a default message and opens the output; closing the form closes
 * it. Edits in three hex fields are stored in MidiMsg, which the send button packs into one word.
 * Each midiOut call leaves its code in LastResult, and ShowResult has to run before the next call
 * overwrites it. A separate pair of fields converts between hex and decimal through ConvValue.
 */
#include "breloxu.h"

#include "helpu.h"
#include "numtext.h"
#include "tapplication.h"
#include "ticonimages.h"
#include "ui_breloxu.h"

#include <exception>

Tfbrelox* fbrelox = nullptr;

HMIDIOUT MidiHandle{};
std::int32_t LastResult = 0;
std::array<std::uint8_t, 4> MidiMsg{};
// Last number that parsed in either converter field; text that does not parse leaves it unchanged.
std::uint16_t ConvValue = 0;

namespace {

constexpr DWORD FullVolume = 0xFFFFFFFF;
constexpr DWORD NoteOn01 = 0x00803191;
// Sent low byte first as 81, 31, 00: a note-off on the second channel for key 0x31, the key that
// NoteOn01 starts.
constexpr DWORD NoteOff01 = 0x00003181;
const QString PendingMarker = QStringLiteral("??????");

// Puts the pending marker on screen before a call that holds up the window's only thread.
void showPending(TLabel& label)
{
    label.SetCaption(PendingMarker);
    label.Repaint();
}

// Success has no case here because ShowResult returns before asking for an explanation.
QString explanationOf(std::int32_t code)
{
    switch (code) {
    case MMSYSERR_BADDEVICEID:
        return " - The specified device identifier is out of range.";
    case MMSYSERR_ALLOCATED:
        return " - The specified resource is already allocated.";
    case MMSYSERR_INVALHANDLE:
        return " - The specified device handle is invalid.";
    case MMSYSERR_NOMEM:
        return " - The system is unable to allocate or lock memory.";
    case MMSYSERR_NOTSUPPORTED:
        return " - The function is not supported.";
    case MMSYSERR_INVALPARAM:
        return " - The specified pointer or structure is invalid.";
    case MIDIERR_STILLPLAYING:
        return " - Buffers are still in the queue.";
    case MIDIERR_NOTREADY:
        return " - The hardware is busy with other data.";
    case MIDIERR_NODEVICE:
        return " - No MIDI port was found. This error occurs only when the mapper is opened.";
    case MIDIERR_BADOPENMODE:
        return " - The application sent a message without a status byte to a stream handle.";
    default:
        return " - unrecognized error";
    }
}

// The message as one word: byte 0 is the low-order byte.
DWORD wordOf(const std::array<std::uint8_t, 4>& message)
{
    // The default bytes 90, 36, 80, 00 become 0x00803690. Each byte is widened to DWORD before its
    // shift, since it would otherwise promote to signed int and a high byte 3 would reach the sign
    // bit.
    return DWORD{message[0]} | DWORD{message[1]} << 8 | DWORD{message[2]} << 16 | DWORD{message[3]} << 24;
}

QString byteText(std::uint8_t byte)
{
    return QString::fromStdString(numtext::hexDisplay(byte, 3));
}

// Reads the field as hex into its byte, keeping the byte when the text is no number, and
// writes the byte back in its normal form.
void commitByte(TEdit& field, std::uint8_t& byte)
{
    try {
        // The assignment happens only if hexEntry returns, so a throw leaves the old byte. The
        // cast keeps the low eight bits: a result of 0x190 would be stored as 0x90.
        byte = static_cast<std::uint8_t>(numtext::hexEntry(field.Text().toStdString()));
    } catch (const std::exception&) {
    }
    field.SetText(byteText(byte));
}

}  // namespace

Tfbrelox::Tfbrelox(QWidget* parent) : TForm(parent)
{
    Ui::Tfbrelox layout;
    layout.setupUi(this);
    sendb = layout.sendb;
    mem = layout.mem;
    lal = layout.lal;
    p2gb = layout.p2gb;
    p0gb = layout.p0gb;
    p1gb = layout.p1gb;
    ned = layout.ned;
    ved = layout.ved;
    ded = layout.ded;
    plm1b = layout.plm1b;
    stm1b = layout.stm1b;
    rsmdb = layout.rsmdb;
    hne = layout.hne;
    dne = layout.dne;
    helpb = layout.helpb;
    outb = layout.outb;
    // Needs outb, so it comes after the widget pointers are copied out of the local layout.
    outputChooser_ = std::make_unique<OutputChooser>(*outb);
}

void Tfbrelox::ShowResult()
{
    if (LastResult == MMSYSERR_NOERROR) {
        lal->SetCaption("O.K.");
        return;
    }
    lal->SetCaption("0 " + QString::number(LastResult) + explanationOf(LastResult));
    // Only failures reach this list; a success changes the label alone.
    mem->Lines.Add(lal->Caption());
}

void Tfbrelox::OpenOutput()
{
    LastResult = static_cast<std::int32_t>(midiOutOpen(&MidiHandle, MIDI_MAPPER, 0, 0, CALLBACK_NULL));
    ShowResult();
    // This result replaces the open's result in the label, so a failed open stays readable only in
    // mem.
    LastResult = static_cast<std::int32_t>(midiOutSetVolume(MidiHandle, FullVolume));
    ShowResult();
    outputChooser_->Refresh();
}

// Sends the stored bytes, not the text in the fields: an edit counts once Return or leaving the
// field has committed it.
void Tfbrelox::sendbClick(TObject*)
{
    showPending(*lal);
    LastResult = static_cast<std::int32_t>(midiOutShortMsg(MidiHandle, wordOf(MidiMsg)));
    ShowResult();
}

void Tfbrelox::FormShow(TObject*)
{
    // No field edits the last byte, so it stays zero. Every showing of the form discards earlier
    // edits.
    MidiMsg = {0x90, 0x36, 0x80, 0x00};
    ded->SetText(byteText(MidiMsg[0]));
    ved->SetText(byteText(MidiMsg[1]));
    ned->SetText(byteText(MidiMsg[2]));
    OpenOutput();
}

void Tfbrelox::nedKeyPress(TObject*, QChar& Key)
{
    if (Key == QChar('\r'))
        nedCommit();
}

void Tfbrelox::vedKeyPress(TObject*, QChar& Key)
{
    if (Key == QChar('\r'))
        vedCommit();
}

void Tfbrelox::dedKeyPress(TObject*, QChar& Key)
{
    if (Key == QChar('\r'))
        dedCommit();
}

void Tfbrelox::dedExit(TObject*)
{
    dedCommit();
}

void Tfbrelox::dedEnter(TObject*)
{
    ded->SetText(byteText(MidiMsg[0]));
}

void Tfbrelox::vedEnter(TObject*)
{
    ved->SetText(byteText(MidiMsg[1]));
}

void Tfbrelox::vedExit(TObject*)
{
    vedCommit();
}

void Tfbrelox::nedEnter(TObject*)
{
    ned->SetText(byteText(MidiMsg[2]));
}

void Tfbrelox::nedExit(TObject*)
{
    nedCommit();
}

void Tfbrelox::FormClose(TObject*, TCloseAction&)
{
    LastResult = static_cast<std::int32_t>(midiOutClose(MidiHandle));
    ShowResult();
}

void Tfbrelox::plm1bClick(TObject*)
{
    showPending(*lal);
    LastResult = static_cast<std::int32_t>(midiOutShortMsg(MidiHandle, NoteOn01));
    ShowResult();
}

void Tfbrelox::stm1bClick(TObject*)
{
    showPending(*lal);
    LastResult = static_cast<std::int32_t>(midiOutShortMsg(MidiHandle, NoteOff01));
    ShowResult();
}

void Tfbrelox::rsmdbClick(TObject*)
{
    // The close must come first, because OpenOutput overwrites MidiHandle and the old handle would
    // be lost.
    LastResult = static_cast<std::int32_t>(midiOutClose(MidiHandle));
    ShowResult();
    OpenOutput();
    showPending(*lal);
    LastResult = static_cast<std::int32_t>(midiOutReset(MidiHandle));
    ShowResult();
}

void Tfbrelox::hneKeyUp(TObject*, WORD&, TShiftState)
{
    try {
        ConvValue = static_cast<std::uint16_t>(numtext::hexEntry(hne->Text().toStdString()));
    } catch (const std::exception&) {
    }
    // Only the other field is rewritten, so the text being typed is not disturbed. Typing FF
    // stores 255; after unreadable text the last good number is shown again.
    dne->SetText(QString::fromStdString(numtext::decimalDisplay(ConvValue)));
}

void Tfbrelox::dneKeyUp(TObject*, WORD&, TShiftState)
{
    try {
        ConvValue = static_cast<std::uint16_t>(numtext::decimalEntry(dne->Text().toStdString()));
    } catch (const std::exception&) {
    }
    hne->SetText(QString::fromStdString(numtext::hexDisplay(ConvValue, 3)));
}

void Tfbrelox::FormCreate(TObject*)
{
    Application->SetIcon(IconImagesIn(":/MAINICON"));
    Application->SetHintPause(10);
}

void Tfbrelox::helpbClick(TObject*)
{
    Application->CreateForm(helpf);
    helpf->SetHelpButton(helpb);
    helpf->Show();
    SetCaption("Quorvane MIDI Test");
}

void Tfbrelox::dedCommit()
{
    commitByte(*ded, MidiMsg[0]);
}

void Tfbrelox::vedCommit()
{
    commitByte(*ved, MidiMsg[1]);
}

void Tfbrelox::nedCommit()
{
    commitByte(*ned, MidiMsg[2]);
}
