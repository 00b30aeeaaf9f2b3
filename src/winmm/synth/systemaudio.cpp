#include "audiostreams.h"

#include "caseless.h"
#include "commalist.h"
#include "debuglog.h"
#include "environment.h"

#include <algorithm>
#include <string>

namespace winmm {
namespace {

std::string names(std::span<const AudioStreamKind* const> kinds)
{
    std::string list;
    for (const AudioStreamKind* kind : kinds)
        appendListed(list, kind->name);
    return list;
}

std::string describe(const PlaybackStream& stream)
{
    const int rate = stream.sampleRate();
    const int frames = stream.bufferFrames();
    const int tenthsOfMs = rate > 0 ? static_cast<int>(frames * 10'000LL / rate) : 0;
    return std::string(stream.name()) + " plays at " + std::to_string(rate) + " Hz with " + std::to_string(frames) +
           " frames of buffer (" + std::to_string(tenthsOfMs / 10) + "." + std::to_string(tenthsOfMs % 10) + " ms)";
}

}  // namespace

std::unique_ptr<AudioSink> openFirstStream(SynthEngine& engine, std::span<const AudioStreamKind* const> kinds,
                                           std::string_view choice)
{
    const auto chosen = [&](const AudioStreamKind* kind) {
        return choice.empty() || equalIgnoringCase(kind->name, choice);
    };
    if (std::none_of(kinds.begin(), kinds.end(), chosen)) {
        warningLine("MIDITEST_AUDIO=" + std::string(choice) + " names no audio output; the outputs are " +
                    names(kinds));
        return nullptr;
    }
    for (const AudioStreamKind* kind : kinds) {
        if (!chosen(kind))
            continue;
        Opening<PlaybackStream> opening = kind->open(engine);
        if (opening.device != nullptr) {
            debugLine("audio: " + describe(*opening.device));
            return std::move(opening.device);
        }
        debugLine("audio: " + std::string(kind->name) + " declined: " + opening.reason);
    }
    debugLine(choice.empty() ? "audio: no output plays"
                             : "audio: no output plays (MIDITEST_AUDIO=" + std::string(choice) + ")");
    return nullptr;
}

std::unique_ptr<AudioSink> openSystemAudio(SynthEngine& engine)
{
    return openFirstStream(engine, audioStreamKinds, environmentSetting("MIDITEST_AUDIO").value_or(""));
}

}  // namespace winmm
