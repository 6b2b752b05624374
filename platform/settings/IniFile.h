#pragma once

#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tidemark {

// A settings file that could not be replaced.
class EIniFileException final : public Exception {
public:
    using Exception::Exception;
};

// A private-profile INI file: "[Section]" lines, then "Key=Value" lines. Reads follow the
// profile reader's rules: section and key names without regard to case, the first of repeated
// names wins, blanks around a value dropped, one pair of matching quotes (double or single)
// around it removed, at most 2047 characters returned. Writes keep every other line as it was and
// reach the disk only through updateFile(), which replaces the file atomically.
class IniFile final {
public:
    static constexpr std::size_t maxValueLength = 2047;
    // Settings files hold a few values of at most 2047 characters each; anything much larger is
    // not one, and is not read.
    static constexpr std::size_t maxFileSize = 4 * 1024 * 1024;

    // Reads the file now; a missing or unreadable file (a folder, a FIFO, a device, one larger
    // than maxFileSize) reads as an empty one, but only a missing one may be replaced.
    explicit IniFile(std::filesystem::path path);
    // The file at `path` with the lines of `text`, read by the caller.
    IniFile(std::filesystem::path path, std::string_view text);

    const std::filesystem::path& path() const { return path_; }

    bool sectionExists(std::string_view section) const;
    // The value, or `defaultValue` when the section or key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; any other text, a value
    // beyond the int range, or a missing key gives `defaultValue`.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Stores the value so that readString gives it back exactly: a value the reading rules would
    // change (blanks at an end, enclosing quotes) is written between double quotes, and line
    // breaks become blanks, so that no value can add lines of its own to the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    // Removes the key's line; returns whether there was one. A run of deletions leaves the lines
    // in place, marked, until the next change that adds or removes lines: none of them shifts the
    // other lines or indexes the file again.
    bool deleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines.
    void eraseSection(std::string_view section);

    // Replaces the file with its lines and every write so far. Raises EIniFileException
    // "Unable to write to " + path when it cannot; the old file then stays as it was. A file that
    // is there but could not be read is never replaced: its read error (EFileReadError) is raised
    // again, since what it holds would be lost.
    void updateFile();

    // The file's text as updateFile() would write it.
    std::string text() const;

private:
    // A key of the first section of its name: the hash of its lower-case "section\nkey", the
    // line of that section's header, and the first and the last line holding the key there.
    // Line numbers are held in 32 bits, which keeps the table small enough to stay in the caches
    // longer; no settings file within maxFileSize comes near that many lines.
    struct KeySlot {
        std::uint32_t hash = 0;
        std::uint32_t header = 0;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };

    void split(std::string_view text);
    // Drops the lines that deleteKey marked, then indexes the file.
    void index();
    void dropRemovedLines();
    std::size_t sectionEnd(std::size_t headerLine) const;
    // The slot of the key, or npos.
    std::size_t keySlotOf(std::string_view section, std::string_view key) const;
    std::size_t findKeySlot(std::string_view section, std::string_view key,
                            std::uint32_t hash) const;
    void indexKey(std::uint32_t header, std::uint32_t line, std::string_view key,
                  std::uint32_t hash);

    std::filesystem::path path_;
    std::exception_ptr readFailure_;
    std::vector<std::string> lines_;
    // Lines removed by deleteKey since the last index, dropped at the next one.
    std::vector<bool> removed_;
    bool anyRemoved_ = false;
    // Lower-case section name to the line of its first header.
    std::unordered_map<std::string, std::size_t> sections_;
    // The keys in one flat table probed linearly, at most half full: a lookup reads one slot or
    // two side by side, where a node-based map chased pointers across the heap once a long
    // history no longer fitted the caches.
    std::vector<KeySlot> keySlots_;
    // For each line holding a key, the next line holding the same key in the same section (none
    // when there is none), so that a deleted key's next line takes its place without a new index.
    std::vector<std::uint32_t> nextSameKey_;
};

} // namespace tidemark
