#pragma once

#include <array>

#include <QFontMetrics>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QTextLayout>

class QPainter;

namespace tidemark {

// The text of one page gathered into one glyph run and drawn at once. Qt's PDF engine opens a text
// object, sets the font and colour and saves the graphics state for every run it draws, so
// drawing each cell on its own repeats all of that per cell; and it writes every glyph's place as
// a number, in full unless the place is a whole device pixel, so glyphs are placed on whole
// pixels here (at most half a pixel, 1/600 inch, from where the font puts them).
//
// Only texts of characters that are each drawn as their own glyph of the main font are gathered:
// for those, the width and the glyphs of a text are the sums and the sequence of its characters'
// own, which are laid out once each by Qt itself.
class PageGlyphs final {
public:
    // `device` gives the resolution the text is laid out at.
    PageGlyphs(const QFont& font, QPaintDevice* device);

    // Whether `text` can be gathered: one line of Latin characters, no control characters, each
    // drawn as one glyph of the main font.
    bool takes(const QString& text);

    // The width QFontMetrics::horizontalAdvance gives `text`: for a text `takes` accepts, the sum
    // of its characters' widths.
    int horizontalAdvance(const QString& text);
    // The unrounded width of a text that `takes` accepted, by which Qt centres it.
    qreal exactAdvance(const QString& text) const;
    // The font's ascent and descent as Qt lays out a line.
    qreal ascent() const;
    qreal descent() const;
    // Adds a text that `takes` accepted, starting at `x` with its baseline at `baseline`.
    void add(const QString& text, qreal x, qreal baseline);

    // Draws what was added since the last call.
    void draw(QPainter& painter);

private:
    struct Glyph {
        bool known = false;
        bool usable = false;
        quint32 index = 0;
        qreal advance = 0;
    };
    static constexpr char16_t kEnd = 0x250; // Latin Extended-B ends before this

    const Glyph& glyphOf(char16_t c);

    QFontMetrics metrics_;
    QFontMetricsF exactMetrics_;
    QTextLayout layout_;
    QRawFont font_;
    std::array<Glyph, kEnd> glyphs_{};
    QList<quint32> indexes_;
    QList<QPointF> positions_;
};

} // namespace tidemark
