/*
 * Cuts a soundfont's preset data down to one preset with the instruments and samples it reaches.
 * SoundfontPresets::read checks the file's layout and lists its presets; view reads the preset
 * data again and builds the smaller copy. Hydra locates the nine chunks in the bytes read, and
 * ViewBuilder copies records from them, with Renumbering giving instruments and samples their new
 * numbers. Hydra points into those bytes and ViewBuilder refers to the Hydra, so each must outlive
 * the next. Sample audio is never read here.
 */
#include "soundfontpresets.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace winmm {
namespace {

using Bytes = std::vector<unsigned char>;

// The nine chunks of a soundfont's preset data, in the order the format fixes, and the size of
// their records. Each ends in a terminal record, which the index fields of the last real
// record's successor point past.
enum Part : std::size_t {
    // These values index partIds, recordSizes and both parts arrays, so all of them must keep the
    // same order.
    presetHeaders,
    presetBags,
    presetModulators,
    presetGenerators,
    instrumentHeaders,
    instrumentBags,
    instrumentModulators,
    instrumentGenerators,
    sampleHeaders,
    partCount
};
constexpr std::string_view partIds[partCount] = {"phdr", "pbag", "pmod", "pgen", "inst",
                                                 "ibag", "imod", "igen", "shdr"};
constexpr std::size_t recordSizes[partCount] = {38, 4, 10, 4, 22, 4, 10, 4, 46};

// Fields, by their offsets in a record.
constexpr std::size_t presetNumberField = 20, presetBankField = 22, presetBagField = 24;
constexpr std::size_t instrumentBagField = 20;
// Bag and header indexes are 16-bit fields, read with word and rewritten with putWord.
constexpr std::size_t bagGeneratorField = 0, bagModulatorField = 2;
constexpr std::size_t generatorOperatorField = 0, generatorAmountField = 2;
constexpr std::size_t sampleLinkField = 42, sampleTypeField = 44;

constexpr unsigned instrumentGenerator = 41, sampleGenerator = 53;
constexpr unsigned linkedSampleTypes = 2 | 4 | 8;  // right, left, linked

// A chunk starts with a four-byte id and a four-byte size; a list adds its four-byte type.
constexpr std::size_t chunkHeaderSize = 8, listHeaderSize = 12;

// Put together byte by byte, so neither the machine's byte order nor alignment matters: 0x2C 0x01
// gives 300.
unsigned word(const unsigned char* at)
{
    return at[0] | at[1] << 8;
}

std::uint32_t doubleWord(const unsigned char* at)
{
    // Each byte is widened before the shift: as a plain int, a top byte of 0x80 or more would not
    // fit when shifted by 24.
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// Keeps the low 16 bits, lowest byte first.
void putWord(unsigned char* at, unsigned value)
{
    at[0] = value & 0xFF;
    at[1] = value >> 8 & 0xFF;
}

void putDoubleWord(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = value >> 8 * i & 0xFF;
}

// The caller makes sure that at has as many bytes as id.
bool isId(const unsigned char* at, std::string_view id)
{
    return std::equal(id.begin(), id.end(), at);
}

// All or nothing: a read that meets the end of the file gives nothing. The buffer is allocated
// first, so read checks a size from the file against the file's length before passing it in.
std::optional<Bytes> readAt(std::ifstream& in, std::uint64_t offset, std::size_t size)
{
    Bytes bytes(size);
    if (!in.seekg(static_cast<std::streamoff>(offset)) ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

// The records of one chunk.
struct Records {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t count = 0;  // the terminal record's included

    const unsigned char* operator[](std::size_t index) const { return data + index * size; }
    // Needs at least one record, which Hydra::parse guarantees by refusing empty chunks.
    const unsigned char* terminal() const { return (*this)[count - 1]; }
};

// The preset data's chunks as they lie in a LIST chunk read whole.
struct Hydra {
    Records parts[partCount];

    // The result points into list and owns nothing, so list must stay alive and unchanged while it
    // is used.
    static std::optional<Hydra> parse(const Bytes& list)
    {
        if (list.size() < listHeaderSize || !isId(list.data() + 8, "pdta"))
            return std::nullopt;
        Hydra hydra;
        std::size_t at = listHeaderSize;
        for (std::size_t part = 0; part < partCount; ++part) {
            // at never passes the end of the list, so the subtraction cannot wrap; the length is
            // tested before the id is read.
            if (list.size() - at < chunkHeaderSize || !isId(list.data() + at, partIds[part]))
                return std::nullopt;
            const std::uint32_t size = doubleWord(list.data() + at + 4);
            at += chunkHeaderSize;
            // Compared with what is left instead of adding to at, which a huge size could
            // overflow. A phdr chunk of 76 bytes holds two records: one preset and the terminal.
            if (size > list.size() - at || size % recordSizes[part] != 0 || size == 0)
                return std::nullopt;
            hydra.parts[part] = {list.data() + at, recordSizes[part], size / recordSizes[part]};
            // Every record size is even, so no pad byte follows a chunk.
            at += size;
        }
        return hydra;
    }

    const Records& operator[](Part part) const { return parts[part]; }
};

// The records [first, end) a header or bag owns, by an index field of it and of its successor;
// null when they are not in order or run past the terminal record.
std::optional<std::pair<std::size_t, std::size_t>> owned(const Records& owners, std::size_t index, std::size_t field,
                                                         const Records& records)
{
    // The terminal record has no successor and owns nothing.
    if (index + 1 >= owners.count)
        return std::nullopt;
    const std::size_t first = word(owners[index] + field);
    const std::size_t end = word(owners[index + 1] + field);
    // With index fields 5 and 8 the owner has records 5, 6 and 7. An end equal to the terminal's
    // index is allowed, as the terminal itself is then left out.
    if (first > end || end >= records.count)
        return std::nullopt;
    return std::pair{first, end};
}

// Numbers records anew as they are taken into a view, in the order first taken.
class Renumbering {
public:
    // Taking 7, 3 and 7 again gives 0, 1 and 0: something used by several zones is copied once.
    std::size_t take(std::size_t old)
    {
        if (const auto index = find(old))
            return *index;
        taken_.push_back(old);
        return taken_.size() - 1;
    }
    std::optional<std::size_t> find(std::size_t old) const
    {
        const auto found = std::find(taken_.begin(), taken_.end(), old);
        if (found == taken_.end())
            return std::nullopt;
        return static_cast<std::size_t>(found - taken_.begin());
    }
    const std::vector<std::size_t>& taken() const { return taken_; }

private:
    // The place in this list is the new number, the value the old one.
    std::vector<std::size_t> taken_;
};

// Builds a view's preset data, part by part.
class ViewBuilder {
public:
    explicit ViewBuilder(const Hydra& hydra) : hydra_(hydra) {}

    // Works from the top down: the preset's zones name the instruments, and the instruments' zones
    // name the samples. Call it once for each builder, as the terminal records it writes close the
    // parts. After false the parts are incomplete and the builder is to be dropped.
    bool addPreset(std::size_t preset)
    {
        Renumbering instruments;
        if (!addHeaderWithZones(preset, presetHeaders, presetBagField, presetBags, presetModulators, presetGenerators,
                                instrumentGenerator, instrumentHeaders, instruments))
            return false;
        // Only after the last preset header: the terminal's bag index is what marks the end of
        // that header's zones.
        addTerminals(presetHeaders, presetBagField, presetBags, presetModulators, presetGenerators);
        Renumbering samples;
        // The loop adds to samples, not to instruments, so the list it walks stays as it is. Its
        // order gives the instrument headers the numbers already written into the preset's
        // generators.
        for (std::size_t instrument : instruments.taken()) {
            if (!addHeaderWithZones(instrument, instrumentHeaders, instrumentBagField, instrumentBags,
                                    instrumentModulators, instrumentGenerators, sampleGenerator, sampleHeaders,
                                    samples))
                return false;
        }
        addTerminals(instrumentHeaders, instrumentBagField, instrumentBags, instrumentModulators, instrumentGenerators);
        addSamples(samples);
        return true;
    }

    Bytes presetData() const
    {
        // Both sizes start as zero; the list's own is filled in at the end, when the total is
        // known.
        Bytes data(listHeaderSize);
        std::copy_n("LIST", 4, data.begin());
        std::copy_n("pdta", 4, data.begin() + 8);
        for (std::size_t part = 0; part < partCount; ++part) {
            // Kept as an index, since growing data can move its bytes.
            const std::size_t at = data.size();
            data.resize(at + chunkHeaderSize);
            std::copy(partIds[part].begin(), partIds[part].end(), data.begin() + static_cast<std::ptrdiff_t>(at));
            putDoubleWord(data.data() + at + 4, static_cast<std::uint32_t>(parts_[part].size()));
            data.insert(data.end(), parts_[part].begin(), parts_[part].end());
        }
        // The list's size covers all that follows its first 8 bytes, the type included.
        putDoubleWord(data.data() + 4, static_cast<std::uint32_t>(data.size() - chunkHeaderSize));
        return data;
    }

private:
    // The number of records so far, which is also the index the next one will get.
    std::size_t count(Part part) const { return parts_[part].size() / recordSizes[part]; }

    // The pointer to the copy holds only until the next append to the same part, which can move
    // the bytes.
    unsigned char* append(Part part, const unsigned char* record)
    {
        Bytes& bytes = parts_[part];
        bytes.insert(bytes.end(), record, record + recordSizes[part]);
        return bytes.data() + bytes.size() - recordSizes[part];
    }

    void appendBag(Part bags, Part modulators, Part generators)
    {
        unsigned char bag[4];
        // Must run before the zone's own records are appended: the counts at this moment are the
        // indexes of its first generator and modulator.
        putWord(bag + bagGeneratorField, static_cast<unsigned>(count(generators)));
        putWord(bag + bagModulatorField, static_cast<unsigned>(count(modulators)));
        append(bags, bag);
    }

    // A preset or instrument header with its zones: their bags, modulators and generators, the
    // generator that names what a zone plays (an instrument, a sample) renumbered.
    bool addHeaderWithZones(std::size_t index, Part headers, std::size_t bagField, Part bags, Part modulators,
                            Part generators, unsigned referenceOperator, Part referenced, Renumbering& references)
    {
        const auto zones = owned(hydra_[headers], index, bagField, hydra_[bags]);
        if (!zones)
            return false;
        // The header keeps its name and other fields; only its bag index changes, to the first bag
        // about to be added, 0 for the first header.
        putWord(append(headers, hydra_[headers][index]) + bagField, static_cast<unsigned>(count(bags)));
        for (std::size_t bag = zones->first; bag < zones->second; ++bag) {
            const auto zoneModulators = owned(hydra_[bags], bag, bagModulatorField, hydra_[modulators]);
            const auto zoneGenerators = owned(hydra_[bags], bag, bagGeneratorField, hydra_[generators]);
            if (!zoneModulators || !zoneGenerators)
                return false;
            appendBag(bags, modulators, generators);
            for (std::size_t modulator = zoneModulators->first; modulator < zoneModulators->second; ++modulator)
                append(modulators, hydra_[modulators][modulator]);
            for (std::size_t generator = zoneGenerators->first; generator < zoneGenerators->second; ++generator) {
                unsigned char* copy = append(generators, hydra_[generators][generator]);
                // Other generators are copied as they are, since their amounts do not refer to
                // records.
                if (word(copy + generatorOperatorField) != referenceOperator)
                    continue;
                const std::size_t old = word(copy + generatorAmountField);
                // The last record is the terminal, which nothing may name: with 4 records, 0 to 2
                // are valid.
                if (old + 1 >= hydra_[referenced].count)
                    return false;
                // If instrument 57 is the first one named, its number becomes 0 here, and its
                // header is the first copied later.
                putWord(copy + generatorAmountField, static_cast<unsigned>(references.take(old)));
            }
        }
        return true;
    }

    // The terminal records, which close a part's last header and zone.
    void addTerminals(Part headers, std::size_t bagField, Part bags, Part modulators, Part generators)
    {
        // Points one past the last bag copied, and the bag that follows points one past the last
        // generator and modulator, so that the last real header and zone have an end.
        putWord(append(headers, hydra_[headers].terminal()) + bagField, static_cast<unsigned>(count(bags)));
        appendBag(bags, modulators, generators);
        append(modulators, hydra_[modulators].terminal());
        append(generators, hydra_[generators].terminal());
    }

    // The samples the zones play, with those a stereo sample is linked to.
    void addSamples(Renumbering& samples)
    {
        const Records& headers = hydra_[sampleHeaders];
        // By index, and with the size read anew each time, because take can grow the list and move
        // it. Samples added on the way are looked at in turn, so links are followed on; none is
        // taken twice, so the loop ends.
        for (std::size_t i = 0; i < samples.taken().size(); ++i) {
            const unsigned char* header = headers[samples.taken()[i]];
            const std::size_t link = word(header + sampleLinkField);
            // A link to the terminal record or beyond is not followed.
            if ((word(header + sampleTypeField) & linkedSampleTypes) != 0 && link + 1 < headers.count)
                samples.take(link);
        }
        for (std::size_t sample : samples.taken()) {
            unsigned char* copy = append(sampleHeaders, headers[sample]);
            const auto link = samples.find(word(copy + sampleLinkField));
            // The link gets the partner's new number, or 0 when the sample it named is not in the
            // view, as can happen for a mono sample.
            putWord(copy + sampleLinkField, static_cast<unsigned>(link.value_or(0)));
        }
        append(sampleHeaders, headers.terminal());
    }

    const Hydra& hydra_;
    Bytes parts_[partCount];
};

// Leaves out the terminal header. Where two presets share a bank and number, the first one is
// used.
std::optional<std::size_t> indexOf(const Hydra& hydra, PresetNumber preset)
{
    const Records& headers = hydra[presetHeaders];
    for (std::size_t index = 0; index + 1 < headers.count; ++index) {
        if (static_cast<int>(word(headers[index] + presetBankField)) == preset.bank &&
            static_cast<int>(word(headers[index] + presetNumberField)) == preset.program)
            return index;
    }
    return std::nullopt;
}

}  // namespace

SoundfontPresets::SoundfontPresets(std::filesystem::path file, std::uint64_t presetDataOffset,
                                   std::uint64_t presetDataSize, std::vector<PresetNumber> presets)
    : file_(std::move(file)), presetDataOffset_(presetDataOffset), presetDataSize_(presetDataSize),
      presets_(std::move(presets))
{
}

// Gives nothing for any file that departs from the expected layout: a RIFF header whose size
// matches the file, then the INFO, sdta and pdta lists in a row, the last ending the file.
std::optional<SoundfontPresets> SoundfontPresets::read(const std::filesystem::path& file)
{
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in)
        return std::nullopt;
    const auto header = readAt(in, 0, listHeaderSize);
    // The 12 bytes just read prove that the file is long enough for the subtraction.
    if (!header || !isId(header->data(), "RIFF") || !isId(header->data() + 8, "sfbk") ||
        doubleWord(header->data() + 4) != fileSize - chunkHeaderSize)
        return std::nullopt;
    // The preset data is the last chunk of the three FluidSynth reads, in its order.
    std::uint64_t at = listHeaderSize;
    for (std::string_view list : {"INFO", "sdta", "pdta"}) {
        const auto chunk = at + listHeaderSize <= fileSize ? readAt(in, at, listHeaderSize) : std::nullopt;
        if (!chunk || !isId(chunk->data(), "LIST") || !isId(chunk->data() + 8, list))
            return std::nullopt;
        const std::uint64_t size = chunkHeaderSize + doubleWord(chunk->data() + 4);
        // The preset data must reach exactly to the end, because a view puts its own in place of
        // everything from this offset on. Otherwise the loop runs out and the file is refused.
        if (list == "pdta" && at + size == fileSize) {
            const auto data = readAt(in, at, size);
            const auto hydra = data ? Hydra::parse(*data) : std::nullopt;
            if (!hydra)
                return std::nullopt;
            std::vector<PresetNumber> presets;
            const Records& headers = (*hydra)[presetHeaders];
            for (std::size_t index = 0; index + 1 < headers.count; ++index) {
                presets.push_back({static_cast<int>(word(headers[index] + presetBankField)),
                                   static_cast<int>(word(headers[index] + presetNumberField))});
                // Built only as a test and thrown away: one preset with indexes out of order or
                // range rules out the whole file, so the presets listed are ones a view can be
                // built for.
                if (!ViewBuilder(*hydra).addPreset(index))
                    return std::nullopt;
            }
            return SoundfontPresets(file, at, size, std::move(presets));
        }
        // Chunks start at even distances: one of 2001 bytes moves on by 2002. The header's 8 bytes
        // do not change whether the size is odd.
        at += size + (size & 1);
    }
    return std::nullopt;
}

bool SoundfontPresets::has(PresetNumber preset) const
{
    return std::find(presets_.begin(), presets_.end(), preset) != presets_.end();
}

// The preset data is read from disk for each view and not kept in between. A file that has since
// gone, become shorter or lost the preset gives nothing.
std::optional<PresetView> SoundfontPresets::view(PresetNumber preset) const
{
    std::ifstream in(file_, std::ios::binary);
    const auto data = in ? readAt(in, presetDataOffset_, presetDataSize_) : std::nullopt;
    const auto hydra = data ? Hydra::parse(*data) : std::nullopt;
    const auto index = hydra ? indexOf(*hydra, preset) : std::nullopt;
    if (!index)
        return std::nullopt;
    ViewBuilder builder(*hydra);
    if (!builder.addPreset(*index))
        return std::nullopt;
    PresetView view{file_, preset, presetDataOffset_, {}, builder.presetData()};
    // The RIFF size leaves out the 8 bytes of its own id and size, so a view of 1300 bytes gets
    // 1292. It needs the finished preset data, which is why it is filled in last.
    putDoubleWord(view.riffSize.data(), static_cast<std::uint32_t>(view.size() - chunkHeaderSize));
    return view;
}

}  // namespace winmm
