#include "offlinesink.h"

#include "synthengine.h"

#include <utility>

namespace winmm {

void OfflineSink::render(int frames)
{
    for (int done = 0; done < frames; done += periodFrames)
        appendPeriod();
}

StereoBuffer OfflineSink::take()
{
    return std::exchange(recorded_, {});
}

bool OfflineSink::renderOnWait()
{
    appendPeriod();
    return true;
}

void OfflineSink::appendPeriod()
{
    const std::size_t start = recorded_.left.size();
    recorded_.left.resize(start + periodFrames);
    recorded_.right.resize(start + periodFrames);
    float* left = recorded_.left.data() + start;
    float* right = recorded_.right.data() + start;
    engine_.render(periodFrames, left, right);
}

}  // namespace winmm
