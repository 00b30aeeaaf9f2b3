#include "audiooutput.h"

namespace winmm {

std::unique_ptr<AudioOutput> AudioOutput::open(SynthEngine& engine, SinkOpener openSink)
{
    auto sink = openSink(engine);
    return std::unique_ptr<AudioOutput>(new AudioOutput(engine, std::move(openSink), std::move(sink)));
}

AudioOutput::AudioOutput(SynthEngine& engine, SinkOpener openSink, std::unique_ptr<AudioSink> sink)
    : engine_(engine), openSink_(std::move(openSink)), sink_(std::move(sink))
{
    engine_.attach(sink_.get(), SynthEngine::Start::Fresh);
}

AudioOutput::~AudioOutput()
{
    engine_.attach(nullptr, SynthEngine::Start::Resume);
}

bool AudioOutput::ensurePlaying()
{
    std::lock_guard lock(mutex_);
    if (sink_ != nullptr && sink_->playing())
        return true;
    engine_.attach(nullptr, SynthEngine::Start::Resume);
    sink_.reset();
    sink_ = openSink_(engine_);
    if (sink_ == nullptr)
        return false;
    engine_.attach(sink_.get(), SynthEngine::Start::Resume);
    return true;
}

std::uint64_t AudioOutput::underruns()
{
    std::lock_guard lock(mutex_);
    return sink_ != nullptr ? sink_->underruns() : 0;
}

}  // namespace winmm
