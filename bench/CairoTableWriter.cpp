/*
 * Renders an export table as a paginated PDF with cairo. layoutFor fixes every column's left edge
 * and width once, from font metrics and cell texts. writeTableWithCairo then measures each row
 * with rowHeight to split the rows into pages, and draws each page's titles, cells, rules and
 * footer. drawCell wraps long text using brokenLines. All measuring and drawing read the font
 * currently selected on the shared cairo context, so they must run with the same face and size.
 */
#include "bench/CairoTableWriter.h"

#include "export/ExportCells.h"

#include <algorithm>
#include <string>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>

namespace tidemark::bench {

namespace {

using namespace exporting;

constexpr double kPageWidth = 841.89; // A4 landscape, in points
constexpr double kPageHeight = 595.28;
constexpr double kMargin = 12 * 72 / 25.4;
constexpr double kPadding = 8 * 72 / 300.0; // the writer's 8 pixels at 300 dpi
constexpr double kFontSize = 8;
// One pixel at 300 dpi, about 0.24 pt.
constexpr double kLineWidth = 72 / 300.0;

// Returns the pen advance of the text in the context's current font, meaning where a following
// glyph would start, not the width of the ink.
double advance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// The glyphs of a text broken into lines of at most `room`, each line starting at x 0 and one line
// height below the one before.
std::vector<std::vector<cairo_glyph_t>> brokenLines(cairo_t* cr, const std::string& text,
                                                    double room, double lineHeight) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Converts the UTF-8 text to glyphs positioned from origin 0,0. cairo allocates the array, and
    // it is released with cairo_glyph_free below.
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, text.data(),
                                     static_cast<int>(text.size()), &glyphs, &count, nullptr,
                                     nullptr, nullptr);
    std::vector<std::vector<cairo_glyph_t>> lines(1);
    double lineStart = 0;
    for (int i = 0; i < count; ++i) {
        // A glyph ends where the next one starts; the last glyph ends at the advance of the whole
        // text.
        const double end = i + 1 < count ? glyphs[i + 1].x : advance(cr, text);
        // A new line starts only if the current one already holds a glyph, so a glyph wider than
        // room still gets placed. Example: room 20 and glyph ends 8, 16 and 24 put the third glyph
        // on line two, shifted left by its x of 16.
        if (end - lineStart > room && !lines.back().empty()) {
            lineStart = glyphs[i].x;
            lines.emplace_back();
        }
        cairo_glyph_t glyph = glyphs[i];
        glyph.x -= lineStart;
        glyph.y = static_cast<double>(lines.size() - 1) * lineHeight;
        lines.back().push_back(glyph);
    }
    cairo_glyph_free(glyphs);
    return lines;
}

// left and width are parallel vectors indexed by column. bodyHeight is the height inside the
// margins less two line heights.
struct Layout {
    std::vector<double> left, width;
    double lineHeight = 0, ascent = 0, bodyHeight = 0;
};

Layout layoutFor(cairo_t* cr, const ExportTable& table, const DataFormats& formats) {
    Layout layout;
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    layout.lineHeight = font.height;
    layout.ascent = font.ascent;
    layout.bodyHeight = kPageHeight - 2 * kMargin - 2 * font.height;
    const double area = kPageWidth - 2 * kMargin;
    std::vector<double> natural(table.columns.size(), 0);
    double fixed = 0;
    int textCharacters = 0, allCharacters = 0;
    // Non-text columns get a natural width: the widest of the title and every cell, plus padding
    // and rule width on both sides. Text columns are only tallied by character width, with widths
    // below 1 counted as 1.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        allCharacters += std::max(column.width, 1);
        if (column.kind == ColumnKind::Text) {
            textCharacters += std::max(column.width, 1);
            continue;
        }
        double widest = advance(cr, column.title);
        for (const ExportRow& row : table.rows)
            if (c < row.size())
                widest = std::max(widest, advance(cr, utf8CellText(row[c], formats)));
        natural[c] = widest + 2 * kPadding + 2 * kLineWidth;
        fixed += natural[c];
    }
    // If text columns exist and the natural widths fill less than three quarters of the area,
    // fixed columns keep their natural widths and text columns split the rest by characters.
    // Example: with an area of 770 and fixed 300, text columns of 60 and 30 characters get 313.3
    // and 156.7. Otherwise every column takes a share proportional to its characters.
    const bool shareRest = textCharacters > 0 && fixed < area * 3 / 4;
    double x = kMargin;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const int characters = std::max(table.columns[c].width, 1);
        double width = area * characters / std::max(allCharacters, 1);
        if (shareRest)
            width = table.columns[c].kind == ColumnKind::Text
                        ? (area - fixed) * characters / textCharacters
                        : natural[c];
        layout.left.push_back(x);
        layout.width.push_back(width);
        x += width;
    }
    return layout;
}

// A row is as tall as its most-wrapped cell. A cell that fits counts as one line, and any other
// counts the lines brokenLines returns. Top and bottom padding are added to the total.
double rowHeight(cairo_t* cr, const ExportRow& row, const Layout& layout,
                 const DataFormats& formats) {
    std::size_t lines = 1;
    for (std::size_t c = 0; c < row.size() && c < layout.width.size(); ++c) {
        const std::string text = utf8CellText(row[c], formats);
        const double room = layout.width[c] - 2 * kPadding;
        if (advance(cr, text) > room)
            lines = std::max(lines, brokenLines(cr, text, room, layout.lineHeight).size());
    }
    return static_cast<double>(lines) * layout.lineHeight + 2 * kPadding;
}

