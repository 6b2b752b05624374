/*
 * Lays out each character alone once, stores its glyph index and unrounded advance, and then draws
 * accepted texts as one glyph run built from those stored glyphs. The constructor lays out a digit
 * to find the raw font Qt picks as the main font. Then glyphOf fills the per-character table and
 * marks a character usable only when it came out as one glyph of that font. takes must accept a
 * text before exactAdvance or add are used on it, because those two read the table without filling
 * it. add collects indexes and positions until draw sends them out and empties both lists.
 */
#include "exportwizard/PageGlyphs.h"

#include <cmath>

#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>

namespace tidemark {

namespace {

QList<QGlyphRun> laidOut(QTextLayout& layout, const QString& text) {
    layout.setText(text);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.lineAt(0).glyphRuns();
}

} // namespace

PageGlyphs::PageGlyphs(const QFont& font, QPaintDevice* device)
    : metrics_(font, device), exactMetrics_(font, device), layout_(QString(), font, device) {
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    // A character that Qt later draws with any other raw font, such as a fallback, fails the
    // comparison in glyphOf and is refused.
    const QList<QGlyphRun> runs = laidOut(layout_, QStringLiteral("0"));
    if (!runs.isEmpty())
        font_ = runs.front().rawFont();
}

const PageGlyphs::Glyph& PageGlyphs::glyphOf(char16_t c) {
    Glyph& glyph = glyphs_[c];
    if (glyph.known)
        return glyph;
    // Set before the checks, so a refused character is laid out only once.
    glyph.known = true;
    const QList<QGlyphRun> runs = laidOut(layout_, QString(QChar(c)));
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1 ||
        !(runs.front().rawFont() == font_))
        return glyph;
    glyph.usable = true;
    glyph.index = runs.front().glyphIndexes().front();
    // The one-character line's advance is that character's unrounded width.
    glyph.advance = layout_.lineAt(0).horizontalAdvance();
    return glyph;
}

bool PageGlyphs::takes(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below U+0020 and from U+007F to U+009F are control characters; U+00AD is a soft hyphen.
        const bool latin = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < kEnd && u != 0xAD);
        // Stops at the first refused character, so later characters may still be unknown; only
        // accepted texts are read by exactAdvance and add.
        if (!latin || !glyphOf(u).usable)
            return false;
    }
    return true;
}

int PageGlyphs::horizontalAdvance(const QString& text) {
    // The exact widths are summed and rounded once: three glyphs of 10.4 give 31.2, then 31.
    return takes(text) ? qRound(exactAdvance(text)) : metrics_.horizontalAdvance(text);
}

qreal PageGlyphs::exactAdvance(const QString& text) const {
    qreal sum = 0;
    for (const QChar c : text)
        sum += glyphs_[c.unicode()].advance;
    return sum;
}

qreal PageGlyphs::ascent() const {
    return exactMetrics_.ascent();
}

qreal PageGlyphs::descent() const {
    return exactMetrics_.descent();
}

void PageGlyphs::add(const QString& text, qreal x, qreal baseline) {
    // Each glyph is snapped to a whole pixel while `at` stays unrounded, so errors don't add up:
    // advances of 10.4 from 0 put glyphs at 0, 10 and 21.
    const qreal y = std::round(baseline);
    qreal at = x;
    for (const QChar c : text) {
        const Glyph& glyph = glyphs_[c.unicode()];
        indexes_.append(glyph.index);
        positions_.append(QPointF(std::round(at), y));
        at += glyph.advance;
    }
}

void PageGlyphs::draw(QPainter& painter) {
    if (indexes_.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(indexes_);
    run.setPositions(positions_);
    // Positions are already page coordinates, hence the zero origin; clearing afterwards lets the
    // next page start empty.
    painter.drawGlyphRun(QPointF(0, 0), run);
    indexes_.clear();
    positions_.clear();
}

} // namespace tidemark
