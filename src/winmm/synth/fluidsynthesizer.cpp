#include "fluidsynthesizer.h"

#include "eventring.h"
#include "librarylogs.h"
#include "loadedlibraries.h"
#include "soundfontfiles.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace winmm {
namespace {

constexpr int drumBank = 128;  // FluidSynth's bank of drum kits

// Data entry and its increments act on the parameter selected when they arrive, so they are
// not replayed; the one parameter that matters to the sound, the pitch bend range, is carried
// over on its own.
bool isDataEntry(int number)
{
    return number == control::dataEntry || number == control::dataEntryFine || number == control::dataIncrement ||
           number == control::dataDecrement;
}

// The room and the chorus, the same on every FluidSynth. FluidSynth 2.4 made its default room
// larger and its chorus softer (room size 0.2 to 0.5, damping 0 to 0.3, width 0.5 to 0.8, level
// 0.9 to 0.7; chorus level 2 to 0.6, speed 0.3 to 0.2 Hz, depth 8 to 4.25 ms): a note then
// rings on in the room about 20 dB louder a second after its release, so that a reset was no
// longer followed by silence. These are the values up to 2.3.
struct Effect {
    const char* setting;
    double value;
};
constexpr Effect effects[] = {
    {"synth.reverb.room-size", 0.2}, {"synth.reverb.damp", 0.0},  {"synth.reverb.width", 0.5},
    {"synth.reverb.level", 0.9},     {"synth.chorus.level", 2.0}, {"synth.chorus.speed", 0.3},
    {"synth.chorus.depth", 8.0},
};

bool configure(const FluidLibrary& fluid, fluid_settings_t* settings, int sampleRate, int polyphony)
{
    // The engine makes the calls other than rendering one at a time: FluidSynth's own lock
    // around each would only add to their cost.
    if (fluid.fluid_settings_setnum(settings, "synth.sample-rate", sampleRate) != FLUID_OK ||
        fluid.fluid_settings_setint(settings, "synth.threadsafe-api", 0) != FLUID_OK ||
        fluid.fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1) != FLUID_OK ||
        fluid.fluid_settings_setint(settings, "synth.polyphony", polyphony) != FLUID_OK)
        return false;
    return std::all_of(std::begin(effects), std::end(effects), [&fluid, settings](const Effect& effect) {
        return fluid.fluid_settings_setnum(settings, effect.setting, effect.value) == FLUID_OK;
    });
}

// Moves soundfonts from one synthesizer to another, all or none.
bool moveSoundfonts(const FluidLibrary& fluid, fluid_synth_t* from, fluid_synth_t* to,
                    const std::vector<fluid_sfont_t*>& fonts)
{
    std::vector<fluid_sfont_t*> moved;
    for (fluid_sfont_t* font : fonts) {
        if (fluid.fluid_synth_remove_sfont(from, font) != FLUID_OK)
            break;
        if (fluid.fluid_synth_add_sfont(to, font) == FLUID_FAILED) {
            fluid.fluid_synth_add_sfont(from, font);
            break;
        }
        moved.push_back(font);
    }
    if (moved.size() == fonts.size())
        return true;
    for (fluid_sfont_t* font : moved) {
        fluid.fluid_synth_remove_sfont(to, font);
        fluid.fluid_synth_add_sfont(from, font);
    }
    return false;
}

}  // namespace

struct FluidSynthesizer::Instance {
    const FluidLibrary& fluid;
    fluid_settings_t* settings;
    fluid_synth_t* synth;

