#pragma once
// The service's output choice stood in for, in the tests of the program: the sequencer's ports
// as a test sets them, and choices applied to them as the service applies them (a chosen port
// that is there is connected and receives; one that is not is away). Without a TestPorts every
// port is gone and the synthesizer plays.

#include "midiports.h"

#include <vector>

namespace winmm::test {

class TestPorts {
public:
    TestPorts();
    ~TestPorts();
    TestPorts(const TestPorts&) = delete;
    TestPorts& operator=(const TestPorts&) = delete;

    // The ports that can receive now (plugged in, unplugged), with the choice applied again to
    // them; the watcher hears of it, as it would from the sequencer.
    void setPorts(std::vector<ReceivingPort> ports);
    // No sequencer, for this reason.
    void removeSequencer(std::string reason);
    // Every choice made, in order.
    std::vector<OutputChoice> choices() const;
    // Whether a watcher is listening now.
    bool watched() const;
};

}  // namespace winmm::test
