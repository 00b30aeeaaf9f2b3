// Connecting the PulseAudio stream: the context, then the stream, each within the set-up
// time; a server is never started for the program.

#include "pulsestream.h"

#include "audiostreams.h"
#include "clientname.h"
#include "environment.h"
#include "loadedlibraries.h"
#include "streamtimings.h"

#include <chrono>
#include <string>

namespace winmm {
namespace {

// PulseAudio's timers count in microseconds, so the set-up time is converted once for awaitSetup.
constexpr auto setupTimeoutUsec = static_cast<pa_usec_t>(std::chrono::microseconds(streamSetupTimeout).count());

// Where PulseAudio's client library looks for the server first, for the debug log: a stale
// PULSE_SERVER is a common reason for no sound.
std::string serverLookedFor()
{
    // The first setting found wins: with PULSE_SERVER unset and PULSE_RUNTIME_PATH at /run/p, the
    // text is /run/p/native. It is only wording for the failure message; connectContext passes no
    // server and leaves the choice to the library.
    if (const auto server = environmentSetting("PULSE_SERVER"))
        return *server + " (PULSE_SERVER)";
    if (const auto runtime = environmentSetting("PULSE_RUNTIME_PATH"))
        return *runtime + "/native";
    if (const auto runtime = environmentSetting("XDG_RUNTIME_DIR"))
        return *runtime + "/pulse/native";
    return "the default address";
}

}  // namespace

// Nothing is connected yet. The 192 frames given to the base stand until onBufferChanged reports
// what the server granted.
PulseStream::PulseStream(SynthEngine& engine)
    : PlaybackStream(engine, pulseStreams.name, SynthEngine::sampleRate, firstLatencyFrames)
{
}

// Also cleans up after an open() that stopped halfway: a pointer still null marks a step that was
// not reached. The stream goes before the context it belongs to, and both go with the loop locked,
// as its thread may be in their callbacks.
PulseStream::~PulseStream()
{
    closing();
    if (loop_ == nullptr)
        return;
    pulse().pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pulse().pa_stream_disconnect(stream_);
        pulse().pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pulse().pa_context_disconnect(context_);
        pulse().pa_context_unref(context_);
    }
    // Stopping waits for the loop's thread to end, and that thread needs the lock to get there, so
    // the lock must be given back first.
    pulse().pa_threaded_mainloop_unlock(loop_);
    pulse().pa_threaded_mainloop_stop(loop_);
    pulse().pa_threaded_mainloop_free(loop_);
}

// An early return leaves what was made so far in the members, for the destructor to free. The
// context is made before the loop's thread starts; from then on PulseAudio's objects are touched
// only under the loop's lock.
std::string PulseStream::open()
{
    if (pulseLibrary() == nullptr)
        return "PulseAudio's client library does not load";
    loop_ = pulse().pa_threaded_mainloop_new();
    if (loop_ == nullptr)
        return "pa_threaded_mainloop_new failed";
    pa_proplist* properties = pulse().pa_proplist_new();
    if (properties == nullptr)
        return "pa_proplist_new failed";
    pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, clientName);
    pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, clientIconName);
    context_ =
        pulse().pa_context_new_with_proplist(pulse().pa_threaded_mainloop_get_api(loop_), clientName, properties);
    // The context keeps its own copy of the properties, so they are freed whether or not it was
    // made.
    pulse().pa_proplist_free(properties);
    if (context_ == nullptr)
        return "pa_context_new failed";
    if (pulse().pa_threaded_mainloop_start(loop_) < 0)
        return "pa_threaded_mainloop_start failed";

    pulse().pa_threaded_mainloop_lock(loop_);
    std::string reason = connectContext();
    if (reason.empty())
        reason = connectStream();
    // Set before the lock is given back: a connection that fails right after this is reported by
    // settle on the loop's thread, and its false must come last.
    setPlaying(reason.empty());
    pulse().pa_threaded_mainloop_unlock(loop_);
    return reason;
}

