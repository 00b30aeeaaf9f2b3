// FluidSynth given the soundfont a preset at a time, from views of the file that hold one
// preset each, sounds sample for sample as FluidSynth given the whole file: every program and
// drum kit, the presets FluidSynth puts in place of those the soundfont lacks, and a reset. A
// file laid out otherwise is given whole, and one whose preset data is broken is not cut.

#include "fluidsynthesizer.h"
#include "soundfontpresets.h"
#include "soundfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using winmm::FluidSynthesizer;
using winmm::PresetNumber;
using winmm::ShortMessage;
using winmm::SoundfontPresets;
using Bytes = std::vector<char>;
namespace fs = std::filesystem;

constexpr int rate = 44100;
constexpr int framesPerStep = 2048;

std::optional<fs::path> systemSoundfont()
{
    for (const auto& path : winmm::systemSoundfonts()) {
        if (SoundfontPresets::read(path))
            return path;
    }
    return std::nullopt;
}

Bytes contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void putDoubleWord(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> 8 * i & 0xFF);
}

std::uint32_t doubleWord(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A soundfont file of the test's own, removed with it.
class TemporaryFile {
public:
    TemporaryFile(const std::string& name, const Bytes& bytes)
        : path_(fs::temp_directory_path() / (name + '.' + std::to_string(::getpid()) + ".sf2"))
    {
        std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TemporaryFile()
    {
        std::error_code error;
        fs::remove(path_, error);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The soundfont with a chunk after its preset data, which FluidSynth reads past and the views
// do not cut: it is given to FluidSynth whole.
Bytes withTrailingChunk(Bytes bytes)
{
    const char junk[] = {'J', 'U', 'N', 'K', 4, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(junk), std::end(junk));
    putDoubleWord(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    return bytes;
}

std::unique_ptr<FluidSynthesizer> synthesizerWith(const fs::path& soundfont)
{
    auto synth = FluidSynthesizer::create(rate, 64);
    if (synth == nullptr || !synth->loadSoundfont(soundfont))
        return nullptr;
    return synth;
}

// Plays each step's messages and renders after it; answers both channels, one after the other.
std::vector<float> play(FluidSynthesizer& synth, const std::vector<std::vector<ShortMessage>>& steps)
{
    std::vector<float> sound;
    for (const auto& messages : steps) {
        for (const ShortMessage& message : messages)
            EXPECT_TRUE(synth.play(message));
        std::vector<float> left(framesPerStep), right(framesPerStep);
        EXPECT_TRUE(synth.render(framesPerStep, left.data(), right.data()));
        sound.insert(sound.end(), left.begin(), left.end());
        sound.insert(sound.end(), right.begin(), right.end());
    }
    return sound;
}

ShortMessage message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0)
{
    return {{status, data1, data2}, 3};
}

struct Sequence {
    const char* what;
    std::vector<std::vector<ShortMessage>> steps;
};

std::vector<Sequence> sequences()
{
    Sequence programs{"every program on a melodic channel, then every kit on the drum channel", {}};
    for (int program = 0; program < 128; ++program)
        programs.steps.push_back(
            {message(0xC0, static_cast<std::uint8_t>(program)), message(0x90, 60, 100), message(0x91, 72, 90)});
    for (std::uint8_t kit : {0, 8, 16, 24, 25, 32, 40, 48, 127})
        programs.steps.push_back({message(0xC9, kit), message(0x99, 38, 110), message(0x99, 42, 100)});
    return {
        programs,
        {"banks the soundfont lacks",
         {{message(0xB0, 0, 5), message(0xC0, 10), message(0x90, 64, 100)},
          {message(0xB0, 0, 5), message(0xC0, 120), message(0x90, 52, 100)},
          {message(0xB9, 0, 1), message(0xC9, 16), message(0x99, 36, 100)},
          {message(0xB9, 0, 1), message(0xC9, 100), message(0x99, 40, 100)}}},
        {"a reset after program changes",
         {{message(0xC0, 48), message(0xC1, 80), message(0xC9, 25), message(0x90, 60, 100)},
          {message(0xFF, 0)},
          {message(0x90, 60, 100), message(0x91, 64, 100), message(0x99, 38, 100)}}},
    };
}

TEST(SoundfontViews, SoundSampleForSampleAsTheWholeSoundfont)
{
    const auto soundfont = systemSoundfont();
    ASSERT_TRUE(soundfont.has_value()) << "no soundfont installed";
    const TemporaryFile whole("whole", withTrailingChunk(contents(*soundfont)));
    ASSERT_FALSE(SoundfontPresets::read(whole.path()).has_value());

    for (const Sequence& sequence : sequences()) {
        SCOPED_TRACE(sequence.what);
        auto byViews = synthesizerWith(*soundfont);
        auto byWhole = synthesizerWith(whole.path());
        ASSERT_NE(byViews, nullptr);
        ASSERT_NE(byWhole, nullptr);
        const auto expected = play(*byWhole, sequence.steps);
        const auto heard = play(*byViews, sequence.steps);
        ASSERT_EQ(heard.size(), expected.size());
        const auto [differs, _] = std::mismatch(heard.begin(), heard.end(), expected.begin());
        EXPECT_EQ(differs, heard.end()) << "first differs at sample " << (differs - heard.begin()) << " of step "
                                        << (differs - heard.begin()) / (2 * framesPerStep);
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.01f) << "nothing sounded";
    }
}

TEST(SoundfontViews, AViewHoldsThePresetAskedForAndNoOther)
{
    const auto soundfont = systemSoundfont();
    ASSERT_TRUE(soundfont.has_value()) << "no soundfont installed";
    const auto presets = SoundfontPresets::read(*soundfont);
    ASSERT_TRUE(presets.has_value());
    const auto& all = presets->presets();
    ASSERT_GT(all.size(), 2u);
    const Bytes original = contents(*soundfont);
    // The first preset, the first drum kit where there is one, and the last.
    const auto kit = std::find_if(all.begin(), all.end(), [](PresetNumber preset) { return preset.bank == 128; });
    for (PresetNumber preset : {all.front(), kit != all.end() ? *kit : all.front(), all.back()}) {
        SCOPED_TRACE(std::to_string(preset.bank) + ':' + std::to_string(preset.program));
        const auto view = presets->view(preset);
        ASSERT_TRUE(view.has_value());
        Bytes bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(view->keptBytes));
        std::copy(view->riffSize.begin(), view->riffSize.end(), bytes.begin() + 4);
        bytes.insert(bytes.end(), view->presetData.begin(), view->presetData.end());
        const TemporaryFile file("view", bytes);
        const auto viewed = SoundfontPresets::read(file.path());
        ASSERT_TRUE(viewed.has_value());
        EXPECT_EQ(viewed->presets(), std::vector<PresetNumber>{preset});
        EXPECT_LT(view->presetData.size(), original.size() - view->keptBytes);
    }
    EXPECT_FALSE(presets->view({5, 5}).has_value());
}

TEST(SoundfontViews, AFileTheyCannotCutIsDeclined)
{
    const auto soundfont = systemSoundfont();
    ASSERT_TRUE(soundfont.has_value()) << "no soundfont installed";
    const Bytes original = contents(*soundfont);
    // Where the first preset zone's instrument is named: the last generator of the zone.
    const auto brokenReference = [&original] {
        Bytes bytes = original;
        const auto pgen = std::search(bytes.begin(), bytes.end(), std::begin("pgen"), std::end("pgen") - 1);
        const auto at = static_cast<std::size_t>(pgen - bytes.begin()) + 8;
        for (std::size_t generator = at; generator < at + doubleWord(bytes, at - 4); generator += 4) {
            if (bytes[generator] == 41) {
                bytes[generator + 2] = bytes[generator + 3] = static_cast<char>(0xFF);
                break;
            }
        }
        return bytes;
    };
    const Bytes truncated(original.begin(), original.end() - 100);
    Bytes wrongSize = original;
    putDoubleWord(wrongSize, 4, doubleWord(wrongSize, 4) + 2);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"an empty file", {}},
        {"a text file", Bytes(100, 'a')},
        {"a file cut short", truncated},
        {"a RIFF size that is not the file's", wrongSize},
        {"a chunk after the preset data", withTrailingChunk(original)},
        {"a preset naming an instrument that is not there", brokenReference()},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        const TemporaryFile file("broken", broken.bytes);
        EXPECT_FALSE(SoundfontPresets::read(file.path()).has_value());
    }
}

}  // namespace
