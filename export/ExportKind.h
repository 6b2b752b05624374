#pragma once

#include <string>
#include <string_view>

namespace tidemark::exporting {

// Which text of the three link columns an export carries; one radio button of the export type
// dialog each.
enum class ExportKind {
    LabelsOnly,     // "Export Labels Only": the link's target
    LinksOnly,      // "Export Links Only": the link's visible text
    LinksAndLabels, // "Export Links and Labels in HTML Format": the anchor without the comment
};

// The three link columns of a results row.
enum class LinkColumn { URL, SearchTerm, SearchEngine };

// The cell of a link column cut down to what `kind` keeps, byte for byte. The searches run over
// the whole cell, hidden comment included, so the first occurrence counts wherever it lies.
std::string ConvertLinkCell(std::string cell, ExportKind kind, LinkColumn column);

} // namespace tidemark::exporting