// With the loop locked.
std::string PulseStream::connectContext()
{
    // Set before connecting, so that no state change goes by unseen while awaitSetup waits for
    // one.
    pulse().pa_context_set_state_callback(context_, onContextState, this);
    // Where the server is comes from the user's settings (PULSE_SERVER, client.conf); a server
    // is never started for the program.
    const std::string failure = "cannot connect to PulseAudio at " + serverLookedFor();
    if (pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return lastError(failure.c_str());
    if (std::string reason = awaitSetup(contextSetup_); !reason.empty())
        return failure + ": " + reason;
    return {};
}

// With the loop locked.
std::string PulseStream::connectStream()
{
    // Native-endian floats are what renderInterleaved writes, so onWrite can render straight into
    // the server's buffer.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, SynthEngine::sampleRate, streamChannels};
    pa_proplist* properties = pulse().pa_proplist_new();
    if (properties == nullptr)
        return "pa_proplist_new failed";
    pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    stream_ = pulse().pa_stream_new_with_proplist(context_, "Synthesizer", &spec, nullptr, properties);
    pulse().pa_proplist_free(properties);
    if (stream_ == nullptr)
        return lastError("pa_stream_new");
    // All callbacks are in place before the stream connects. Waiting in awaitSetup releases the
    // lock, so the server's first request for audio can reach onWrite before this method returns.
    pulse().pa_stream_set_state_callback(stream_, onStreamState, this);
    pulse().pa_stream_set_write_callback(stream_, onWrite, this);
    pulse().pa_stream_set_underflow_callback(stream_, onUnderflow, this);
    pulse().pa_stream_set_buffer_attr_callback(stream_, onBufferChanged, this);

    const pa_buffer_attr buffer = bufferFor(latencyFrames_);
    // The latency asked for is the whole way to the speaker, the server's own part included.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_UNMUTED);
    if (pulse().pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        return lastError("cannot connect the stream");
    if (std::string reason = awaitSetup(streamSetup_); !reason.empty())
        return "the stream did not start: " + reason;
    // The buffer granted with the connection is read here by hand; the callback serves the changes
    // that come later.
    onBufferChanged(stream_, this);
    return {};
}

// Waiting gives up the loop's lock and takes it again on waking, which lets the state callbacks
// and the timer run. A wake-up alone proves nothing, so both conditions are tested again each
// time.
std::string PulseStream::awaitSetup(const std::atomic<Setup>& setup)
{
    // The context and the stream each get the full time, so the flag of an earlier wait must not
    // carry over.
    setupTimedOut_ = false;
    pa_time_event* timeout =
        pulse().pa_context_rttime_new(context_, pulse().pa_rtclock_now() + setupTimeoutUsec, onSetupTimeout, this);
    if (timeout == nullptr)
        return lastError("pa_context_rttime_new");
    while (setup == Setup::Waiting && !setupTimedOut_)
        pulse().pa_threaded_mainloop_wait(loop_);
    // Freed on every way out of the wait: a timer left behind would fire during the next set-up
    // and end it early.
    pulse().pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
    // Tested before the timeout, so that an answer arriving together with the timer still counts.
    if (setup == Setup::Ready)
        return {};
    if (setupTimedOut_)
        return "no answer within " + std::to_string(streamSetupTimeout.count()) + " s";
    return pulse().pa_strerror(pulse().pa_context_errno(context_));
}

// Reads the context's error number, so it must come straight after the failed call, before another
// one replaces it. The result reads "pa_stream_new: " and then PulseAudio's text.
std::string PulseStream::lastError(const char* call)
{
    return std::string(call) + ": " + pulse().pa_strerror(pulse().pa_context_errno(context_));
}

// Runs on the loop's thread with the lock held, as awaitSetup holds it when it reads the flag;
// that is why a plain bool is enough.
void PulseStream::onSetupTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    stream.setupTimedOut_ = true;
    pulse().pa_threaded_mainloop_signal(stream.loop_, 0);
}

// States on the way, such as connecting, return without a signal. A failure long after the set-up
// comes through here too: Ready turns to Failed, playing ends, and the signal finds nobody
// waiting.
void PulseStream::settle(std::atomic<Setup>& setup, bool ready, bool failed)
{
    if (ready) {
        setup = Setup::Ready;
    } else if (failed) {
        setup = Setup::Failed;
        setPlaying(false);
    } else {
        return;
    }
    pulse().pa_threaded_mainloop_signal(loop_, 0);
}

void PulseStream::onContextState(pa_context* context, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    const pa_context_state_t state = pulse().pa_context_get_state(context);
    // A context that was terminated is not good either, so a connection closed in order counts as
    // failed just like a broken one.
    stream.settle(stream.contextSetup_, state == PA_CONTEXT_READY, !PA_CONTEXT_IS_GOOD(state));
}

void PulseStream::onStreamState(pa_stream* pulseStream, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    const pa_stream_state_t state = pulse().pa_stream_get_state(pulseStream);
    stream.settle(stream.streamSetup_, state == PA_STREAM_READY, !PA_STREAM_IS_GOOD(state));
}

const AudioStreamKind pulseStreams{"pulseaudio", openStream<PulseStream>};

}  // namespace winmm
