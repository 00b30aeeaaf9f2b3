#include "offlineservice.h"

#include "builtinsynthesizer.h"
#include "fluidlogcounts.h"
#include "librarylogs.h"
#include "service.h"
#include "soundfonts.h"

void OfflineService::SetUp()
{
    libraryErrorsBefore_ = winmm::testing::libraryErrorCount();
    const auto openSink = [this](winmm::SynthEngine& engine) -> std::unique_ptr<winmm::AudioSink> {
        std::lock_guard lock(openingMutex_);
        ++opens_;
        opened_.notify_all();  // the waiter goes on once the answer is made
        if (!serverUp)
            return nullptr;
        auto sink = std::make_unique<winmm::OfflineSink>(engine, sinkRate);
        sink_ = sink.get();
        return sink;
    };
    winmm::useEnvironment({[openSink] { return winmm::BuiltinSynthesizer::load(winmm::systemSoundfonts(), openSink); },
                           [] { return winmm::declined<winmm::SequencerPort>("no sequencer in this test"); }});
    handle = open();
    awaitFirstOpening();
}

void OfflineService::awaitFirstOpening()
{
    std::unique_lock lock(openingMutex_);
    ASSERT_TRUE(opened_.wait_for(lock, std::chrono::seconds(10), [this] { return opens_ > 0; }))
        << "the synthesizer never asked for a sink";
}

int OfflineService::opens()
{
    std::lock_guard lock(openingMutex_);
    return opens_;
}

void OfflineService::TearDown()
{
    for (HMIDIOUT h : handles_)
        midiOutClose(h);
    winmm::useEnvironment(winmm::Environment::system());
    EXPECT_EQ(winmm::testing::libraryErrorCount(), libraryErrorsBefore_) << "FluidSynth: " << winmm::lastLibraryError();
}

HMIDIOUT OfflineService::open()
{
    HMIDIOUT h{};
    EXPECT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    handles_.push_back(h);
    return h;
}

std::vector<float> OfflineService::listen(double seconds)
{
    sink_->take();
    sink_->render(static_cast<int>(seconds * sinkRate));
    return sink_->take().left;
}

std::vector<float> OfflineService::part(const std::vector<float>& samples, double from, double to) const
{
    const auto at = [&](double seconds) {
        return samples.begin() + static_cast<long>(std::min(seconds * sinkRate, static_cast<double>(samples.size())));
    };
    return {at(from), at(to)};
}

void OfflineService::serverQuits()
{
    sink_->stop();
    serverUp = false;
}