// A cell of a one-line row that is left-aligned is drawn without measuring it again, as the
// writer does; a right-aligned or wrapped one is measured once.
void drawCell(cairo_t* cr, const std::string& text, const Layout& layout, std::size_t c, double top,
              bool oneLine, bool right) {
    const double x = layout.left[c] + kPadding;
    const double baseline = top + kPadding + layout.ascent;
    // Relies on rowHeight having found that the text fits, so it is drawn at once without
    // measuring.
    if (oneLine && !right) {
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text.c_str());
        return;
    }
    const double room = layout.width[c] - 2 * kPadding;
    const double textWidth = advance(cr, text);
    if (textWidth <= room) {
        // Right alignment starts the text after the unused room, so its end meets the right
        // padding.
        cairo_move_to(cr, right ? x + room - textWidth : x, baseline);
        cairo_show_text(cr, text.c_str());
        return;
    }
    // brokenLines places glyphs relative to 0,0, so each glyph is shifted to the cell's padded
    // left edge and first baseline.
    for (auto& line : brokenLines(cr, text, room, layout.lineHeight)) {
        for (cairo_glyph_t& glyph : line) {
            glyph.x += x;
            glyph.y += baseline;
        }
        cairo_show_glyphs(cr, line.data(), static_cast<int>(line.size()));
    }
}

// The rules of one page in one path stroked once: a line across at the top of every row and at
// the bottom of the last, one down at the left of every column and at the right of the last.
void drawRules(cairo_t* cr, const Layout& layout, const std::vector<double>& rowTops,
               double bottom) {
    // Without columns or rows there is nothing to rule.
    if (layout.left.empty() || rowTops.empty())
        return;
    const double left = layout.left.front();
    const double right = layout.left.back() + layout.width.back();
    for (const double y : rowTops) {
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, right, y);
    }
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, right, bottom);
    for (const double x : layout.left) {
        cairo_move_to(cr, x, rowTops.front());
        cairo_line_to(cr, x, bottom);
    }
    cairo_move_to(cr, right, rowTops.front());
    cairo_line_to(cr, right, bottom);
    cairo_stroke(cr);
}

} // namespace

void writeTableWithCairo(const ExportTable& table, const ExportOptions& options,
                         const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), kPageWidth, kPageHeight);
    // The PDF creator metadata is taken from options.KeyGenerator.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   options.KeyGenerator.c_str());
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, kLineWidth);
    // The font is selected before layoutFor, because every measurement uses the context's current
    // font.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    const Layout layout = layoutFor(cr, table, options.Formats);
    const double titleBlock = options.AddTitle ? layout.lineHeight + 2 * kPadding : 0;

    std::vector<double> heights;
    std::vector<std::size_t> pageStarts{0};
    double y = titleBlock;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // Each height is capped at the body less the title block, so no row is taller than a page;
        // the capped height is the one later used for drawing.
        heights.push_back(std::min(rowHeight(cr, table.rows[r], layout, options.Formats),
                                   layout.bodyHeight - titleBlock));
        // A row that would overflow starts a new page, unless it is already first on its page.
        // Example: with bodyHeight 500, titleBlock 20 and rows of 100, rows 0–3 bring y to 420,
        // and row 4 would reach 520, so it opens page two.
        if (y + heights.back() > layout.bodyHeight && y > titleBlock) {
            pageStarts.push_back(r);
            y = titleBlock;
        }
        y += heights.back();
    }

    const std::size_t pages = pageStarts.size();
    for (std::size_t p = 0; p < pages; ++p) {
        double top = kMargin;
        std::vector<double> rowTops;
        if (options.AddTitle) {
            // Titles repeat in bold on every page, centred in their columns. The weight is set
            // back to normal afterwards, because cells and the footer are measured in that weight.
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_BOLD);
            for (std::size_t c = 0; c < table.columns.size(); ++c) {
                const std::string& title = table.columns[c].title;
                cairo_move_to(cr, layout.left[c] + (layout.width[c] - advance(cr, title)) / 2,
                              top + kPadding + layout.ascent);
                cairo_show_text(cr, title.c_str());
            }
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            rowTops.push_back(top);
            top += titleBlock;
        }
        // A row counts as one line only when its stored height equals exactly what rowHeight
        // yields for a single line.
        const double oneLine = layout.lineHeight + 2 * kPadding;
        const std::size_t end = p + 1 < pages ? pageStarts[p + 1] : table.rows.size();
        for (std::size_t r = pageStarts[p]; r < end; ++r) {
            const ExportRow& row = table.rows[r];
            rowTops.push_back(top);
            for (std::size_t c = 0; c < row.size() && c < table.columns.size(); ++c)
                drawCell(cr, utf8CellText(row[c], options.Formats), layout, c, top,
                         heights[r] == oneLine, table.columns[c].rightAligned);
            top += heights[r];
        }
        // Rules are drawn after the cells. top now sits at the bottom of the page's last row.
        drawRules(cr, layout, rowTops, top);
        const std::string footer = "Page " + std::to_string(p + 1) + " of " + std::to_string(pages);
        cairo_move_to(cr, (kPageWidth - advance(cr, footer)) / 2,
                      kPageHeight - kMargin - layout.lineHeight / 2);
        cairo_show_text(cr, footer.c_str());
        cairo_show_page(cr);
    }
    // The context is destroyed first, then finishing the surface writes out the PDF before the
    // surface is released.
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

} // namespace tidemark::bench
