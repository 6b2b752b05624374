/*
 * Parses integers and truth values from settings text. StrToInt skips leading spaces, chooses
 * hexadecimal or decimal by the prefix, and hands the rest to a parser. That parser returns
 * nothing on a bad character or on overflow, and StrToInt turns that into an EConvertError that
 * quotes the original text.
 */
#include "platform/Conversion.h"

#include "platform/Exceptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tidemark {

namespace {

std::optional<unsigned> hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// Length of the hexadecimal prefix at the start of `digits`, or 0 when there is none.
std::size_t hexPrefixLength(std::string_view digits) {
    // "0x" begins with '0', which no one-character prefix matches, so checking the short prefixes
    // first does not hide it.
    if (digits.starts_with('$') || digits.starts_with('x') || digits.starts_with('X'))
        return 1;
    if (digits.starts_with("0x") || digits.starts_with("0X"))
        return 2;
    return 0;
}

// Leading zeros do not count towards the eight digits a 32-bit pattern can hold.
std::optional<int> parseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const auto digit = hexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = value * 16 + *digit;
        // The check runs after each digit, so leading zeros never raise the value: "00000000FF"
        // stays 255, while a ninth significant digit passes 0xFFFFFFFF and fails.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // Converting through uint32 keeps the bit pattern, so "$FFFFFFFF" yields -1.
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

std::optional<int> parseDecimal(std::string_view text) {
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // A negative number may reach one further than a positive one, so "-2147483648" parses and
    // "2147483648" fails.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    // The 64-bit accumulator holds 2147483648 without overflow, and its negation fits int exactly.
    return static_cast<int>(negative ? -value : value);
}

} // namespace

int StrToInt(std::string_view text) {
    std::string_view rest = text;
    // Only leading spaces are skipped; a trailing space reaches the parser as a bad digit and
    // fails.
    while (rest.starts_with(' '))
        rest.remove_prefix(1);
    const std::size_t prefix = hexPrefixLength(rest);
    const auto value = prefix > 0 ? parseHex(rest.substr(prefix)) : parseDecimal(rest);
    if (!value)
        throw EConvertError::invalidInteger(std::string(text));
    return *value;
}

bool IsTrueText(std::string_view text) {
    static constexpr std::string_view upperTrue = "TRUE";
    if (text.size() != upperTrue.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != upperTrue[i])
            return false;
    }
    return true;
}

} // namespace tidemark
