/*
 * Keeps an INI file as its lines and answers reads through an open-addressing table of KeySlots.
 * Each slot names a section's header line and the first and last line of one key in the first
 * section of that name, and nextSameKey_ links any further lines of the same key. sections_ maps a
 * lowercased section name to its first header line. Writing an existing key replaces its first
 * line, while a new key is inserted and the whole index rebuilt. Deleting only marks a line in
 * removed_, and marked lines are dropped at the next rebuild; updateFile writes the surviving
 * lines atomically with CRLF endings.
 */
#include "platform/settings/IniFile.h"

#include "platform/AsciiText.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadableFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tidemark {

namespace {

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool enclosedInQuotes(std::string_view text) {
    // Both ends must be the same quote character: 'x' is enclosed, while 'x" is not.
    return text.size() >= 2 && isQuote(text.front()) && text.front() == text.back();
}

// The name of a "[Section]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = ascii::trimmedBlanks(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    // A line without "]" takes the rest as its name, and text after "]" is ignored: "[ Main " and
    // "[Main] x" both name "Main".
    return ascii::trimmedBlanks(close == std::string_view::npos ? line : line.substr(0, close));
}

// The key of a "Key=Value" line, or nothing.
std::optional<std::string_view> keyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    // A header line that holds "=" is a section, not a key.
    if (equals == std::string_view::npos || sectionName(line))
        return std::nullopt;
    return ascii::trimmedBlanks(line.substr(0, equals));
}

std::string keyId(std::string_view section, std::string_view key) {
    // The newline keeps section and key apart, so "a" with "bc" and "ab" with "c" give different
    // ids; no line can hold a newline.
    return ascii::lowerCased(section) + '\n' + ascii::lowerCased(key);
}

std::uint32_t hashOf(const std::string& id) {
    const std::size_t hash = std::hash<std::string>{}(id);
    // Folds the upper half of the hash into the 32 bits a KeySlot stores.
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Slot lines that mark a free slot and one whose key was deleted (a probe passes over it); the
// latter also stands for no next line.
constexpr std::uint32_t freeSlot = UINT32_MAX;
constexpr std::uint32_t goneSlot = UINT32_MAX - 1;

std::optional<long long> wholeNumber(std::string_view digits, int base) {
    long long value = 0;
    // from_chars would take a minus sign of its own.
    if (digits.empty() || digits.front() == '-')
        return std::nullopt;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Trailing characters, or a value beyond long long, fail: "12x" and a 30-digit number both
    // give nothing.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    try {
        split(readWholeFile(path_, maxFileSize));
    } catch (const EFileReadError& error) {
        // Reads see an empty file, as the profile reader's do; a file that is there is kept.
        if (!error.missing())
            readFailure_ = std::current_exception();
    }
    // Runs even when the read failed, so the empty view still has a valid table.
    index();
}

IniFile::IniFile(std::filesystem::path path, std::string_view text) : path_(std::move(path)) {
    split(text);
    index();
}

void IniFile::split(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A text ending in a newline gives no empty last line, and an empty text gives no lines.
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

// Compacts lines_ by the removed_ flags, which must still refer to the same positions, so this
// runs before lines_ is rebuilt in any other way.
void IniFile::dropRemovedLines() {
    if (!anyRemoved_)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (removed_[i])
            continue;
        if (kept != i)
            lines_[kept] = std::move(lines_[i]);
        ++kept;
    }
    lines_.resize(kept);
    anyRemoved_ = false;
}

