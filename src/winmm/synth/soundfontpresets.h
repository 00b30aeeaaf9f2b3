#pragma once
// The presets of a SoundFont 2 file, and views of the file that hold one preset each.
//
// FluidSynth builds every zone of every preset and instrument as it reads a soundfont, some
// 2 KiB each (4.8 MB for a 6 MB General MIDI soundfont), whatever the channels then play. A
// view is the file with its preset data rewritten to hold one preset, the instruments it plays
// and their sample headers; everything before the preset data (the samples among it) stays
// where it is in the file, so FluidSynth reads a view's samples from the file itself.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace winmm {

struct PresetNumber {
    int bank = 0;
    int program = 0;
    friend bool operator==(const PresetNumber&, const PresetNumber&) = default;
    friend auto operator<=>(const PresetNumber&, const PresetNumber&) = default;
};

// A soundfont file seen with one preset alone: the file's first keptBytes, the size in its
// RIFF header rewritten, followed by presetData.
struct PresetView {
    std::filesystem::path file;
    PresetNumber preset;
    std::uint64_t keptBytes = 0;
    std::array<unsigned char, 4> riffSize{};
    std::vector<unsigned char> presetData;

    std::uint64_t size() const { return keptBytes + presetData.size(); }
};

class SoundfontPresets {
public:
    // Null when the file is not a SoundFont 2 file laid out as FluidSynth reads one, its preset
    // data last.
    static std::optional<SoundfontPresets> read(const std::filesystem::path& file);

    const std::vector<PresetNumber>& presets() const { return presets_; }
    bool has(PresetNumber preset) const;

    // The view of the file with that preset alone, read from the file again; null when the
    // file lacks the preset or no longer reads as it did.
    std::optional<PresetView> view(PresetNumber preset) const;

private:
    SoundfontPresets(std::filesystem::path file, std::uint64_t presetDataOffset, std::uint64_t presetDataSize,
                     std::vector<PresetNumber> presets);

    std::filesystem::path file_;
    std::uint64_t presetDataOffset_;  // of the preset data's LIST chunk
    std::uint64_t presetDataSize_;    // its size, header included
    std::vector<PresetNumber> presets_;
};

}  // namespace winmm
