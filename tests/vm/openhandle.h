#pragma once
// A fixture with one handle on the mapper, opened as the program opens it and closed after
// the test.

#include "mmsystem.h"

#include <gtest/gtest.h>

class OpenHandle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR); }
    void TearDown() override
    {
        if (handle != HMIDIOUT{}) {
            EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
        }
    }

    // Sends every word; the test fails at the first that does not answer MMSYSERR_NOERROR.
    void sendAll(std::initializer_list<DWORD> words)
    {
        for (DWORD word : words)
            ASSERT_EQ(midiOutShortMsg(handle, word), MMSYSERR_NOERROR) << std::hex << word;
    }

    HMIDIOUT handle{};
};
