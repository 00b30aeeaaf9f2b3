/*
 * Prepares what a PipeWire client needs before it connects. The socket path comes from the
 * environment alone, so it can be checked before the library is loaded; the other functions call
 * into the library and need it loaded. The properties and the format are built for each stream,
 * while the library's own set-up runs once per process.
 */
#include "pipewiresetup.h"

#include "clientname.h"
#include "environment.h"
#include "loadedlibraries.h"
#include "playbackstream.h"

#include <spa/param/audio/format-utils.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace winmm {

std::filesystem::path pipeWireSocket()
{
    const std::string name = environmentSetting("PIPEWIRE_REMOTE").value_or("pipewire-0");
    // An absolute name is the whole path. Otherwise the first folder set wins: with only
    // XDG_RUNTIME_DIR=/run/user/1000, the default name gives /run/user/1000/pipewire-0.
    if (name.front() == '/')
        return name;
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        if (const auto folder = environmentSetting(variable))
            return std::filesystem::path(*folder) / name;
    }
    return {};
}

void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pipeWire().pw_init(nullptr, nullptr);
        // After pw_init, which sets up PipeWire's logging itself.
        if (std::getenv("PIPEWIRE_DEBUG") == nullptr)
            pipeWire().pw_log_set_level(SPA_LOG_LEVEL_NONE);
    });
}

pw_properties* playbackProperties(int latencyFrames, int rate)
{
    const std::string latency = std::to_string(latencyFrames) + "/" + std::to_string(rate);
    // The library copies the strings, so the local latency text may go out of scope. The null ends
    // the list of key and value pairs.
    return pipeWire().pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                        PW_KEY_MEDIA_ROLE, "Music", PW_KEY_APP_NAME, clientName, PW_KEY_APP_ICON_NAME,
                                        clientIconName, PW_KEY_NODE_NAME, clientName, PW_KEY_NODE_LATENCY,
                                        latency.c_str(), nullptr);
}

const spa_pod* playbackFormat(std::span<std::uint8_t> buffer)
{
    // Any rate the synthesizer renders at: PipeWire picks the graph's own where it is one,
    // and puts a converter in front of the stream where it is not.
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    const std::uint32_t positions[] = {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR};
    spa_pod_frame frame{};
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    // The rate range lists the preferred value first, then the lowest and the highest.
    spa_pod_builder_add(
        &builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_audio), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_AUDIO_format, SPA_POD_Id(SPA_AUDIO_FORMAT_F32),
        SPA_FORMAT_AUDIO_rate,
        SPA_POD_CHOICE_RANGE_Int(pipeWireDefaultRate, SynthEngine::lowestSampleRate, SynthEngine::highestSampleRate),
        SPA_FORMAT_AUDIO_channels, SPA_POD_Int(streamChannels), SPA_FORMAT_AUDIO_position,
        SPA_POD_Array(sizeof positions[0], SPA_TYPE_Id, streamChannels, positions), 0);
    // The result points into buffer, so buffer has to outlive every use of it.
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame));
}

}  // namespace winmm
