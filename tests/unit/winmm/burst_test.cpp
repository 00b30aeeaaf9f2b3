// Bursts of calls faster than the synthesizer renders: nothing may be lost or corrupted.

#include "audioanalysis.h"
#include "fluidlogcounts.h"
#include "librarylogs.h"
#include "offlineservice.h"
#include "referencetone.h"

#include <fstream>
#include <malloc.h>
#include <string>

#ifndef __has_feature
#define __has_feature(x) 0
#endif

namespace {

constexpr int burstMessages = 100'000;
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
constexpr bool residentMemoryMeasurable = false;  // the sanitizer's quarantine keeps freed memory resident
#else
constexpr bool residentMemoryMeasurable = true;
#endif

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

using Burst = OfflineService;

// Note-on and note-off pairs over four octaves and all channels, as fast as the calls return,
// keeping the audio the engine renders while it catches up (as a real device would play it).
void sendBurst(HMIDIOUT handle, winmm::OfflineSink& sink)
{
    for (int i = 0; i < burstMessages / 2; ++i) {
        const DWORD channel = i % 16;
        const DWORD key = 36 + i % 48;
        ASSERT_EQ(midiOutShortMsg(handle, 0x00640090 | channel | key << 8), MMSYSERR_NOERROR) << i;
        ASSERT_EQ(midiOutShortMsg(handle, 0x00000080 | channel | key << 8), MMSYSERR_NOERROR) << i;
        if (i % 256 == 0)
            sink.take();  // the recording stays small: it is the test's memory, not the service's
    }
}

// The first burst brings every allocation of the synthesizer and the test to its working size;
// the second, measured one must then leave the resident memory where it was.
TEST_F(Burst, HundredThousandMessagesThenResetLoseNothingAndKeepMemoryFlat)
{
    // A fixed threshold for mapping large blocks: glibc otherwise raises it when the test frees
    // its recordings, and the heap then grows by the size of the next ones.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    sendBurst(handle, sink());
    midiOutReset(handle);
    listen(4.0);
    const long residentBefore = residentKiB();
    const auto droppedBefore = winmm::testing::droppedEventCount();

    sendBurst(handle, sink());
    ASSERT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(winmm::testing::droppedEventCount(), droppedBefore) << "the synthesizer dropped events";

    const auto after = listen(4.0);
    EXPECT_LT(audio::rmsDbfs(std::span(after).last(22050)), -80);
    if (residentMemoryMeasurable) {
        EXPECT_LT(residentKiB() - residentBefore, 1024) << "KiB grown over the second burst";
    }

    // The synthesizer still plays in tune afterwards.
    ASSERT_EQ(midiOutShortMsg(handle, 0x00803191), MMSYSERR_NOERROR);
    const auto played = listen(0.6);
    const auto tone = std::span(played).subspan(4410);
    EXPECT_GT(audio::rmsDbfs(tone), -60);
    const double key49Hz = audio::referencePitchHz(0, 49);
    EXPECT_NEAR(audio::fundamentalHz(tone, sampleRate), key49Hz, key49Hz * 0.01);
}

// Controllers that touch every sounding voice, sent as fast as the calls return while a
// chord of sixteen notes sounds: pan and balance, pitch bend, and resetting all controllers.
TEST_F(Burst, ControllersOverASoundingChordAreAllTakenAndNoneDropped)
{
    const auto droppedBefore = winmm::testing::droppedEventCount();
    for (DWORD key = 40; key < 56; ++key)
        ASSERT_EQ(midiOutShortMsg(handle, 0x007F0090 | key << 8), MMSYSERR_NOERROR);
    for (DWORD i = 0; i < 2000; ++i) {
        const DWORD value = i % 128;
        for (DWORD message :
             {0x00000AB0 | value << 16, 0x000008B0 | value << 16, 0x000000E0 | value << 16, 0x000079B0u}) {
            ASSERT_EQ(midiOutShortMsg(handle, message), MMSYSERR_NOERROR) << i;
        }
        if (i % 256 == 0)
            sink().take();
    }
    EXPECT_EQ(winmm::testing::droppedEventCount(), droppedBefore) << "the synthesizer dropped events";
}

}  // namespace
