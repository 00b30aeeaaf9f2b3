// The main window's output control against the real sequencer, driven through the window's
// own controls on the offscreen platform: a virtual MIDI card chosen from the list gets On 01
// as the bytes a MIDI cable carries; unplugged, the control says it is away and the
// synthesizer plays; plugged in again, it gets the next message with no other step; and the
// synthesizer chosen alone plays while a receiver is subscribed, which gets nothing.

#include "breloxu.h"
#include "midiports.h"
#include "sequencerpeers.h"
#include "synthesizerchecks.h"
#include "tapplication.h"

#include <QMenu>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Runs the window's events until done says so, for up to 10 s.
bool eventsUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class WindowOnTheSequencer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "miditest";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<TApplication>(argc, argv);
        Application->SetTitle("MIDI Test");
        Application->CreateForm(fbrelox);
        fbrelox->Show();
        ASSERT_TRUE(eventsUntil([] { return fbrelox->lal->Caption() == "O.K."; }))
            << fbrelox->lal->Caption().toStdString();
    }

    static void TearDownTestSuite()
    {
        fbrelox->Close();
        delete fbrelox;
        fbrelox = nullptr;
        application_.reset();
    }

    void TearDown() override { choose("MIDI mapper"); }

    static QString shown() { return fbrelox->outb->Value(); }

    static bool shows(const QString& text)
    {
        return eventsUntil([&] { return shown() == text; });
    }

    // Drops the output list down, as a click does, and chooses the first entry that starts
    // with text.
    static void choose(const QString& text)
    {
        auto* list = fbrelox->outb->findChild<QMenu*>();
        ASSERT_NE(list, nullptr);
        list->popup(fbrelox->outb->mapToGlobal(QPoint(0, fbrelox->outb->height())));
        ASSERT_TRUE(eventsUntil([&] { return list->isVisible(); }));
        for (QAction* entry : list->actions()) {
            if (entry->text().startsWith(text) && entry->isEnabled()) {
                entry->trigger();
                list->close();
                return;
            }
        }
        list->close();
        FAIL() << "no entry " << text.toStdString() << " in the list";
    }

    static void click(TButton* button)
    {
        button->Click();
        ASSERT_EQ(fbrelox->lal->Caption().toStdString(), "O.K.") << button->objectName().toStdString();
    }

    // Composes C1 14 (the reed organ on channel 1, which holds its notes at their pitch) in the
    // byte fields and sends it.
    static void chooseOrganOnChannel1()
    {
        fbrelox->ded->SetText("C1");
        fbrelox->dedExit(fbrelox->ded);
        fbrelox->ved->SetText("14");
        fbrelox->vedExit(fbrelox->ved);
        click(fbrelox->sendb);
    }

    // The virtual card's port as the list shows it, "20:0  Virtual Raw MIDI 1-0: VirMIDI 1-0".
    static winmm::ReceivingPort virtualCard()
    {
        for (const winmm::ReceivingPort& port : winmm::outputState().ports) {
            if (port.clientName.rfind("Virtual Raw MIDI", 0) == 0)
                return port;
        }
        ADD_FAILURE() << "the virtual MIDI card is not in the list";
        return {};
    }

private:
    static inline std::unique_ptr<TApplication> application_;
};

QString address(const winmm::ReceivingPort& port)
{
    return QString::number(port.client) + ':' + QString::number(port.port);
}

TEST_F(WindowOnTheSequencer, AVirtualCardChosenFromTheListIsFollowedThroughUnplugAndReplug)
{
    ASSERT_TRUE(shows("built-in synthesizer")) << shown().toStdString();
    const winmm::ReceivingPort card = virtualCard();
    const QString name = QString::fromStdString(card.clientName);
    {
        RawMidiPort cable(RawMidiPort::Subscribe::None);
        choose(address(card) + "  " + name);
        ASSERT_TRUE(shows(address(card) + ' ' + name)) << shown().toStdString();
        click(fbrelox->plm1b);
        click(fbrelox->stm1b);
        EXPECT_EQ(decodeMidiStream(cable.read(6)), (std::vector<std::string>{"91 31 7F", "81 31 00"}));
    }

    unplugVirtualCard();
    ASSERT_TRUE(shows(name + ": away, the synthesizer plays")) << shown().toStdString();
    chooseOrganOnChannel1();
    click(fbrelox->plm1b);  // the synthesizer plays it
    expectTone(0x31);
    click(fbrelox->stm1b);
    expectSilence();

    replugVirtualCard();
    ASSERT_TRUE(eventsUntil([&] { return shown().endsWith(' ' + name); })) << shown().toStdString();
    RawMidiPort cable(RawMidiPort::Subscribe::None);
    click(fbrelox->plm1b);
    click(fbrelox->stm1b);
    EXPECT_EQ(decodeMidiStream(cable.read(6)), (std::vector<std::string>{"91 31 7F", "81 31 00"}));
}

TEST_F(WindowOnTheSequencer, TheSynthesizerChosenAlonePlaysWhileAReceiverIsSubscribed)
{
    EventDump dump;
    dump.subscribe();
    ASSERT_TRUE(shows(QString::fromStdString(dump.port()) + " aseqdump")) << shown().toStdString();
    choose("Built-in synthesizer alone");
    ASSERT_TRUE(shows("built-in synthesizer")) << shown().toStdString();
    chooseOrganOnChannel1();
    click(fbrelox->plm1b);
    expectTone(0x31);
    click(fbrelox->stm1b);
    expectSilence();
    EXPECT_EQ(dump.eventsUntilQuiet(std::chrono::seconds(1)), std::vector<std::string>{})
        << "the receiver got messages";
}

}  // namespace
