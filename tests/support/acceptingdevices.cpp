#include "acceptingdevices.h"

#include "service.h"

namespace winmm::testing {
namespace {

class AcceptingOutput final : public MidiOutput {
public:
    MMRESULT send(const ShortMessage&) override { return MMSYSERR_NOERROR; }
    MMRESULT setVolume(float, float) override { return MMSYSERR_NOERROR; }
    MMRESULT reset() override { return MMSYSERR_NOERROR; }
};

class AcceptingSynthesizer final : public Synthesizer {
public:
    std::shared_ptr<MidiOutput> open() override { return std::make_shared<AcceptingOutput>(); }
    std::uint64_t audioUnderruns() override { return 0; }
};

}  // namespace

AcceptingDevices::AcceptingDevices()
{
    useEnvironment({[] { return std::make_unique<AcceptingSynthesizer>(); },
                    [] { return declined<SequencerPort>("no sequencer in this test"); }});
}

AcceptingDevices::~AcceptingDevices()
{
    useEnvironment(Environment::system());
}

}  // namespace winmm::testing
