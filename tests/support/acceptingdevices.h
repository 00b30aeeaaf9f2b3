#pragma once
// Devices that take every message and every request, never failing: for tests of what the
// service itself answers (handles, message lengths) without a device's answers in between.

namespace winmm::testing {

// While one lives, the mapper opens an output that accepts everything, and no sequencer.
class AcceptingDevices {
public:
    AcceptingDevices();
    ~AcceptingDevices();
    AcceptingDevices(const AcceptingDevices&) = delete;
    AcceptingDevices& operator=(const AcceptingDevices&) = delete;
};

}  // namespace winmm::testing
