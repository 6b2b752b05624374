/*
 * Builds long test names and checks UTF-8 text for characters cut short.
 */
#include "tests/support/LongNames.h"

namespace tidemark::test {

std::vector<std::string> longNames(const std::string& letter, const std::string& ending) {
    std::vector<std::string> names;
    for (std::size_t length = 236; length <= longestName; ++length) {
        const std::size_t body = length - ending.size();
        // The leading 'a's fill what whole letters cannot: for é (2 bytes), ending ".txt" and
        // length 237, body is 233, so the name is 1 'a' and then 116 é.
        std::string name(body % letter.size(), 'a');
        while (name.size() < body)
            name += letter;
        names.push_back(name + ending);
    }
    return names;
}

const std::vector<std::string>& longNameLetters() {
    static const std::vector<std::string> letters = {"n", "\xC3\xA9", "\xE6\x97\xA5",
                                                     "\xF0\x9F\x8C\x8A"}; // n, é, 日, 🌊
    return letters;
}

bool isWholeUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Continuation bytes 0x80 to 0xBF may not lead; 0xC0 and up leads two bytes, 0xE0 three
        // and 0xF0 four, and a character that runs past the end counts as cut.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC0) || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace tidemark::test
