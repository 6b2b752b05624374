/*
 * Reads a cell's HTML once, left to right, and keeps it as runs of equally styled text on numbered
 * lines. Those runs are then measured and drawn. CellParser keeps nesting counters, a colour stack
 * and the current link, and ends a run whenever one of them changes or a <br> starts a line.
 * Spaces collapse as in a browser, and script and style contents are skipped. measure must run
 * before paint or linkAt, since it gives each run its x and width and each line its width. paint
 * and linkAt both place lines through lineLeft, so a click finds the run drawn under it.
 */
#include "grid/HtmlCellText.h"

#include "platform/AsciiText.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace tidemark {

namespace {

// The only bytes treated as space; any other byte, control bytes included, is text.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// As in a browser, "<" starts markup only before a letter, "/" or "!"; "a < b" is text.
bool opensTag(std::string_view html, std::size_t at) {
    // A '<' that ends the text is plain text.
    if (at + 1 >= html.size())
        return false;
    // Lower-casing lets capital letters open tags as well.
    const char next = ascii::lowerCased(html[at + 1]);
    return (next >= 'a' && next <= 'z') || next == '/' || next == '!';
}

// A tag split into its lower-cased name, whether it closes, and its attribute text.
struct Tag {
    std::string_view name;
    bool closing = false;
    std::string_view attributes;
};

// "/b" gives a closing tag named "b"; "br/" gives name "br" with "/" left in the attributes, which
// attribute skips.
Tag parseTag(std::string_view inside) {
    Tag tag;
    std::size_t at = 0;
    if (at < inside.size() && inside[at] == '/') {
        tag.closing = true;
        ++at;
    }
    const std::size_t nameFrom = at;
    while (at < inside.size() && !isSpace(inside[at]) && inside[at] != '/')
        ++at;
    tag.name = inside.substr(nameFrom, at - nameFrom);
    tag.attributes = inside.substr(at);
    return tag;
}

// The value of attribute `name` (quoted or not), or an empty text.
std::string_view attribute(std::string_view attributes, std::string_view name) {
    std::size_t at = 0;
    while (at < attributes.size()) {
        // Skips separators and the '/' of a self-closing tag.
        while (at < attributes.size() && (isSpace(attributes[at]) || attributes[at] == '/'))
            ++at;
        const std::size_t nameFrom = at;
        while (at < attributes.size() && !isSpace(attributes[at]) && attributes[at] != '=')
            ++at;
        const std::string_view found = attributes.substr(nameFrom, at - nameFrom);
        while (at < attributes.size() && isSpace(attributes[at]))
            ++at;
        std::string_view value;
        if (at < attributes.size() && attributes[at] == '=') {
            ++at;
            while (at < attributes.size() && isSpace(attributes[at]))
                ++at;
            if (at < attributes.size() && (attributes[at] == '"' || attributes[at] == '\'')) {
                const char quote = attributes[at++];
                const std::size_t end = attributes.find(quote, at);
                // An unclosed quote runs to the end of the attributes; `at` may then pass the end,
                // which stops the loop.
                const std::size_t stop = end == std::string_view::npos ? attributes.size() : end;
                value = attributes.substr(at, stop - at);
                at = stop + 1;
            } else {
                const std::size_t valueFrom = at;
                while (at < attributes.size() && !isSpace(attributes[at]))
                    ++at;
                value = attributes.substr(valueFrom, at - valueFrom);
            }
        }
        // The first attribute with a matching name wins, compared ignoring case; one written
        // without '=' yields an empty value, the same as a missing one.
        if (!found.empty() && ascii::sameIgnoringCase(found, name))
            return value;
        if (found.empty())
            ++at;
    }
    return {};
}

// Decodes the character reference starting at `text[at]` ('&'); returns its length, or 0 when
// it is none (the '&' is then plain text).
std::size_t decodeReference(std::string_view text, std::size_t at, QString& out) {
    const std::size_t end = text.find(';', at);
    // A ';' is required and must come within ten characters of the '&', so "&amp" without it, or a
    // far-off ';', leaves the '&' as text.
    if (end == std::string_view::npos || end - at > 10)
        return 0;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    static const struct {
        const char* name;
        char16_t character;
    } named[] = {{"amp", u'&'},   {"lt", u'<'},        {"gt", u'>'},        {"quot", u'"'},
                 {"apos", u'\''}, {"nbsp", u'\u00a0'}, {"copy", u'\u00a9'}, {"reg", u'\u00ae'}};
    // Names match ignoring case, so "&AMP;" decodes too.
    for (const auto& entry : named)
        if (ascii::sameIgnoringCase(name, entry.name)) {
            out += QChar(entry.character);
            return end - at + 1;
        }
    if (name.size() >= 2 && name[0] == '#') {
        // "&#65;" is read as decimal, "&#x41;" as hexadecimal.
        const bool hex = name[1] == 'x' || name[1] == 'X';
        bool ok = false;
        // Parsing fails when no digits remain, as in "&#x;", or on any stray character.
        const uint code = QByteArray(name.data() + (hex ? 2 : 1),
                                     static_cast<qsizetype>(name.size() - (hex ? 2 : 1)))
                              .toUInt(&ok, hex ? 16 : 10);
        // Zero and numbers past the last code point are refused, leaving the '&' as text.
        if (ok && code > 0 && code <= 0x10ffff) {
            // Code points above 0xFFFF become a surrogate pair.
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            return end - at + 1;
        }
    }
    return 0;
}

// An attribute value with its character references decoded, as a browser reads it.
QString decodedText(std::string_view value) {
    QString text;
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t amp = value.find('&', at);
        const std::size_t end = amp == std::string_view::npos ? value.size() : amp;
        text += QString::fromUtf8(value.data() + at, static_cast<qsizetype>(end - at));
        if (amp == std::string_view::npos)
            break;
        const std::size_t used = decodeReference(value, amp, text);
        // An undecodable '&' is kept, and the scan resumes right after it.
        if (used == 0)
            text += QLatin1Char('&');
        at = amp + (used == 0 ? 1 : used);
    }
    return text;
}