void IniFile::index() {
    dropRemovedLines();
    // Keeps every line number below both markers, so neither marker can be taken for a line.
    if (lines_.size() >= goneSlot)
        throw std::length_error("a settings file holds too many lines");
    removed_.assign(lines_.size(), false);
    nextSameKey_.assign(lines_.size(), goneSlot);
    sections_.clear();
    // At least twice the number of lines, rounded up to a power of two, so the table is at most
    // half full, every probe reaches a free slot and a mask replaces the modulo: 100 lines give
    // 256 slots.
    keySlots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * lines_.size())),
                     KeySlot{0, 0, freeSlot, freeSlot});
    std::string current;
    std::uint32_t header = 0;
    bool firstOfItsName = false;
    for (std::uint32_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = sectionName(lines_[i])) {
            current = ascii::lowerCased(*name);
            header = i;
            // emplace keeps only the first header of a name, so a repeated section sets
            // firstOfItsName false.
            firstOfItsName = sections_.emplace(current, i).second;
            continue;
        }
        // Keys before any section and keys of a repeated section are never read.
        if (!firstOfItsName)
            continue;
        if (const auto key = keyName(lines_[i]))
            indexKey(header, i, *key, hashOf(keyId(current, *key)));
    }
}

void IniFile::indexKey(std::uint32_t header, std::uint32_t line, std::string_view key,
                       std::uint32_t hash) {
    // header is always a section line, so the dereference holds.
    const std::size_t found = findKeySlot(*sectionName(lines_[header]), key, hash);
    if (found != std::string::npos) {
        // A repeated key in the same section is chained after its last line; reads still see the
        // first.
        nextSameKey_[keySlots_[found].last] = line;
        keySlots_[found].last = line;
        return;
    }
    std::size_t at = hash & (keySlots_.size() - 1);
    // Only free slots stop the probe; a fresh index has no gone slots.
    while (keySlots_[at].first != freeSlot)
        at = (at + 1) & (keySlots_.size() - 1);
    keySlots_[at] = KeySlot{hash, header, line, line};
}

std::size_t IniFile::findKeySlot(std::string_view section, std::string_view key,
                                 std::uint32_t hash) const {
    for (std::size_t at = hash & (keySlots_.size() - 1);; at = (at + 1) & (keySlots_.size() - 1)) {
        const KeySlot& slot = keySlots_[at];
        // A free slot ends the probe, and the table is never full.
        if (slot.first == freeSlot)
            return std::string::npos;
        // A gone slot has no line to compare but may stand in another key's probe chain, so the
        // search passes over it.
        if (slot.first == goneSlot || slot.hash != hash)
            continue;
        // Names are read from the current lines rather than stored, so a line replaced by
        // writeString matches by its new text.
        const auto header = sectionName(lines_[slot.header]);
        const auto name = keyName(lines_[slot.first]);
        if (header && name && ascii::sameIgnoringCase(*header, section) &&
            ascii::sameIgnoringCase(*name, key))
            return at;
    }
}

std::size_t IniFile::keySlotOf(std::string_view section, std::string_view key) const {
    // The id is lowercased as index() built it, so the lookup finds the key in any case.
    return findKeySlot(section, key, hashOf(keyId(section, key)));
}

std::size_t IniFile::sectionEnd(std::size_t headerLine) const {
    std::size_t end = headerLine + 1;
    // Ends after the section's last non-blank line, so a new key goes before trailing blank lines:
    // a header at 0 followed by "a=1", a blank line and "[B]" gives 2. An empty section gives the
    // line after its header.
    for (std::size_t i = headerLine + 1; i < lines_.size() && !sectionName(lines_[i]); ++i)
        if (!ascii::trimmedBlanks(lines_[i]).empty())
            end = i + 1;
    return end;
}

