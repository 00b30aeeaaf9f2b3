#include "tmemorystream.h"

#include <algorithm>
#include <cstring>
#include <new>

void TMemoryStream::reserve(std::size_t size)
{
    if (size <= memory_.size())
        return;
    const std::size_t blocks = size / GrowthStep + (size % GrowthStep != 0);
    try {
        if (blocks > memory_.max_size() / GrowthStep)
            throw std::bad_alloc();
        memory_.resize(blocks * GrowthStep);
    } catch (const std::bad_alloc&) {
        throw EStreamError("Out of memory while expanding memory stream");
    } catch (const std::length_error&) {
        throw EStreamError("Out of memory while expanding memory stream");
    }
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    if (count > SIZE_MAX - position_)
        throw EStreamError("Out of memory while expanding memory stream");
    const std::size_t end = position_ + count;
    reserve(end);
    std::memcpy(memory_.data() + position_, buffer, count);
    position_ = end;
    size_ = std::max(size_, end);
    return count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    if (position_ >= size_)
        return 0;
    const std::size_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, memory_.data() + position_, n);
    position_ += n;
    return n;
}

void TMemoryStream::SetPosition(std::size_t position)
{
    position_ = position;
}
