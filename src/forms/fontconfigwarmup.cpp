#include "fontconfigwarmup.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

void FontConfigWarmUp::start()
{
    if (started_)
        return;
    started_ = true;
    try {
        loader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: the first text loads the configuration itself.
    }
}

void FontConfigWarmUp::finish()
{
    if (loader_.joinable())
        loader_.join();
}
