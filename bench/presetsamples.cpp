// The memory a soundfont's samples take for the presets a General MIDI reset selects (the
// piano and the standard drum kit), read as the service reads them: with FluidSynth loading a
// preset's samples when a channel selects it. Part of the memory floor in bench/startup.
//   presetsamples SOUNDFONT        prints the KiB allocated for those samples

#include <fluidsynth.h>
#include <malloc.h>

#include <cstdio>

namespace {

long allocatedKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: presetsamples SOUNDFONT\n");
        return 2;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int font = fluid_synth_sfload(synth, argv[1], 0);
    if (font == FLUID_FAILED) {
        std::fprintf(stderr, "%s: not a soundfont FluidSynth loads\n", argv[1]);
        return 1;
    }
    const long before = allocatedKiB();
    fluid_synth_system_reset(synth);  // every channel selects its preset of a reset
    std::printf("%ld\n", allocatedKiB() - before);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}