    Instance(const FluidLibrary& library, fluid_settings_t* ownSettings, fluid_synth_t* ownSynth)
        : fluid(library), settings(ownSettings), synth(ownSynth)
    {
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance()
    {
        fluid.delete_fluid_synth(synth);
        fluid.delete_fluid_settings(settings);
    }
};

std::unique_ptr<FluidSynthesizer> FluidSynthesizer::create(int sampleRate, int polyphony)
{
    const FluidLibrary* fluid = fluidLibrary();
    if (fluid == nullptr)
        return nullptr;
    fluid_settings_t* settings = fluid->new_fluid_settings();
    if (settings == nullptr)
        return nullptr;
    fluid_synth_t* synth =
        configure(*fluid, settings, sampleRate, polyphony) ? fluid->new_fluid_synth(settings) : nullptr;
    fluid_sfloader_t* loader = synth != nullptr ? newSoundfontLoader(*fluid, settings) : nullptr;
    if (loader == nullptr) {
        if (synth != nullptr)
            fluid->delete_fluid_synth(synth);
        fluid->delete_fluid_settings(settings);
        return nullptr;
    }
    fluid->fluid_synth_add_sfloader(synth, loader);  // the synthesizer's from now on, tried first
    return std::unique_ptr<FluidSynthesizer>(
        new FluidSynthesizer(*fluid, std::make_shared<Instance>(*fluid, settings, synth), sampleRate));
}

FluidSynthesizer::FluidSynthesizer(const FluidLibrary& fluid, std::shared_ptr<Instance> instance, int sampleRate)
    : fluid_(fluid), instance_(std::move(instance)), synth_(instance_->synth), sampleRate_(sampleRate),
      blockFrames_(fluid.fluid_synth_get_internal_bufsize(synth_)),
      ringCapacity_(usableRingSlots(fluid.fluid_synth_get_polyphony(synth_)))
{
}

FluidSynthesizer::~FluidSynthesizer() = default;

int FluidSynthesizer::polyphony() const
{
    return fluid_.fluid_synth_get_polyphony(synth_);
}

int FluidSynthesizer::activeVoices() const
{
    return fluid_.fluid_synth_get_active_voice_count(synth_);
}

bool FluidSynthesizer::isSoundfont(const std::filesystem::path& path) const
{
    return fluid_.fluid_is_soundfont(path.c_str());
}

bool FluidSynthesizer::loadSoundfont(const std::filesystem::path& path)
{
    reader_ = instance_;
    // A reset has each channel select its preset: a General MIDI soundfont's piano, and its
    // standard drum kit on the drum channel. A soundfont with neither is read for its first.
    presets_ = SoundfontPresets::read(path);
    if (presets_ && !presets_->presets().empty()) {
        std::vector<PresetNumber> wanted;
        for (PresetNumber preset : {PresetNumber{0, 0}, PresetNumber{drumBank, 0}}) {
            if (presets_->has(preset))
                wanted.push_back(preset);
        }
        if (wanted.empty())
            wanted.push_back(presets_->presets().front());
        if (std::all_of(wanted.begin(), wanted.end(), [this](PresetNumber preset) { return loadPreset(preset); })) {
            fluid_.fluid_synth_program_reset(synth_);
            keepChannelPresets();
            return true;
        }
        // A view FluidSynth refuses: it is given the file whole.
        unloadSoundfonts();
    }
    presets_.reset();
    if (fluid_.fluid_synth_sfload(synth_, path.c_str(), 1) == FLUID_FAILED) {
        reader_.reset();
        return false;
    }
    keepChannelPresets();
    return true;
}

bool FluidSynthesizer::loadPreset(PresetNumber preset)
{
    if (loadedPresets_.contains(preset))
        return true;
    auto view = presets_->view(preset);
    if (!view)
        return false;
    const std::filesystem::path file = view->file;
    fluid_synth_t* reader = reader_->synth;
    int id = FLUID_FAILED;
    {
        const ViewBeingLoaded loading(std::move(*view));
        id = fluid_.fluid_synth_sfload(reader, file.c_str(), 0);
    }
    if (id == FLUID_FAILED)
        return false;
    // A view that cannot move stays with the reader, and is deleted with it.
    if (reader != synth_ && !moveSoundfonts(fluid_, reader, synth_, {fluid_.fluid_synth_get_sfont_by_id(reader, id)}))
        return false;
    loadedPresets_.insert(preset);
    return true;
}

void FluidSynthesizer::loadPresetFor(int channel, int program)
{
    int fontId = 0, bank = 0, current = 0;
    if (!presets_ || fluid_.fluid_synth_get_program(synth_, channel, &fontId, &bank, &current) != FLUID_OK)
        return;
    // FluidSynth looks for the bank's program, then for the same program in the melodic or the
    // drum bank, then for that bank's first program. A drum channel's bank is the drum bank, or
    // from FluidSynth 2.4 on, the drum bank plus what the channel selected.
    const int baseBank = bank >= drumBank ? drumBank : 0;
    for (PresetNumber preset :
         {PresetNumber{bank, program}, PresetNumber{baseBank, program}, PresetNumber{baseBank, 0}}) {
        if (presets_->has(preset)) {
            loadPreset(preset);
            return;
        }
    }
}

std::vector<fluid_sfont_t*> FluidSynthesizer::soundfonts() const
{
    std::vector<fluid_sfont_t*> fonts;
    for (int index = 0; index < fluid_.fluid_synth_sfcount(synth_); ++index)
        fonts.push_back(fluid_.fluid_synth_get_sfont(synth_, index));
    return fonts;
}

void FluidSynthesizer::unloadSoundfonts()
{
    for (fluid_sfont_t* soundfont : soundfonts())
        fluid_.fluid_synth_sfunload(synth_, fluid_.fluid_sfont_get_id(soundfont), 0);
    loadedPresets_.clear();
}

void FluidSynthesizer::keepChannelPresets()
{
    for (int channel = 0; channel < fluid_.fluid_synth_count_midi_channels(synth_); ++channel) {
        if (fluid_preset_t* preset = fluid_.fluid_synth_get_channel_preset(synth_, channel); preset != nullptr)
            fluid_.fluid_synth_pin_preset(synth_, fluid_.fluid_sfont_get_id(fluid_.fluid_preset_get_sfont(preset)),
                                          fluid_.fluid_preset_get_banknum(preset), fluid_.fluid_preset_get_num(preset));
    }
}

bool FluidSynthesizer::hasRoomFor(const ShortMessage& message) const
{
    const int taken = ringSlots_;
    return taken == 0 || taken + ringSlotsFor(message, *this) <= ringCapacity_;
}

bool FluidSynthesizer::play(const ShortMessage& message)
{
    ringSlots_ += ringSlotsFor(message, *this);
    // FluidSynth tells of an event it dropped (its queue ran full) only in its log.
    takeDroppedEvent();
    return queue(message) && !takeDroppedEvent();
}

bool FluidSynthesizer::queue(const ShortMessage& message)
{
    const int channel = message.channel();
    const int data1 = message.data(1);
    const int data2 = message.data(2);
    switch (message.kind()) {
    case 0x80:
    case 0x90:
        if (message.isNoteOff()) {
            fluid_.fluid_synth_noteoff(synth_, channel, data1);  // fails only when the note is not sounding
            return true;
        }
        return fluid_.fluid_synth_noteon(synth_, channel, data1, data2) == FLUID_OK;
    case 0xA0:
        return fluid_.fluid_synth_key_pressure(synth_, channel, data1, data2) == FLUID_OK;
    case 0xB0:
        return fluid_.fluid_synth_cc(synth_, channel, data1, data2) == FLUID_OK;
    case 0xC0:
        loadPresetFor(channel, data1);
        return fluid_.fluid_synth_program_change(synth_, channel, data1) == FLUID_OK;
    case 0xD0:
        return fluid_.fluid_synth_channel_pressure(synth_, channel, data1) == FLUID_OK;
    case 0xE0:
        return fluid_.fluid_synth_pitch_bend(synth_, channel, data2 << 7 | data1) == FLUID_OK;
    default:
        // System messages: only a system reset means anything to a synthesizer.
        if (message.status() == ShortMessage::systemResetStatus)
            return fluid_.fluid_synth_system_reset(synth_) == FLUID_OK;
        return true;
    }
}

void FluidSynthesizer::reset()
{
    fluid_.fluid_synth_system_reset(synth_);
}

void FluidSynthesizer::silence()
{
    fluid_.fluid_synth_all_sounds_off(synth_, -1);
}

bool FluidSynthesizer::render(int frames, float* left, float* right)
{
    const int taken = ringSlots_;
    float* dry[] = {left, right};
    float* effects[] = {left, right, left, right};  // reverb and chorus mixed into the dry signal
    if (fluid_.fluid_synth_process(synth_, frames, 4, effects, 2, dry) != FLUID_OK)
        return false;
    if (frames > leftoverFrames_) {  // a block of FluidSynth's own started: it took its ring's events in
        ringSlots_ -= taken;
        leftoverFrames_ = (blockFrames_ - (frames - leftoverFrames_) % blockFrames_) % blockFrames_;
    } else {
        leftoverFrames_ -= frames;
    }
    return true;
}

std::unique_ptr<FluidSynthesizer> FluidSynthesizer::remakeAt(int sampleRate)
{
    const std::vector<fluid_sfont_t*> fonts = soundfonts();
    auto remade = create(sampleRate, fluid_.fluid_synth_get_polyphony(synth_));
    if (remade == nullptr || fonts.empty())
        return nullptr;
    copyChannelsTo(remade->synth_);
    // Programs are read before the soundfonts leave, which unsets every channel's preset: the
    // preset each channel plays, and the bank it asked for last.
    struct Program {
        int channel;
        fluid_sfont_t* font;
        int bank, preset, askedBank;
    };
    std::vector<Program> programs;
    for (int channel = 0; channel < fluid_.fluid_synth_count_midi_channels(synth_); ++channel) {
        int fontId = 0, bank = 0, preset = 0;
        if (fluid_preset_t* playing = fluid_.fluid_synth_get_channel_preset(synth_, channel);
            playing != nullptr && fluid_.fluid_synth_get_program(synth_, channel, &fontId, &bank, &preset) == FLUID_OK)
            programs.push_back({channel, fluid_.fluid_preset_get_sfont(playing),
                                fluid_.fluid_preset_get_banknum(playing), fluid_.fluid_preset_get_num(playing), bank});
    }
    if (!moveSoundfonts(fluid_, synth_, remade->synth_, fonts))
        return nullptr;
    remade->reader_ = std::move(reader_);
    remade->presets_ = std::move(presets_);
    remade->loadedPresets_ = std::move(loadedPresets_);
    presets_.reset();
    loadedPresets_.clear();
    for (const Program& program : programs) {
        fluid_.fluid_synth_program_select(remade->synth_, program.channel, fluid_.fluid_sfont_get_id(program.font),
                                          program.bank, program.preset);
        fluid_.fluid_synth_bank_select(remade->synth_, program.channel, program.askedBank);
    }
    return remade;
}

void FluidSynthesizer::copyChannelsTo(fluid_synth_t* other) const
{
    for (int channel = 0; channel < fluid_.fluid_synth_count_midi_channels(synth_); ++channel) {
        for (int number = 0; number < control::firstChannelMode; ++number) {  // the modes hold no state
            int value = 0;
            if (!isDataEntry(number) && fluid_.fluid_synth_get_cc(synth_, channel, number, &value) == FLUID_OK)
                fluid_.fluid_synth_cc(other, channel, number, value);
        }
        int value = 0;
        if (fluid_.fluid_synth_get_pitch_wheel_sens(synth_, channel, &value) == FLUID_OK)
            fluid_.fluid_synth_pitch_wheel_sens(other, channel, value);
        if (fluid_.fluid_synth_get_pitch_bend(synth_, channel, &value) == FLUID_OK)
            fluid_.fluid_synth_pitch_bend(other, channel, value);
    }
}

}  // namespace winmm
