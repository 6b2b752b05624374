#include "export/LdifWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/files/AtomicFile.h"

namespace tidemark::exporting {

namespace {

constexpr std::size_t lineLimit = 76;

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned block = 0;
        for (std::size_t k = 0; k < 3; ++k)
            block = (block << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? digits[(block >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

// A value LDIF may carry as it is: ASCII without NUL, CR and LF, not starting with a blank, ":"
// or "<", not ending with a blank.
bool isSafeString(std::string_view value) {
    if (value.empty())
        return true;
    if (value.front() == ' ' || value.front() == ':' || value.front() == '<' || value.back() == ' ')
        return false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte == '\r' || byte == '\n' || byte >= 0x80)
            return false;
    }
    return true;
}

// Long lines are folded: a line break and one blank continue the line.
void appendFolded(std::string& out, std::string_view line) {
    while (line.size() > lineLimit) {
        out += line.substr(0, lineLimit);
        out += "\n ";
        line.remove_prefix(lineLimit);
    }
    out += line;
    out += '\n';
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
    std::string line(name);
    if (isSafeString(value)) {
        line += ": ";
        line += value;
    } else {
        line += ":: ";
        line += base64(value);
    }
    appendFolded(out, line);
}

// An attribute name must be a letter followed by letters, digits and hyphens: the title without
// the other characters, or the field name when nothing of the title is left.
std::string attributeName(const ExportColumn& column, bool useTitle) {
    const auto keep = [](std::string_view from) {
        std::string name;
        for (const char c : from) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            const bool other = (c >= '0' && c <= '9') || c == '-';
            if (letter || (other && !name.empty()))
                name += c;
        }
        return name;
    };
    std::string name = useTitle ? keep(column.title) : std::string();
    if (name.empty())
        name = keep(column.field);
    return name.empty() ? "value" : name;
}

} // namespace

std::string LdifWriter::render(const ExportTable& table, const ExportOptions& options) {
    std::vector<std::string> names;
    for (const ExportColumn& column : table.columns)
        names.push_back(attributeName(column, options.AddTitle));
    std::string out = "version: 1\n";
    std::string generator;
    for (const char c : validUtf8(options.KeyGenerator))
        generator += c == '\r' || c == '\n' ? ' ' : c;
    out += "# " + generator + "\n";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += '\n';
        appendFolded(out, "dn: cn=" + std::to_string(r + 1));
        const ExportRow& row = table.rows[r];
        for (std::size_t c = 0; c < row.size() && c < names.size(); ++c) {
            // LDAP attributes hold no empty values: an empty field is left out.
            const std::string value = utf8CellText(row[c], options.Formats);
            if (!value.empty())
                appendAttribute(out, names[c], value);
        }
        reportRowWritten(r + 1, table.rows.size());
    }
    return out;
}

void LdifWriter::write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
