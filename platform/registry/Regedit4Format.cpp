/*
 * Reads and writes the REGEDIT4 text form of a hive. Parser pulls lines through a LineCursor: the
 * header first, then each "[...]" line opens a RegistryKey in sections_, and each value line is
 * set on the latest key, together with any continuation lines its byte list takes. The keys go to
 * the RegistryHive constructor, which merges repeated paths. Before filling, keysAhead and
 * valuesAhead scan copies of the cursor so the vectors are reserved once. Writing walks the hive's
 * keys and values in order and picks the quoted, dword or byte-list form for each value, so that
 * parsing the output reads the same values back.
 */
#include "platform/registry/Regedit4Format.h"

#include "platform/AsciiText.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace tidemark {

namespace {

constexpr std::string_view header = "REGEDIT4";
constexpr std::string_view machineRoot = "HKEY_LOCAL_MACHINE";
// Skipped only at the start of the first line, before the header is compared.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Compares through sameRegistryName, so only A-Z fold: "DWORD:" and "hkey_local_machine" match
// just as "dword:" and "HKEY_LOCAL_MACHINE" do.
bool startsWithName(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameRegistryName(text.substr(0, prefix.size()), prefix);
}

// Rejects empty input, more than maxDigits digits and any non-hex character. With at most 8 digits
// the value fits 32 bits, so no overflow check is needed. For example "0a" gives 10, and with
// maxDigits 2 "100" gives nothing.
std::optional<std::uint32_t> parseHexNumber(std::string_view digits, std::size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// The lines of a text one at a time, a CR before the LF dropped. The lines are read where they
// stand rather than listed first: a list of a large hive's lines was as large as its keys.
class LineCursor final {
public:
    explicit LineCursor(std::string_view text) : rest_(text) {}

    // Steps to the next line; false at the end of the text, leaving the last line current.
    bool next() {
        // A text ending in a LF yields no empty last line: that LF empties rest_, so the next call
        // returns false.
        if (rest_.empty())
            return false;
        const std::size_t end = rest_.find('\n');
        line_ = rest_.substr(0, end);
        if (line_.ends_with('\r'))
            line_.remove_suffix(1);
        // Without a LF the rest is the last line and is consumed whole.
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        ++number_;
        return true;
    }

    std::string_view line() const { return line_; }
    // Counted from 1; 0 before the first line.
    std::size_t number() const { return number_; }

private:
    std::string_view rest_;
    std::string_view line_;
    std::size_t number_ = 0;
};

// The lines from `cursor` on that start a key: how many keys the rest of a file holds at most.
std::size_t keysAhead(LineCursor cursor) {
    // The cursor is taken by value, so this scan moves a copy and the parser resumes where it was.
    // Every line starting with "[" counts, even one that later fails, so the count only bounds the
    // reservation.
    std::size_t keys = 0;
    while (cursor.next())
        if (ascii::trimmedBlanks(cursor.line()).starts_with('['))
            ++keys;
    return keys;
}

// The value lines from `cursor` to the next key: how many values the current key gains at most.
std::size_t valuesAhead(LineCursor cursor) {
    std::size_t values = 0;
    while (cursor.next()) {
        const std::string_view line = ascii::trimmedBlanks(cursor.line());
        if (line.starts_with('['))
            break;
        // Byte-list continuation lines start with hex digits and comment lines with ";", so
        // neither counts.
        if (line.starts_with('"') || line.starts_with('@'))
            ++values;
    }
    return values;
}

class Parser final {
public:
    Parser(std::string_view text, const std::string& sourceName)
        : cursor_(text), sourceName_(sourceName) {}

    RegistryHive parse() {
        // Consumes the first line, so keysAhead below counts only the lines after the header.
        readHeader();
        sections_.reserve(keysAhead(cursor_));
        // readBytes may advance cursor_ over continuation lines, so this loop resumes after the
        // last line a value used.
        while (cursor_.next()) {
            const std::string_view line = ascii::trimmedBlanks(cursor_.line());
            if (line.empty() || line.starts_with(';'))
                continue;
            if (line.starts_with('['))
                readSection(line);
            else
                readValue(line);
        }
        return RegistryHive(std::move(sections_));
    }

private:
    // An empty file fails on its first line, which it lacks.
    [[noreturn]] void fail(const std::string& problem) const {
        throw ERegistryException("Registry file \"" + sourceName_ + "\", line " +
                                 std::to_string(std::max<std::size_t>(cursor_.number(), 1)) + ": " +
                                 problem);
    }

    void readHeader() {
        // An empty text has no first line and compares as empty, so it fails here.
        std::string_view first = cursor_.next() ? cursor_.line() : std::string_view();
        if (first.starts_with(byteOrderMark))
            first.remove_prefix(byteOrderMark.size());
        // The comparison is exact after trimming blanks, so "regedit4" in lower case fails.
        if (ascii::trimmedBlanks(first) != header)
            fail("the file does not begin with \"REGEDIT4\"");
    }

    void readSection(std::string_view line) {
        // The line is already trimmed, so "]" must be its last character; "[" alone fails here and
        // "[]" fails below as an empty name.
        if (!line.ends_with(']'))
            fail("a key name must end with \"]\"");
        std::string_view path = line.substr(1, line.size() - 2);
        if (path.starts_with('-'))
            fail("removing keys is not supported");
        path = withoutMachineRoot(path);
        // A root with nothing after it is empty here too, so "[HKEY_LOCAL_MACHINE]" fails as
        // having an empty part.
        if (path.empty() || path.starts_with('\\') || path.ends_with('\\') ||
            path.find("\\\\") != std::string_view::npos)
            fail("a key name has an empty part");
        // cursor_ still stands on the section line, so valuesAhead counts the value lines after it
        // up to the next key.
        sections_.emplace_back(std::string(path)).reserveValues(valuesAhead(cursor_));
    }

    std::string_view withoutMachineRoot(std::string_view path) const {
        // The root matches in any case only when it ends the path or a backslash follows it; min
        // keeps the bare root from cutting past its end. "hkey_local_machine\Software\A" becomes
        // "Software\A", while "HKEY_LOCAL_MACHINEX" falls through to the refusal below.
        if (startsWithName(path, machineRoot) &&
            (path.size() == machineRoot.size() || path[machineRoot.size()] == '\\'))
            return path.substr(std::min(path.size(), machineRoot.size() + 1));
        // Checked after the root is stripped, so "HKEY_LOCAL_MACHINE\HKEY_X", as sectionName
        // writes it, reads back as the key "HKEY_X".
        if (startsWithName(path, "HKEY_"))
            fail("only keys of HKEY_LOCAL_MACHINE can be stored here");
        return path;
    }

    void readValue(std::string_view line) {
        if (sections_.empty())
            fail("a value stands before the first key");
        std::string name;
        // The "@" leaves name empty, which names the key's default value.
        if (line.starts_with('@'))
            line.remove_prefix(1);
        else if (line.starts_with('"'))
            name = readQuoted(line);
        else
            fail("expected a quoted value name or \"@\"");
        line = ascii::trimmedBlanks(line);
        if (!line.starts_with('='))
            fail("expected \"=\" after the value name");
        line = ascii::trimmedBlanks(line.substr(1));
        RegistryValue value = readData(line);
        value.name = std::move(name);
        // setValue replaces a value already read under that name in any case, keeping its first
        // spelling, so the last line of a name wins.
        sections_.back().setValue(std::move(value));
    }

    // Reads a quoted text from the start of `rest` and leaves `rest` behind its closing quote.
    std::string readQuoted(std::string_view& rest) const {
        std::string text;
        // Starts past the opening quote, which the caller has checked.
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\') {
                if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                    fail("only \\\\ and \\\" may follow a backslash in quoted text");
                ++i;
            }
            text.push_back(rest[i]);
        }
        if (i >= rest.size())
            fail("quoted text has no closing quote");
        // Leaves rest after the closing quote so the caller can check what follows.
        rest.remove_prefix(i + 1);
        return text;
    }

