#include "offlineservice.h"

#include "builtinsynthesizer.h"
#include "librarylogs.h"
#include "service.h"
#include "soundfonts.h"

void OfflineService::SetUp()
{
    libraryErrorsBefore_ = winmm::libraryErrorCount();
    winmm::Environment environment{
        [this] {
            return winmm::BuiltinSynthesizer::load(winmm::systemSoundfonts(), [this](winmm::SynthEngine& engine) {
                auto sink = std::make_unique<winmm::OfflineSink>(engine);
                sink_ = sink.get();
                return sink;
            });
        },
        [] { return nullptr; },
    };
    winmm::useEnvironment(std::move(environment));
    handle = open();
}

void OfflineService::TearDown()
{
    for (HMIDIOUT h : opened_)
        midiOutClose(h);
    winmm::useEnvironment(winmm::Environment::system());
    EXPECT_EQ(winmm::libraryErrorCount(), libraryErrorsBefore_) << "FluidSynth: " << winmm::lastLibraryError();
}

HMIDIOUT OfflineService::open()
{
    HMIDIOUT h{};
    EXPECT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    opened_.push_back(h);
    return h;
}

std::vector<float> OfflineService::listen(double seconds)
{
    sink_->take();
    sink_->render(static_cast<int>(seconds * sampleRate));
    return sink_->take().left;
}
