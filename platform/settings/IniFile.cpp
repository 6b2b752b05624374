#include "platform/settings/IniFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/ReadableFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <utility>

namespace tidemark {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool enclosedInQuotes(std::string_view text) {
    return text.size() >= 2 && isQuote(text.front()) && text.front() == text.back();
}

// The name of a "[Section]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return trimmed(close == std::string_view::npos ? line : line.substr(0, close));
}

// The key of a "Key=Value" line, or nothing.
std::optional<std::string_view> keyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || sectionName(line))
        return std::nullopt;
    return trimmed(line.substr(0, equals));
}

std::string keyId(std::string_view section, std::string_view key) {
    return lowered(section) + '\n' + lowered(key);
}

std::optional<long long> wholeNumber(std::string_view digits, int base) {
    long long value = 0;
    // from_chars would take a minus sign of its own.
    if (digits.empty() || digits.front() == '-')
        return std::nullopt;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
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
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

void IniFile::index() {
    sections_.clear();
    keys_.clear();
    std::string current;
    bool firstOfItsName = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = sectionName(lines_[i])) {
            current = lowered(*name);
            firstOfItsName = sections_.emplace(current, i).second;
            continue;
        }
        // Keys before any section and keys of a repeated section are never read.
        if (!firstOfItsName)
            continue;
        if (const auto key = keyName(lines_[i]))
            keys_.emplace(current + '\n' + lowered(*key), i);
    }
}

std::size_t IniFile::sectionEnd(std::size_t headerLine) const {
    std::size_t end = headerLine + 1;
    for (std::size_t i = headerLine + 1; i < lines_.size() && !sectionName(lines_[i]); ++i)
        if (!trimmed(lines_[i]).empty())
            end = i + 1;
    return end;
}

bool IniFile::sectionExists(std::string_view section) const {
    return sections_.contains(lowered(section));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
    const auto found = keys_.find(keyId(section, key));
    if (found == keys_.end())
        return defaultValue;
    const std::string_view line = lines_[found->second];
    std::string_view value = trimmed(line.substr(line.find('=') + 1));
    if (enclosedInQuotes(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, maxValueLength));
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string text = readString(section, key, "");
    std::string_view digits = text;
    std::optional<long long> value;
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
        if (value && negative)
            value = -*value;
    }
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return defaultValue;
    return static_cast<int>(*value);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    std::string stored(value);
    std::replace_if(
        stored.begin(), stored.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!stored.empty() &&
        (isBlank(stored.front()) || isBlank(stored.back()) || enclosedInQuotes(stored)))
        stored = '"' + stored + '"';
    std::string line = std::string(key) + '=' + stored;

    if (const auto found = keys_.find(keyId(section, key)); found != keys_.end()) {
        lines_[found->second] = std::move(line);
        return; // the line's place and the index stay
    }
    if (const auto header = sections_.find(lowered(section)); header != sections_.end()) {
        const std::size_t at = sectionEnd(header->second);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    } else {
        lines_.push_back('[' + std::string(section) + ']');
        lines_.push_back(std::move(line));
    }
    index();
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    const auto found = keys_.find(keyId(section, key));
    if (found == keys_.end())
        return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->second));
    index();
    return true;
}

void IniFile::eraseSection(std::string_view section) {
    const std::string name = lowered(section);
    std::vector<std::string> kept;
    bool inside = false;
    for (std::string& line : lines_) {
        if (const auto header = sectionName(line))
            inside = lowered(*header) == name;
        if (!inside)
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    index();
}

std::string IniFile::text() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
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
        throw EIniFileException("Unable to write to " + path_.string());
    }
}

} // namespace tidemark
