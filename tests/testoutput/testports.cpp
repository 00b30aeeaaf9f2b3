/*
 * Keeps the ports a test sets and the choice the program last made, and outputState() matches the
 * two afresh on each query, so a chosen port that comes back is connected without a new choice. A
 * change is made under one mutex, which is released before the watcher is told, so that the
 * watcher can call outputState(). The watcher has a mutex of its own and does not belong to a
 * TestPorts: it stays set when one ends.
 */
#include "testports.h"

#include <mutex>
#include <optional>

namespace winmm::test {
namespace {

struct Ports {
    OutputChoice choice;
    std::vector<ReceivingPort> ports;
    std::string noSequencer;
    std::vector<OutputChoice> choices;
};

std::mutex mutex;
std::optional<Ports> current;
std::function<void()> watcher;

// Held while the watcher runs, so that replacing it waits for it, as the service's does.
std::mutex watcherMutex;

// The watcher runs with watcherMutex held, so it must not call chooseOutput() or watchOutput()
// itself: both lock that mutex.
void tellWatcher()
{
    std::lock_guard lock(watcherMutex);
    if (watcher)
        watcher();
}

std::optional<ReceivingPort> portNamed(const PortName& name, const std::vector<ReceivingPort>& ports)
{
    // A name without a port number means port 0: "fluid" matches port 0 of the client called
    // exactly "fluid", not its port 1.
    for (const ReceivingPort& port : ports) {
        if (port.clientName == name.client && port.port == name.port.value_or(0))
            return port;
    }
    return std::nullopt;
}

}  // namespace

TestPorts::TestPorts()
{
    std::lock_guard lock(mutex);
    current.emplace();
}

TestPorts::~TestPorts()
{
    std::lock_guard lock(mutex);
    current.reset();
}

void TestPorts::setPorts(std::vector<ReceivingPort> ports)
{
    {
        std::lock_guard lock(mutex);
        current->ports = std::move(ports);
    }
    tellWatcher();
}

void TestPorts::removeSequencer(std::string reason)
{
    {
        std::lock_guard lock(mutex);
        current->ports.clear();
        current->noSequencer = std::move(reason);
    }
    tellWatcher();
}

std::vector<OutputChoice> TestPorts::choices() const
{
    std::lock_guard lock(mutex);
    return current->choices;
}

bool TestPorts::watched() const
{
    std::lock_guard lock(watcherMutex);
    return static_cast<bool>(watcher);
}

}  // namespace winmm::test

namespace winmm {

void chooseOutput(OutputChoice choice)
{
    {
        std::lock_guard lock(test::mutex);
        // Without a TestPorts the choice is dropped, yet the watcher is still told.
        if (test::current) {
            // The copy for the history has to come before the move, which leaves the argument
            // unspecified.
            test::current->choices.push_back(choice);
            test::current->choice = std::move(choice);
        }
    }
    test::tellWatcher();
}

OutputState outputState()
{
    std::lock_guard lock(test::mutex);
    OutputState state;
    state.synthesizer = true;
    if (!test::current)
        return state;
    state.route = test::current->choice.route;
    state.noSequencer = test::current->noSequencer;
    state.ports = test::current->ports;
    for (const PortName& name : test::current->choice.ports) {
        const std::optional<ReceivingPort> connected = test::portNamed(name, state.ports);
        // A chosen port that is away stays in the list with an empty second part and is left out
        // of the receivers.
        state.chosen.push_back({name, connected});
        if (connected)
            state.receivers.push_back(*connected);
    }
    return state;
}

void watchOutput(std::function<void()> changed)
{
    std::lock_guard lock(test::watcherMutex);
    test::watcher = std::move(changed);
}

}  // namespace winmm
