/*
 * Builds the whole container in memory: the streams are sorted into directory order, layOut pads
 * them and fixes the sector of every part, and the writers then append the header, stream data,
 * directory, FAT and DIFAT in exactly that order. Sector numbers count from the first sector after
 * the 512-byte header, so each start in Layout must match the sectors the earlier writers emitted.
 */
#include "export/CompoundFile.h"

#include "export/ByteWriter.h"

#include <algorithm>
#include <cstdint>

namespace tidemark::exporting {

namespace {

constexpr std::uint32_t kSector = 512;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kHeaderDifat = 109;
// FAT and DIFAT entries are 4 bytes, so 128 fit a sector.
constexpr std::uint32_t kPerSector = kSector / 4;

// Rounds up: 4096 bytes take 8 sectors, 4097 take 9.
std::uint32_t sectorsFor(std::size_t bytes) {
    return static_cast<std::uint32_t>((bytes + kSector - 1) / kSector);
}

// Directory entries are ordered by name length, then by the upper-cased names.
bool entryLess(const CompoundStream& a, const CompoundStream& b) {
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    // Only ASCII letters are upper-cased; other characters compare by their code unit.
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

// Each entry is 128 bytes (64 of name, type, colour, links, 36 zero bytes, start and size), four
// to a sector. The length counts bytes with the terminator: an 8-character name gives 18.
void directoryEntry(ByteWriter& out, const std::u16string& name, std::uint8_t type,
                    std::uint8_t colour, std::uint32_t right, std::uint32_t child,
                    std::uint32_t start, std::uint64_t size) {
    for (std::size_t i = 0; i < 32; ++i)
        out.u16(i < name.size() ? name[i] : 0);
    out.u16(name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    out.u8(type);
    out.u8(colour);
    out.u32(kNoStream); // left sibling
    out.u32(right);
    out.u32(child);
    out.zeros(16 + 4 + 8 + 8); // class id, state bits, creation and modification times
    out.u32(start);
    out.u64(size);
}

// Where each part of the file goes, in sectors: the streams, then the directory, the FAT and the
// DIFAT.
struct Layout {
    std::vector<std::uint32_t> starts;
    std::uint32_t dataSectors = 0;
    std::uint32_t entries = 0;
    std::uint32_t directorySectors = 0;
    std::uint32_t fatSectors = 1;
    std::uint32_t difatSectors = 0;
    std::uint32_t directoryStart = 0;
    std::uint32_t fatStart = 0;
    std::uint32_t difatStart = 0;
};

// Pads each stream to the mini-stream cutoff (so every stream lives in the FAT) and places it.
Layout layOut(std::vector<CompoundStream>& streams) {
    Layout layout;
    for (CompoundStream& stream : streams) {
        if (stream.bytes.size() < kMiniStreamCutoff)
            stream.bytes.resize(kMiniStreamCutoff, '\0');
        layout.starts.push_back(layout.dataSectors);
        layout.dataSectors += sectorsFor(stream.bytes.size());
    }
    // One entry more than the streams, for the root; 5 entries need 2 directory sectors.
    layout.entries = static_cast<std::uint32_t>(streams.size()) + 1;
    layout.directorySectors = (layout.entries + 3) / 4;
    // The FAT covers every sector, its own and the DIFAT's included: grow until it fits.
    for (;;) {
        const std::uint32_t total =
            layout.dataSectors + layout.directorySectors + layout.fatSectors + layout.difatSectors;
        const std::uint32_t neededFat = (total + kPerSector - 1) / kPerSector;
        // Each DIFAT sector holds 127 FAT numbers and one link, so this is the ceiling of the FAT
        // sectors past the header's 109 over 127: 236 FAT sectors need 1, 237 need 2.
        const std::uint32_t neededDifat =
            neededFat > kHeaderDifat
                ? (neededFat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1)
                : 0;
        // More FAT or DIFAT sectors raise the total, which can need yet another; the counts only
        // grow, so the loop stops at the first that covers itself. Three 4096-byte streams: 24
        // data, 1 directory and 1 FAT sector, 26 in all, fit one FAT sector at once.
        if (neededFat <= layout.fatSectors && neededDifat <= layout.difatSectors)
            break;
        layout.fatSectors = std::max(layout.fatSectors, neededFat);
        layout.difatSectors = std::max(layout.difatSectors, neededDifat);
    }
    layout.directoryStart = layout.dataSectors;
    layout.fatStart = layout.directoryStart + layout.directorySectors;
    layout.difatStart = layout.fatStart + layout.fatSectors;
    return layout;
}

void writeHeader(ByteWriter& out, const Layout& layout) {
    out.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    out.zeros(16);
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9);
    out.u16(6);
    out.zeros(6);
    out.u32(0); // directory sectors (always 0 in version 3)
    out.u32(layout.fatSectors);
    out.u32(layout.directoryStart);
    out.u32(0);
    out.u32(kMiniStreamCutoff);
    out.u32(kEndOfChain); // no mini FAT
    out.u32(0);
    // Without a DIFAT its chain start is end-of-chain rather than a sector.
    out.u32(layout.difatSectors ? layout.difatStart : kEndOfChain);
    out.u32(layout.difatSectors);
    // The header lists the first 109 FAT sectors; unused slots are free, the rest go to
    // writeDifat.
    for (std::uint32_t i = 0; i < kHeaderDifat; ++i)
        out.u32(i < layout.fatSectors ? layout.fatStart + i : kFree);
}

void writeStreams(ByteWriter& out, const std::vector<CompoundStream>& streams) {
    for (const CompoundStream& stream : streams) {
        out.raw(stream.bytes);
        // Pads to the sector boundary, so the next stream begins at the start layOut gave it.
        out.zeros(sectorsFor(stream.bytes.size()) * kSector - stream.bytes.size());
    }
}

void writeDirectory(ByteWriter& out, const std::vector<CompoundStream>& streams,
                    const Layout& layout) {
    // The root has no mini stream, hence end-of-chain and size 0; its child is entry 1, the first
    // stream in sorted order.
    directoryEntry(out, u"Root Entry", 5, 1, kNoStream, streams.empty() ? kNoStream : 1,
                   kEndOfChain, 0);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream;
        // The first stream is the tree's black root, the rest hang to its right as red nodes.
        directoryEntry(out, streams[i].name, 2, i == 0 ? 1 : 0, right, kNoStream, layout.starts[i],
                       streams[i].bytes.size());
    }
    // Fills the last directory sector with empty entries so the directory spans whole sectors.
    for (std::uint32_t i = layout.entries; i < layout.directorySectors * 4; ++i)
        directoryEntry(out, u"", 0, 0, kNoStream, kNoStream, 0, 0);
}

// Chains `count` sectors from `start` in the FAT.
void chain(std::vector<std::uint32_t>& fat, std::uint32_t start, std::uint32_t count) {
    // Each sector points at the next and the last ends the chain; a count of 0 writes nothing.
    for (std::uint32_t i = 0; i < count; ++i)
        fat[start + i] = i + 1 < count ? start + i + 1 : kEndOfChain;
}

void writeFat(ByteWriter& out, const std::vector<CompoundStream>& streams, const Layout& layout) {
    // Sized to whole FAT sectors, which layOut made cover every sector; entries past the last used
    // one stay free.
    std::vector<std::uint32_t> fat(static_cast<std::size_t>(layout.fatSectors) * kPerSector, kFree);
    for (std::size_t s = 0; s < streams.size(); ++s)
        chain(fat, layout.starts[s], sectorsFor(streams[s].bytes.size()));
    chain(fat, layout.directoryStart, layout.directorySectors);
    for (std::uint32_t i = 0; i < layout.fatSectors; ++i)
        fat[layout.fatStart + i] = kFatSector;
    for (std::uint32_t i = 0; i < layout.difatSectors; ++i)
        fat[layout.difatStart + i] = kDifatSector;
    for (const std::uint32_t entry : fat)
        out.u32(entry);
}

// The FAT sectors the header has no room for, 127 a sector, each sector naming the next.
void writeDifat(ByteWriter& out, const Layout& layout) {
    // Continues from FAT sector 109, the first the header had no slot for.
    std::uint32_t nextFat = kHeaderDifat;
    for (std::uint32_t d = 0; d < layout.difatSectors; ++d) {
        for (std::uint32_t i = 0; i < kPerSector - 1; ++i, ++nextFat)
            out.u32(nextFat < layout.fatSectors ? layout.fatStart + nextFat : kFree);
        out.u32(d + 1 < layout.difatSectors ? layout.difatStart + d + 1 : kEndOfChain);
    }
}

} // namespace

std::string compoundFile(std::vector<CompoundStream> streams) {
    // Sorting comes first, since layOut assigns starts in the order the streams are written and
    // listed.
    std::sort(streams.begin(), streams.end(), entryLess);
    const Layout layout = layOut(streams);
    ByteWriter out;
    writeHeader(out, layout);
    writeStreams(out, streams);
    writeDirectory(out, streams, layout);
    writeFat(out, streams, layout);
    writeDifat(out, layout);
    return std::move(out.bytes());
}

} // namespace tidemark::exporting
