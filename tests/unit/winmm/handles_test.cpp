// Handles: only open handles are accepted; every other value answers MMSYSERR_INVALHANDLE.

#include "acceptingdevices.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

namespace {

// Checks which handle values the midiOut calls accept, and what opening and sending refuse. The
// entries of handleCalls each wrap one call that takes a handle, and the Handles tests run once
// per entry, so a further call needs only a further entry. The plain tests cover what depends on a
// sequence: closing twice, several handles open at once, values not being reused. In each test an
// AcceptingDevices is constructed before the first midiOutOpen and outlives the last call.
struct HandleCall {
    const char* name;
    std::function<MMRESULT(HMIDIOUT)> call;
};

const HandleCall handleCalls[] = {
    {"SetVolume", [](HMIDIOUT h) { return midiOutSetVolume(h, 0xFFFFFFFF); }},
    {"ShortMsg", [](HMIDIOUT h) { return midiOutShortMsg(h, 0x00803191); }},
    {"Reset", [](HMIDIOUT h) { return midiOutReset(h); }},
    {"Close", [](HMIDIOUT h) { return midiOutClose(h); }},
};

class Handles : public ::testing::TestWithParam<HandleCall> {
protected:
    // As a fixture member it exists before the test body starts and goes after it ends; googletest
    // builds a new fixture for each test.
    const winmm::testing::AcceptingDevices devices;  // the answers are the service's own
};

TEST_P(Handles, ZeroIsInvalid)
{
    EXPECT_EQ(GetParam().call(HMIDIOUT{}), MMSYSERR_INVALHANDLE);
}

TEST_P(Handles, ClosedHandleIsInvalid)
{
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(GetParam().call(h), MMSYSERR_INVALHANDLE);
}

TEST_P(Handles, NeverIssuedValuesAreInvalid)
{
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // The fixed seed draws the same 1000 values on every run, so a failure can be repeated.
    std::mt19937 random(49);
    for (int i = 0; i < 1000; ++i) {
        const auto value = static_cast<HMIDIOUT>(random());
        // A draw could hit the open handle by chance. That call would be accepted, and in the
        // Close run it would also make the final close fail.
        if (value != h) {
            ASSERT_EQ(GetParam().call(value), MMSYSERR_INVALHANDLE) << static_cast<std::uint32_t>(value);
        }
    }
    EXPECT_EQ(GetParam().call(static_cast<HMIDIOUT>(0xFFFFFFFF)), MMSYSERR_INVALHANDLE);
    // Succeeds only if the refused calls, closes among them in the Close run, left the open handle
    // alone.
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
}

TEST_P(Handles, OpenHandleIsAccepted)
{
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(GetParam().call(h), MMSYSERR_NOERROR);
    // The answer goes unchecked: in the Close run h is closed already, in the other runs this
    // releases it.
    midiOutClose(h);
}

// The entry's name becomes the test's suffix, as in EachCall/Handles.ZeroIsInvalid/Reset, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachCall, Handles, ::testing::ValuesIn(handleCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandleTable, SecondCloseIsInvalid)
{
    const winmm::testing::AcceptingDevices devices;
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_INVALHANDLE);
}

TEST(HandleTable, SeveralHandlesAreOpenAtOnceAndClosedValuesAreNotHandedOutAgain)
{
    const winmm::testing::AcceptingDevices devices;
    std::set<HMIDIOUT> seen;
    std::vector<HMIDIOUT> open(8);
    for (HMIDIOUT& h : open) {
        ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        EXPECT_NE(h, HMIDIOUT{});
        // Values stay in seen after their handles close, so the loop below also notices when a
        // closed one comes back.
        EXPECT_TRUE(seen.insert(h).second);
    }
    for (HMIDIOUT h : open)
        EXPECT_EQ(midiOutShortMsg(h, 0x00803191), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutClose(open[3]), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(open[4], 0x00803191), MMSYSERR_NOERROR);
    // A table that gave out the lowest free value would return that of open[3] in the first round.
    for (int i = 0; i < 1000; ++i) {
        HMIDIOUT h{};
        ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        EXPECT_TRUE(seen.insert(h).second) << "a value handed out twice";
        midiOutClose(h);
    }
    // open[3] was closed above, so the answers are not checked here.
    for (HMIDIOUT h : open)
        midiOutClose(h);
}

struct OpenCase {
    const char* name;
    UINT device;
    DWORD_PTR callback;
    DWORD flags;
    MMRESULT expected;
};

class OpenArguments : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenArguments, FailedOpenLeavesTheHandleZero)
{
    const winmm::testing::AcceptingDevices devices;
    // Starts at a value other than zero, so that finding zero afterwards proves the failed open
    // wrote it.
    auto h = static_cast<HMIDIOUT>(1234);
    EXPECT_EQ(midiOutOpen(&h, GetParam().device, GetParam().callback, 0, GetParam().flags), GetParam().expected);
    EXPECT_EQ(h, HMIDIOUT{});
}

INSTANTIATE_TEST_SUITE_P(Refused, OpenArguments,
                         ::testing::Values(OpenCase{"DeviceZero", 0, 0, CALLBACK_NULL, MMSYSERR_BADDEVICEID},
                                           OpenCase{"CallbackWithNullFlags", MIDI_MAPPER, 0x1234, CALLBACK_NULL,
                                                    MMSYSERR_INVALPARAM},
                                           OpenCase{"CallbackFlags", MIDI_MAPPER, 0, 0x00030000, MMSYSERR_INVALPARAM}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenHandlePointer, NullIsRefused)
{
    const winmm::testing::AcceptingDevices devices;
    EXPECT_EQ(midiOutOpen(nullptr, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
}

TEST(Messages, SystemExclusiveStatusIsRefused)
{
    const winmm::testing::AcceptingDevices devices;
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(h, 0x000000F0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutShortMsg(h, 0x000000F7), MMSYSERR_INVALPARAM);
    // The low byte 0x31 has its top bit clear, so it is data; the two refused messages before it
    // left no status it could continue.
    EXPECT_EQ(midiOutShortMsg(h, 0x00004031), MMSYSERR_INVALPARAM) << "data without a status to continue";
    midiOutClose(h);
}

}  // namespace
