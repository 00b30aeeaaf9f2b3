#include "referencetone.h"

#include "audioanalysis.h"
#include "soundfonts.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace audio {
namespace {

constexpr int rate = 44100;

double measure(int program, int key)
{
    const std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings(new_fluid_settings(),
                                                                                       delete_fluid_settings);
    if (settings == nullptr || fluid_settings_setnum(settings.get(), "synth.sample-rate", rate) != FLUID_OK)
        return 0;
    const std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth(new_fluid_synth(settings.get()),
                                                                              delete_fluid_synth);
    const auto fonts = winmm::systemSoundfonts();
    const bool loaded = synth != nullptr && std::any_of(fonts.begin(), fonts.end(), [&synth](const auto& font) {
                            std::error_code error;
                            return std::filesystem::is_regular_file(font, error) &&
                                   fluid_synth_sfload(synth.get(), font.c_str(), 1) != FLUID_FAILED;
                        });
    if (!loaded || fluid_synth_program_change(synth.get(), 0, program) != FLUID_OK ||
        fluid_synth_noteon(synth.get(), 0, key, 127) != FLUID_OK)
        return 0;
    std::vector<float> left(static_cast<std::size_t>(0.6 * rate)), right(left.size());
    if (fluid_synth_write_float(synth.get(), static_cast<int>(left.size()), left.data(), 0, 1, right.data(), 0, 1) !=
        FLUID_OK)
        return 0;
    return fundamentalHz(std::span(left).subspan(static_cast<std::size_t>(0.1 * rate)), rate);
}

}  // namespace

double referencePitchHz(int program, int key)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, double> measured;
    std::lock_guard lock(mutex);
    const auto [entry, added] = measured.try_emplace({program, key}, 0.0);
    if (added)
        entry->second = measure(program, key);
    return entry->second;
}

}  // namespace audio
