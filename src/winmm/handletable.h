#pragma once
// The table of open handles. Values are handed out in increasing order and never twice until
// the 32-bit range wraps, so a closed handle stays invalid for billions of opens.

#include "mmsystem.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace winmm {

template <typename Entry>
class HandleTable {
public:
    // The new handle, or zero when every value is in use.
    HMIDIOUT add(std::shared_ptr<Entry> entry)
    {
        for (std::uint64_t tries = 0; tries <= UINT32_MAX; ++tries) {
            const std::uint32_t value = next_++;
            if (value != 0 && !entries_.contains(value)) {
                entries_.emplace(value, std::move(entry));
                return HMIDIOUT{value};
            }
        }
        return HMIDIOUT{};
    }

    // The entry of an open handle; null for zero, closed or never-issued values.
    std::shared_ptr<Entry> find(HMIDIOUT handle) const
    {
        const auto it = entries_.find(static_cast<std::uint32_t>(handle));
        return it == entries_.end() ? nullptr : it->second;
    }

    // Takes the entry out of the table; null when the handle is not open.
    std::shared_ptr<Entry> remove(HMIDIOUT handle)
    {
        const auto it = entries_.find(static_cast<std::uint32_t>(handle));
        if (it == entries_.end())
            return nullptr;
        auto entry = std::move(it->second);
        entries_.erase(it);
        return entry;
    }

    // Calls visit with every open handle's entry.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const auto& [value, entry] : entries_)
            visit(*entry);
    }

private:
    std::unordered_map<std::uint32_t, std::shared_ptr<Entry>> entries_;
    std::uint32_t next_ = 1;
};

}  // namespace winmm