    RegistryValue readData(std::string_view data) {
        if (data.starts_with('"')) {
            std::string text = readQuoted(data);
            // Text after the closing quote is refused here; the dword and byte forms reject
            // trailing text through their own digit parsing.
            expectEnd(data);
            return RegistryValue::textValue({}, text);
        }
        if (startsWithName(data, "dword:"))
            return readDword(ascii::trimmedBlanks(data.substr(6)));
        if (startsWithName(data, "hex:"))
            return RegistryValue{{}, RegBinary, readBytes(data.substr(4))};
        if (startsWithName(data, "hex(")) {
            // The type is the hex text between "hex(" and the first "):", up to 8 digits:
            // "hex(2):25,00" gives type 2 and the bytes from "25" on, while "hex():" has no digits
            // and fails.
            const std::size_t close = data.find("):");
            const auto type = close == std::string_view::npos
                                  ? std::nullopt
                                  : parseHexNumber(data.substr(4, close - 4), 8);
            if (!type)
                fail("expected a type number in \"hex(n):\"");
            return RegistryValue{{}, *type, readBytes(data.substr(close + 2))};
        }
        if (data == "-")
            fail("removing values is not supported");
        fail("expected quoted text, \"dword:\", \"hex:\" or \"hex(n):\" after \"=\"");
    }

    void expectEnd(std::string_view rest) const {
        if (!ascii::trimmedBlanks(rest).empty())
            fail("unexpected text after the value");
    }

    RegistryValue readDword(std::string_view digits) const {
        const auto number = parseHexNumber(digits, 8);
        if (!number)
            fail("a dword value needs one to eight hexadecimal digits");
        // Stored least significant byte first: dword:0000000a gives the bytes 0a 00 00 00.
        std::string data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((*number >> (8 * i)) & 0xFF);
        return RegistryValue{{}, RegDword, std::move(data)};
    }