Qt::Alignment alignmentOf(std::string_view value) {
    // "middle" counts as centre; unknown values give no alignment, leaving the caller's to apply.
    if (ascii::sameIgnoringCase(value, "center") || ascii::sameIgnoringCase(value, "middle"))
        return Qt::AlignHCenter;
    if (ascii::sameIgnoringCase(value, "right"))
        return Qt::AlignRight;
    if (ascii::sameIgnoringCase(value, "left"))
        return Qt::AlignLeft;
    return {};
}

// Counters rather than flags, so "<b><b>x</b>y" keeps y bold; colours is a stack of font colours
// in which an invalid QColor means the default.
struct Style {
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strike = 0;
    std::vector<QColor> colours;
    QString link;
};

// Reads a cell's HTML once, left to right, into runs of equally styled text on numbered lines.
class CellParser final {
public:
    using Run = HtmlCellText::Run;

    explicit CellParser(std::string_view html) : html_(html) {}

    void parse() {
        while (at_ < html_.size()) {
            if (html_[at_] == '<' && opensTag(html_, at_)) {
                if (!readMarkup())
                    break; // an unfinished tag shows nothing, as in a browser
            } else if (hidden_) {
                // Inside script or style, text bytes are dropped while tags are still read.
                ++at_;
            } else {
                readText();
            }
        }
        flush();
        trimLineEnds();
    }

    std::vector<Run>& runs() { return runs_; }
    // Lines are the <br>s seen plus one, so even an empty cell has one line.
    int lineCount() const { return line_ + 1; }
    Qt::Alignment alignment() const { return alignment_; }

private:
    // Called before every style change, so each run holds text of a single style.
    void flush() {
        if (pending_.isEmpty())
            return;
        Run run;
        run.text = pending_;
        run.bold = style_.bold > 0;
        run.italic = style_.italic > 0;
        run.underline = style_.underline > 0;
        run.strike = style_.strike > 0;
        run.colour = style_.colours.empty() ? QColor() : style_.colours.back();
        run.link = style_.link;
        run.line = line_;
        runs_.push_back(std::move(run));
        pending_.clear();
    }

    void newLine() {
        flush();
        ++line_;
        // Leading whitespace on the new line is then dropped.
        lineStart_ = true;
        spaceBefore_ = false;
    }

    // A comment or a tag at `at_`; false for a tag that never closes.
    bool readMarkup() {
        if (html_.substr(at_, 4) == "<!--") {
            const std::size_t end = html_.find("-->", at_ + 4);
            // An unclosed comment hides the rest of the cell.
            at_ = end == std::string_view::npos ? html_.size() : end + 3;
            return true;
        }
        const std::size_t end = html_.find('>', at_ + 1);
        if (end == std::string_view::npos)
            return false;
        const Tag tag = parseTag(html_.substr(at_ + 1, end - at_ - 1));
        at_ = end + 1;
        applyTag(tag);
        return true;
    }

