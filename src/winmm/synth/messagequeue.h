#pragma once
// The messages on their way from the callers to the audio thread: a ring of fixed size with
// one writer and one reader at a time, neither of which ever waits for the other or allocates.

#include "shortmessage.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace winmm {

class MessageQueue {
public:
    static constexpr std::size_t capacity = 1024;

    // The writer's side: false when the ring is full.
    bool push(const ShortMessage& message)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity)
            return false;
        slots_[tail % capacity] = message;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // The reader's side: the oldest message, left in the ring until pop.
    std::optional<ShortMessage> front() const
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return std::nullopt;
        return slots_[head % capacity];
    }
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Either side: whether the reader has taken everything written.
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

private:
    std::array<ShortMessage, capacity> slots_{};
    alignas(64) std::atomic<std::size_t> head_ = 0;  // the reader's
    alignas(64) std::atomic<std::size_t> tail_ = 0;  // the writer's
};

}  // namespace winmm
