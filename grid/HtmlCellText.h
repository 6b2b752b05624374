#pragma once

#include <string_view>
#include <vector>

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

namespace tidemark {

// The HTML of one grid cell, read once into styled pieces of text and measured for one font, so a
// cell is drawn with a few drawText calls instead of a rich-text document per paint. Inline markup
// is understood (a, b, strong, i, em, u, s, strike, font color, br, p and div with align);
// comments and other tags are hidden and character references decoded; whitespace collapses as
// in HTML. The cell never wraps: each <BR> starts a line and text beyond the cell is clipped.
class HtmlCellText final {
public:
    struct Run {
        QString text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        QColor colour;   // invalid: the painter's text colour
        QString link;    // the anchor's target, empty outside anchors
        int line = 0;    // 0 for the first line
        qreal x = 0;     // left of the run from the line's start, once measured
        qreal width = 0; // once measured
    };

    HtmlCellText() = default;
    explicit HtmlCellText(std::string_view html);

    const std::vector<Run>& runs() const { return runs_; }
    // The paragraph's alignment (left, centre or right), or 0 when the HTML names none.
    Qt::Alignment alignment() const { return alignment_; }
    QString plainText() const;
    int lineCount() const { return lines_; }

    // Measures the runs in `font` as drawn on `device` (the screen when none); drawing and hit
    // tests use the latest measure.
    void measure(const QFont& font, QPaintDevice* device = nullptr);
    qreal width() const { return width_; }

    // Draws into `cell` (top-aligned), horizontally by `alignment` unless the HTML names one.
    // Links take `linkColour` and an underline.
    void paint(QPainter& painter, const QRectF& cell, Qt::Alignment alignment,
               const QColor& textColour, const QColor& linkColour) const;
    // The target of the link drawn at `point`, or an empty text.
    QString linkAt(const QPointF& point, const QRectF& cell, Qt::Alignment alignment) const;

    // The font of a run measured in `font`.
    static QFont runFont(const QFont& font, const Run& run);

private:
    qreal lineLeft(int line, const QRectF& cell, Qt::Alignment alignment) const;

    std::vector<Run> runs_;
    std::vector<qreal> lineWidths_;
    Qt::Alignment alignment_;
    int lines_ = 1;
    qreal width_ = 0;
    qreal lineHeight_ = 0;
    qreal ascent_ = 0;
};

} // namespace tidemark