    // Nesting depth of a style: an opening tag adds one, a closing one takes one away.
    void nest(int& depth, const Tag& tag) {
        flush();
        // Clamped at zero, so a stray "</b>" before "<b>" cannot cancel the later bold.
        depth = std::max(0, depth + (tag.closing ? -1 : 1));
    }

    void applyFont(const Tag& tag) {
        flush();
        std::vector<QColor>& colours = style_.colours;
        if (tag.closing) {
            if (!colours.empty())
                colours.pop_back();
            return;
        }
        const QString colour = QString::fromUtf8(attribute(tag.attributes, "color"));
        // A missing or invalid colour repeats the enclosing one, so each <font> pushes exactly one
        // entry and its closing tag pops that entry.
        colours.push_back(QColor::isValidColorName(colour) ? QColor(colour)
                          : colours.empty()                ? QColor()
                                                           : colours.back());
    }

    void applyTag(const Tag& tag) {
        const std::string_view name = tag.name;
        if (ascii::sameIgnoringCase(name, "b") || ascii::sameIgnoringCase(name, "strong")) {
            nest(style_.bold, tag);
        } else if (ascii::sameIgnoringCase(name, "i") || ascii::sameIgnoringCase(name, "em")) {
            nest(style_.italic, tag);
        } else if (ascii::sameIgnoringCase(name, "u")) {
            nest(style_.underline, tag);
        } else if (ascii::sameIgnoringCase(name, "s") || ascii::sameIgnoringCase(name, "strike")) {
            nest(style_.strike, tag);
        } else if (ascii::sameIgnoringCase(name, "a")) {
            flush();
            // Links do not nest: any closing </a> clears the link. The href is decoded of
            // character references.
            style_.link = tag.closing ? QString() : decodedText(attribute(tag.attributes, "href"));
        } else if (ascii::sameIgnoringCase(name, "font")) {
            applyFont(tag);
        } else if (ascii::sameIgnoringCase(name, "br")) {
            newLine();
        } else if (ascii::sameIgnoringCase(name, "p") || ascii::sameIgnoringCase(name, "div")) {
            // The first p or div with a known align sets the whole cell's alignment; later ones
            // are ignored.
            if (!tag.closing && alignment_ == Qt::Alignment())
                alignment_ = alignmentOf(attribute(tag.attributes, "align"));
        } else if (ascii::sameIgnoringCase(name, "script") ||
                   ascii::sameIgnoringCase(name, "style")) {
            // Not nested: any closing script or style tag ends the hiding.
            hidden_ = !tag.closing;
        }
    }

    // A space, a character reference, or plain bytes up to the next markup or space.
    void readText() {
        const char c = html_[at_];
        if (isSpace(c)) {
            // Whitespace at a line start or after a collapsed space is dropped, so "a  \n b" reads
            // "a b".
            if (!lineStart_ && !spaceBefore_) {
                pending_ += QLatin1Char(' ');
                spaceBefore_ = true;
            }
            ++at_;
            return;
        }
        spaceBefore_ = false;
        lineStart_ = false;
        // An '&' that is no reference falls through and is read as plain bytes.
        if (c == '&') {
            if (const std::size_t used = decodeReference(html_, at_, pending_)) {
                at_ += used;
                return;
            }
        }
        // Plain bytes go in as one UTF-8 piece.
        std::size_t end = at_ + 1;
        // Stops only at ASCII bytes, so a multibyte UTF-8 character is never split between pieces.
        while (end < html_.size() && !(html_[end] == '<' && opensTag(html_, end)) &&
               html_[end] != '&' && !isSpace(html_[end]))
            ++end;
        pending_ += QString::fromUtf8(html_.data() + at_, static_cast<qsizetype>(end - at_));
        at_ = end;
    }

    // A collapsed space at the end of a line takes room a right-aligned cell must not show.
    void trimLineEnds() {
        // Collapsing leaves at most one trailing space per line; a run emptied by the chop is then
        // removed.
        for (std::size_t index = 0; index < runs_.size(); ++index) {
            const bool lastOfLine =
                index + 1 == runs_.size() || runs_[index + 1].line != runs_[index].line;
            if (lastOfLine && runs_[index].text.endsWith(QLatin1Char(' ')))
                runs_[index].text.chop(1);
        }
        std::erase_if(runs_, [](const Run& run) { return run.text.isEmpty(); });
    }

    std::string_view html_;
    std::size_t at_ = 0;
    Style style_;
    QString pending_;          // text of the run being read
    bool spaceBefore_ = false; // the text so far ends with a collapsed space
    bool lineStart_ = true;
    int line_ = 0;
    bool hidden_ = false; // inside <script> or <style>
    Qt::Alignment alignment_;
    std::vector<Run> runs_;
};

} // namespace

