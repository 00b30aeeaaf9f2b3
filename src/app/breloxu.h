#pragma once
// The main window: the MIDI message byte fields, the number converter, the buttons that
// send, play, stop and reset, and the report of every MIDI call.

#include "mmsystem.h"
#include "outputchooser.h"
#include "tbutton.h"
#include "tchoicebutton.h"
#include "tedit.h"
#include "tform.h"
#include "tgroupbox.h"
#include "tlabel.h"
#include "tmemo.h"

#include <array>
#include <cstdint>
#include <memory>

class Tfbrelox : public TForm {
    Q_OBJECT

public:
    TButton* sendb;
    TMemo* mem;
    TLabel* lal;
    TGroupBox* p2gb;
    TGroupBox* p0gb;
    TGroupBox* p1gb;
    TEdit* ned;
    TEdit* ved;
    TEdit* ded;
    TButton* plm1b;
    TButton* stm1b;
    TButton* rsmdb;
    TEdit* hne;
    TEdit* dne;
    TButton* helpb;
    TChoiceButton* outb;

    explicit Tfbrelox(QWidget* parent = nullptr);

public slots:
    void sendbClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void nedKeyPress(TObject* Sender, QChar& Key);
    void vedKeyPress(TObject* Sender, QChar& Key);
    void dedKeyPress(TObject* Sender, QChar& Key);
    void dedExit(TObject* Sender);
    void dedEnter(TObject* Sender);
    void vedEnter(TObject* Sender);
    void vedExit(TObject* Sender);
    void nedEnter(TObject* Sender);
    void nedExit(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void plm1bClick(TObject* Sender);
    void stm1bClick(TObject* Sender);
    void rsmdbClick(TObject* Sender);
    void hneKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void dneKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormCreate(TObject* Sender);
    void helpbClick(TObject* Sender);

private:
    void ShowResult();
    // Opens the output as the window's start and Reset do, reporting each call.
    void OpenOutput();
    void dedCommit();
    void vedCommit();
    void nedCommit();

    std::unique_ptr<OutputChooser> outputChooser_;
};

extern Tfbrelox* fbrelox;

// The open MIDI output, as the latest open left it; never cleared or tested.
extern HMIDIOUT MidiHandle;
// The result of the latest MIDI call, signed.
extern std::int32_t LastResult;
// The short message that Send sends: status byte, two data bytes, and 0.
extern std::array<std::uint8_t, 4> MidiMsg;
// The converter's value.
extern std::uint16_t ConvValue;
