#pragma once
// What opening a device answers: the device, or why it could not be opened, so that a person
// can learn why there is no sound (MIDITEST_DEBUG=1).

#include <memory>
#include <string>

namespace winmm {

template <typename Device>
struct Opening {
    std::unique_ptr<Device> device;  // null when it did not open
    std::string reason;              // why not
};

template <typename Device>
Opening<Device> declined(std::string reason)
{
    return {nullptr, std::move(reason)};
}

}  // namespace winmm