HtmlCellText::HtmlCellText(std::string_view html) {
    CellParser parser(html);
    parser.parse();
    runs_ = std::move(parser.runs());
    lines_ = parser.lineCount();
    alignment_ = parser.alignment();
}

// Each line step adds a newline, so consecutive <br>s give empty lines; trailing empty lines are
// not written.
QString HtmlCellText::plainText() const {
    QString text;
    int line = 0;
    for (const Run& run : runs_) {
        for (; line < run.line; ++line)
            text += QLatin1Char('\n');
        text += run.text;
    }
    return text;
}

QFont HtmlCellText::runFont(const QFont& font, const Run& run) {
    QFont styled = font;
    if (run.bold)
        styled.setBold(true);
    if (run.italic)
        styled.setItalic(true);
    // Links are underlined even without <u>.
    if (run.underline || !run.link.isEmpty())
        styled.setUnderline(true);
    if (run.strike)
        styled.setStrikeOut(true);
    return styled;
}

void HtmlCellText::measure(const QFont& font, QPaintDevice* device) {
    // Reset on each call, so measuring again starts every line from zero.
    lineWidths_.assign(static_cast<std::size_t>(lines_), 0);
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    lineHeight_ = metrics.height();
    ascent_ = metrics.ascent();
    for (Run& run : runs_) {
        const QFontMetricsF runMetrics =
            device ? QFontMetricsF(runFont(font, run), device) : QFontMetricsF(runFont(font, run));
        qreal& lineWidth = lineWidths_[static_cast<std::size_t>(run.line)];
        run.x = lineWidth;
        run.width = runMetrics.horizontalAdvance(run.text);
        lineWidth += run.width;
    }
    width_ = lineWidths_.empty() ? 0 : *std::max_element(lineWidths_.begin(), lineWidths_.end());
}

qreal HtmlCellText::lineLeft(int line, const QRectF& cell, Qt::Alignment alignment) const {
    // An alignment from the cell's own p or div overrides the caller's.
    const Qt::Alignment horizontal =
        (alignment_ != Qt::Alignment() ? alignment_ : alignment) & Qt::AlignHorizontal_Mask;
    // Before measure runs, every line counts as zero width.
    const qreal lineWidth = lineWidths_.empty() ? 0 : lineWidths_[static_cast<std::size_t>(line)];
    // A line wider than its cell shows its start, as a left-aligned one does.
    if (lineWidth > cell.width())
        return cell.left();
    if (horizontal & Qt::AlignRight)
        return cell.right() - lineWidth;
    if (horizontal & Qt::AlignHCenter)
        return cell.left() + (cell.width() - lineWidth) / 2;
    return cell.left();
}

void HtmlCellText::paint(QPainter& painter, const QRectF& cell, Qt::Alignment alignment,
                         const QColor& textColour, const QColor& linkColour) const {
    if (runs_.empty())
        return;
    painter.save();
    // Intersecting narrows any clip already set without widening it, and cuts off text past the
    // cell.
    painter.setClipRect(cell, Qt::IntersectClip);
    const QFont base = painter.font();
    for (const Run& run : runs_) {
        const qreal top = cell.top() + run.line * lineHeight_;
        // Runs are ordered by line, so once one starts below the cell, all the rest do too.
        if (top > cell.bottom())
            break;
        painter.setFont(runFont(base, run));
        // A link's colour comes first, then a font colour, then the plain text colour.
        painter.setPen(!run.link.isEmpty()    ? linkColour
                       : run.colour.isValid() ? run.colour
                                              : textColour);
        painter.drawText(QPointF(lineLeft(run.line, cell, alignment) + run.x, top + ascent_),
                         run.text);
    }
    painter.restore();
}

QString HtmlCellText::linkAt(const QPointF& point, const QRectF& cell,
                             Qt::Alignment alignment) const {
    // Before measure, lineHeight_ is zero; this check also avoids dividing by zero.
    if (!cell.contains(point) || lineHeight_ <= 0)
        return {};
    const int line = static_cast<int>((point.y() - cell.top()) / lineHeight_);
    for (const Run& run : runs_) {
        if (run.line != line || run.link.isEmpty())
            continue;
        const qreal left = lineLeft(run.line, cell, alignment) + run.x;
        // The half-open range lets two touching runs never both claim their shared edge.
        if (point.x() >= left && point.x() < left + run.width)
            return run.link;
    }
    return {};
}

} // namespace tidemark