bool IniFile::sectionExists(std::string_view section) const {
    // True for any header of that name, even one whose section holds no keys.
    return sections_.contains(ascii::lowerCased(section));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
    const std::size_t found = keySlotOf(section, key);
    if (found == std::string::npos)
        return defaultValue;
    const std::string_view line = lines_[keySlots_[found].first];
    // The value starts after the first "=", so "a=b=c" reads as "b=c". One pair of matching quotes
    // is stripped after trimming, so a value written in quotes keeps its inner blanks; the result
    // is then cut to maxValueLength.
    std::string_view value = ascii::trimmedBlanks(line.substr(line.find('=') + 1));
    if (enclosedInQuotes(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, maxValueLength));
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string text = readString(section, key, "");
    std::string_view digits = text;
    std::optional<long long> value;
    // Accepts 0x1F or $1F as hex (31), and decimal with one optional sign; hex takes no sign.
    // Anything else, including text after the digits, a missing key or a value outside int, gives
    // defaultValue.
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        value = wholeNumber(digits.substr(2), 16);
    } else if (digits.starts_with("$")) {
        value = wholeNumber(digits.substr(1), 16);
    } else {
        const bool negative = digits.starts_with("-");
        if (negative || digits.starts_with("+"))
            digits.remove_prefix(1);
        if (!digits.empty() && digits.front() >= '0' && digits.front() <= '9')
            value = wholeNumber(digits, 10);
        // Negating after parsing lets "-2147483648" reach INT_MIN, since 2147483648 fits long
        // long.
        if (value && negative)
            value = -*value;
    }
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return defaultValue;
    return static_cast<int>(*value);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    std::string stored(value);
    // Line breaks become blanks so the value stays on its one line.
    std::replace_if(
        stored.begin(), stored.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Values that readString would change get quotes it strips again: " a" is stored in double
    // quotes and reads back as " a", and 'x' is stored as "'x'" and reads back as 'x'.
    if (!stored.empty() && (ascii::isBlank(stored.front()) || ascii::isBlank(stored.back()) ||
                            enclosedInQuotes(stored)))
        stored = '"' + stored + '"';
    std::string line = std::string(key) + '=' + stored;

    if (const std::size_t found = keySlotOf(section, key); found != std::string::npos) {
        // The key is written in the spelling of this call; the slot still matches, since names
        // compare without case.
        lines_[keySlots_[found].first] = std::move(line);
        return; // the line's place and the index stay
    }
    // Lines are inserted where the file stands without the deleted ones.
    if (anyRemoved_)
        index();
    if (const auto header = sections_.find(ascii::lowerCased(section)); header != sections_.end()) {
        // Inserts into the first section of that name, after its last non-blank line.
        const std::size_t at = sectionEnd(header->second);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    } else {
        // A new section and its key go at the end, the header spelled as given.
        lines_.push_back('[' + std::string(section) + ']');
        lines_.push_back(std::move(line));
    }
    // Every insertion shifts later line numbers, so the whole index is rebuilt.
    index();
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    const std::size_t found = keySlotOf(section, key);
    if (found == std::string::npos)
        return false;
    KeySlot& slot = keySlots_[found];
    // The line stays in lines_ until the next rebuild, and text() skips it.
    removed_[slot.first] = true;
    anyRemoved_ = true;
    // A later line of the same key in the section now comes first, as the reader would find it;
    // with none the slot is gone.
    slot.first = nextSameKey_[slot.first];
    return true;
}

void IniFile::eraseSection(std::string_view section) {
    // Drops marked lines while removed_ still matches lines_; otherwise the index() below would
    // apply the old flags to the rebuilt list.
    dropRemovedLines();
    const std::string name = ascii::lowerCased(section);
    std::vector<std::string> kept;
    bool inside = false;
    for (std::string& line : lines_) {
        if (const auto header = sectionName(line))
            inside = ascii::lowerCased(*header) == name;
        if (!inside)
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    index();
}

std::string IniFile::text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (removed_[i])
            continue;
        text += lines_[i];
        // Each line, the last one included, ends with CRLF.
        text += "\r\n";
    }
    return text;
}

void IniFile::updateFile() {
    if (readFailure_)
        std::rethrow_exception(readFailure_);
    try {
        writeFileAtomically(path_, text());
    } catch (const EFileError&) {
        // Write failures surface as EIniFileException naming the path.
        throw EIniFileException("Unable to write to " + path_.string());
    }
}

} // namespace tidemark
