/*
 * Escapes UTF-8 text for markup in one pass. Runs of unchanged bytes are copied with a single
 * append, and a reference goes out only where a byte needs one; escapeMarkup wraps this with a
 * fresh string.
 */
#include "export/MarkupEscape.h"

namespace tidemark::exporting {

void appendEscapedMarkup(std::string& out, std::string_view text) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    // Start of the run not yet copied: for "a<b" the loop appends "a" then "&lt;" and sets this to
    // 2, and the final append adds "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view reference;
        std::size_t skip = 1;
        switch (c) {
        case '&':
            reference = "&amp;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '>':
            reference = "&gt;";
            break;
        case '"':
            reference = "&quot;";
            break;
        case '\'':
            reference = "&#39;";
            break;
        case '\r':
            reference = "&#13;";
            break;
        case '\n':
            reference = "&#10;";
            break;
        case '\t':
            continue;
        case 0xEF:
            // Matches EF BF BE and EF BF BF, the UTF-8 forms of U+FFFE and U+FFFF, and consumes
            // all three bytes. Any other EF passes through.
            if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
                reference = replacement;
                skip = 3;
                break;
            }
            continue;
        default:
            // Tab and bytes from 0x20 up, including the bytes of multi-byte sequences, pass
            // unchanged.
            if (c >= 0x20)
                continue;
            reference = replacement;
        }
        out.append(text.substr(plain, i - plain));
        out += reference;
        i += skip - 1;
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    appendEscapedMarkup(out, text);
    return out;
}

} // namespace tidemark::exporting
