// The five calls: handles checked against the table of open handles, each handle's messages
// composed with its own running status, and every call answered with a result code.

#include "service.h"

#include "handletable.h"
#include "mapperoutput.h"
#include "midiports.h"
#include "mmsystem.h"
#include "shortmessage.h"

#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace winmm {
namespace {

struct Session {
    std::mutex mutex;
    MessageComposer composer;
    std::shared_ptr<Devices> devices;  // what output plays on, kept while it is open
    std::unique_ptr<MapperOutput> output;
};

struct Service {
    std::mutex mutex;
    HandleTable<Session> handles;
    std::shared_ptr<Devices> devices = std::make_shared<Devices>(Environment::system());
};

// Never destroyed: the process may end without closing its handles (the user logs out), and
// audio threads still running then must find everything in place. Nothing waits at exit.
Service& service()
{
    static auto* instance = new Service;
    return *instance;
}

// Runs call on the session of an open handle; MMSYSERR_INVALHANDLE for any other value.
// Each thread keeps the session it used last: a program sends its messages on one handle, and
// then needs no lookup under the service's lock per message. A kept session that has closed
// since is looked up again (the value may belong to a new handle once the values wrap).
template <typename Body>
MMRESULT withSession(HMIDIOUT handle, Body call)
{
    thread_local HMIDIOUT lastHandle{};
    thread_local std::shared_ptr<Session> lastSession;
    for (bool kept = handle == lastHandle && lastSession != nullptr;; kept = false) {
        if (!kept) {
            std::lock_guard lock(service().mutex);
            lastSession = service().handles.find(handle);
            lastHandle = handle;
        }
        if (lastSession == nullptr)
            return MMSYSERR_INVALHANDLE;
        Session& session = *lastSession;
        std::lock_guard lock(session.mutex);
        if (session.output != nullptr)
            return call(session);
        if (!kept)  // closed while this call waited for the session
            return MMSYSERR_INVALHANDLE;
    }
}

// Runs a call; memory or threads running out become a result code, as for every failure.
template <typename Body>
MMRESULT guarded(Body call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    } catch (const std::system_error&) {  // no thread or lock could be had
        return MMSYSERR_NOMEM;
    }
}

MMRESULT open(HMIDIOUT* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (handle == nullptr)
        return MMSYSERR_INVALPARAM;
    if (deviceId != MIDI_MAPPER)
        return MMSYSERR_BADDEVICEID;
    if (flags != CALLBACK_NULL || callback != 0 || instance != 0)
        return MMSYSERR_INVALPARAM;

    std::lock_guard lock(service().mutex);
    auto session = std::make_shared<Session>();
    session->devices = service().devices;
    session->output = session->devices->openMapper();
    if (session->output == nullptr)
        return MIDIERR_NODEVICE;
    const HMIDIOUT opened = service().handles.add(std::move(session));
    if (opened == HMIDIOUT{})
        return MMSYSERR_NOMEM;
    *handle = opened;
    return MMSYSERR_NOERROR;
}

MMRESULT close(HMIDIOUT handle)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(service().mutex);
        session = service().handles.remove(handle);
    }
    if (session == nullptr)
        return MMSYSERR_INVALHANDLE;
    std::unique_ptr<MapperOutput> output;
    {
        std::lock_guard lock(session->mutex);
        output = std::move(session->output);
    }
    // Released under the service's lock: the last output of a stream closes it, and a new
    // open must not meet a stream that is half closed.
    std::lock_guard lock(service().mutex);
    output.reset();
    return MMSYSERR_NOERROR;
}

}  // namespace

void useEnvironment(Environment environment)
{
    std::shared_ptr<Devices> replaced;  // let go after the lock: it may wait for a soundfont to load
    std::lock_guard lock(service().mutex);
    replaced = std::exchange(service().devices, std::make_shared<Devices>(std::move(environment)));
}

void chooseOutput(OutputChoice choice)
{
    std::lock_guard lock(service().mutex);
    service().handles.forEach([&](Session& session) {
        std::lock_guard sessionLock(session.mutex);
        if (session.output != nullptr)
            session.output->choose(choice.route);
    });
    service().devices->choose(std::move(choice));
}

OutputState outputState()
{
    std::lock_guard lock(service().mutex);
    return service().devices->state();
}

void watchOutput(std::function<void()> changed)
{
    std::lock_guard lock(service().mutex);
    service().devices->onChange(std::move(changed));
}

std::uint64_t audioUnderruns()
{
    std::lock_guard lock(service().mutex);
    return service().devices->audioUnderruns();
}

}  // namespace winmm

using namespace winmm;

MMRESULT midiOutOpen(HMIDIOUT* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (handle != nullptr)
        *handle = HMIDIOUT{};
    return guarded([&] { return open(handle, deviceId, callback, instance, flags); });
}

MMRESULT midiOutSetVolume(HMIDIOUT handle, DWORD volume)
{
    return guarded([&] {
        return withSession(handle, [volume](Session& session) {
            const auto level = [](DWORD word) { return static_cast<float>(word & 0xFFFF) / 0xFFFF; };
            return session.output->setVolume(level(volume), level(volume >> 16));
        });
    });
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message)
{
    return guarded([&] {
        return withSession(handle, [message](Session& session) {
            const std::optional<ShortMessage> composed = session.composer.compose(message);
            return composed ? session.output->send(*composed) : MMSYSERR_INVALPARAM;
        });
    });
}

MMRESULT midiOutReset(HMIDIOUT handle)
{
    return guarded([&] { return withSession(handle, [](Session& session) { return session.output->reset(); }); });
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    return guarded([&] { return close(handle); });
}
