#include "export/ExportKind.h"

#include "engine/text/Text.h"

namespace tidemark::exporting {

namespace {

// Deletes the first p + 1 characters, p being the first position of `lead` (so only the first
// character when it does not occur), then everything from the first `tail` on.
std::string between(std::string cell, std::string_view lead, std::string_view tail) {
    text::deleteChars(cell, 1, static_cast<long long>(text::firstPos(lead, cell)) + 1);
    const std::size_t q = text::firstPos(tail, cell);
    if (q > 0)
        text::deleteChars(cell, static_cast<long long>(q), static_cast<long long>(cell.size()));
    return cell;
}

} // namespace

std::string ConvertLinkCell(std::string cell, ExportKind kind, LinkColumn column) {
    switch (kind) {
    case ExportKind::LabelsOnly:
        return between(std::move(cell), "=\"", "\">");
    case ExportKind::LinksOnly:
        return between(std::move(cell), "\">", "<");
    case ExportKind::LinksAndLabels:
        if (column != LinkColumn::URL)
            text::deleteChars(cell, 1, static_cast<long long>(text::firstPos(">", cell)));
        return cell;
    }
    return cell;
}

} // namespace tidemark::exporting