    // Joins the continuation lines of a byte list, then reads its comma-separated bytes.
    std::string readBytes(std::string_view first) {
        std::string list(ascii::trimmedBlanks(first));
        // A trailing backslash joins the next line, trimmed, with no separator: "01,02,\" then "
        // 03" reads as "01,02,03", but "01\" then "02" reads as the single item "0102" and fails.
        // The next line is taken whatever it holds.
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (!cursor_.next())
                fail("the byte list continues past the end of the file");
            list += ascii::trimmedBlanks(cursor_.line());
        }
        // An empty list, "hex:" with nothing after it, gives empty data.
        std::string bytes;
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            // Each item may have one or two digits, with blanks around it: "1, ff" gives the bytes
            // 01 and ff.
            const auto byte = parseHexNumber(ascii::trimmedBlanks(rest.substr(0, comma)), 2);
            if (!byte)
                fail("a byte list holds two-digit hexadecimal numbers separated by commas");
            bytes.push_back(static_cast<char>(*byte));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
            if (rest.empty())
                fail("a byte list ends with a comma");
        }
        return bytes;
    }

    LineCursor cursor_;
    const std::string& sourceName_;
    // One key for each section in the file's order; the hive merges sections that name a key
    // again.
    std::vector<RegistryKey> sections_;
};

std::string quoted(std::string_view text) {
    // The inverse of readQuoted: only backslash and double quote get a backslash before them.
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            result.push_back('\\');
        result.push_back(c);
    }
    result.push_back('"');
    return result;
}

// The quoted form holds the text up to its terminating NUL; anything else needs the byte form.
bool quotable(const RegistryValue& value) {
    // Only REG_SZ qualifies; REG_EXPAND_SZ and other types always take the byte form. "abc" plus
    // NUL is quotable, while "a", NUL, "b", NUL is not, since the quoted form would lose
    // everything after the first NUL.
    if (value.type != RegSz || value.data.empty() || value.data.back() != '\0')
        return false;
    const std::string_view text(value.data.data(), value.data.size() - 1);
    return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// Appends the bytes as regedit writes them, wrapping lines before they pass 80 columns.
void appendByteList(std::string& out, std::string_view lead, std::string_view bytes) {
    std::string line(lead);
    char digits[4];
    // Each byte is two lowercase digits, with a comma after all but the last. When a line passes
    // 76 characters after a comma it ends with a backslash, and the next starts with two blanks,
    // which readBytes trims away. An empty byte list leaves only the lead, which reads back as
    // empty data.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[i]));
        line += digits;
        if (i + 1 < bytes.size()) {
            line.push_back(',');
            if (line.size() > 76) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    out += line;
}

std::uint32_t dwordOf(const RegistryValue& value) {
    std::uint32_t number = 0;
    // The inverse of readDword: data[3] is the most significant byte. The caller checks that there
    // are 4 bytes.
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    return number;
}

void appendValue(std::string& out, const RegistryValue& value) {
    // An empty name is the default value and is written as "@".
    std::string line = value.name.empty() ? "@=" : quoted(value.name) + "=";
    // 24 bytes hold the longest form, "hex(ffffffff):" or "dword:" with 8 digits, and its NUL.
    char form[24];
    if (quotable(value)) {
        out += line + quoted(value.text());
    } else if (value.type == RegDword && value.data.size() == 4) {
        std::snprintf(form, sizeof form, "dword:%08x", dwordOf(value));
        out += line + form;
    } else {
        if (value.type == RegBinary)
            std::snprintf(form, sizeof form, "hex:");
        else
            std::snprintf(form, sizeof form, "hex(%x):", value.type);
        appendByteList(out, line + form, value.data);
    }
    out.push_back('\n');
}

// Sections are written without the root, except where the key's own name would then read as a
// removal ("-...") or as another root ("HKEY_..."): there the root keeps the name as it is.
std::string sectionName(const std::string& path) {
    if (path.starts_with('-') || startsWithName(path, "HKEY_"))
        return std::string(machineRoot) + "\\" + path;
    return path;
}

} // namespace

RegistryHive parseRegedit4(std::string_view text, const std::string& sourceName) {
    // The Parser keeps a reference to sourceName, which outlives it for this call.
    return Parser(text, sourceName).parse();
}

std::string formatRegedit4(const RegistryHive& hive) {
    // The header line, then a blank line before each section and one at the end.
    std::string out(header);
    out.push_back('\n');
    for (const RegistryKey& key : hive.keys()) {
        out += "\n[" + sectionName(key.path()) + "]\n";
        for (const RegistryValue& value : key.values())
            appendValue(out, value);
    }
    out.push_back('\n');
    return out;
}

} // namespace tidemark
