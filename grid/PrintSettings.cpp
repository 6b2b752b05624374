/*
 * Stores PrintSettings in one INI section and reads them back, and formats the page number, date
 * and time a print shows. Saving and loading walk the same key list in forEachSetting: Writer
 * turns each value into text, and Reader parses it back and accepts it only within a range. A key
 * added to that list is therefore saved and loaded alike. Each font takes three keys, and the
 * title takes one key per line plus a line count. Loading starts from a given base and overwrites
 * only the values the file holds in range.
 */
#include "grid/PrintSettings.h"

#include "engine/text/ShortDate.h"
#include "platform/files/ReadableFile.h"
#include "platform/settings/IniFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include <QStringList>
#include <QTime>

namespace tidemark {

namespace {

constexpr std::string_view kSection = "PRINTSETTINGS";

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Goes through the UTF-8 bytes of the path, so names outside Latin-1 reach the file system intact.
std::filesystem::path fileOf(const QString& path) {
    return std::filesystem::path(utf8(path));
}

// The largest value of each kind of choice, for reading back what a file holds.
constexpr int lastOf(BorderLines) {
    return static_cast<int>(BorderLines::Double);
}
constexpr int lastOf(BorderStyle) {
    return static_cast<int>(BorderStyle::Dot);
}
constexpr int lastOf(FitToPage) {
    return static_cast<int>(FitToPage::Always);
}
constexpr int lastOf(PrintPosition) {
    return static_cast<int>(PrintPosition::BottomRight);
}
constexpr int lastOf(QPageLayout::Orientation) {
    return static_cast<int>(QPageLayout::Landscape);
}
// Lengths in tenths of a millimetre: half a metre is more than any page.
constexpr int kMaxLength = 5000;

// Every setting but the title with its key in the file: the one list writing and reading share.
template <typename Settings, typename Visit> void forEachSetting(Settings& s, Visit&& visit) {
    visit("Borders", s.borders);
    visit("BorderStyle", s.borderStyle);
    visit("Centered", s.centered);
    visit("RepeatFixedRows", s.repeatHeaderRow);
    visit("FitToPage", s.fitToPage);
    visit("JobName", s.jobName);
    visit("AutoSize", s.autoSizeColumns);
    visit("Cell", s.cellFont);
    visit("Header", s.headerFont);
    visit("Title", s.titleFont);
    visit("Footer", s.footerFont);
    visit("DatePosition", s.datePosition);
    visit("DateFormat", s.dateFormat);
    visit("TimePosition", s.timePosition);
    visit("TimeFormat", s.timeFormat);
    visit("TitlePosition", s.titlePosition);
    visit("PageNrPosition", s.pageNumberPosition);
    visit("PageNumSep", s.pageNumberSeparator);
    visit("PagePrefix", s.pagePrefix);
    visit("PageSuffix", s.pageSuffix);
    visit("TopSize", s.topMargin);
    visit("BottomSize", s.bottomMargin);
    visit("LeftSize", s.leftMargin);
    visit("RightSize", s.rightMargin);
    visit("TitleSpacing", s.titleSpacing);
    visit("ColumnSpacing", s.columnSpacing);
    visit("RowSpacing", s.rowSpacing);
    visit("Orientation", s.orientation);
}

// Keys are stored upper-case with the suffix appended, e.g. ("Title", "FontName") gives
// TITLEFONTNAME. That cannot clash with the title's line keys TITLE1, TITLE2 and so on.
QString keyOf(const char* key, const char* suffix = "") {
    return (QString::fromLatin1(key) + QString::fromLatin1(suffix)).toUpper();
}

// Packs bold into bit 0 and italic into bit 1, so bold italic is stored as 3 and plain as 0.
int fontStyleOf(const PrintFont& font) {
    return (font.bold ? 1 : 0) | (font.italic ? 2 : 0);
}

struct Writer {
    IniFile& file;

    void operator()(const char* key, const QString& value) {
        file.writeString(kSection, utf8(keyOf(key)), utf8(value));
    }
    // Booleans are stored as 0 or 1, and enumerations as their underlying integer.
    void operator()(const char* key, bool value) { (*this)(key, QString::number(value ? 1 : 0)); }
    void operator()(const char* key, int value) { (*this)(key, QString::number(value)); }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void operator()(const char* key, Enum value) { (*this)(key, static_cast<int>(value)); }
    void operator()(const char* key, const PrintFont& font) {
        file.writeString(kSection, utf8(keyOf(key, "FontName")), utf8(font.family));
        file.writeString(kSection, utf8(keyOf(key, "FontSize")),
                         utf8(QString::number(font.pointSize)));
        file.writeString(kSection, utf8(keyOf(key, "FontStyle")),
                         utf8(QString::number(fontStyleOf(font))));
    }
};

// Keeps the value it has when the key is missing or does not read.
struct Reader {
    const IniFile& file;

    QString text(const QString& key, const QString& otherwise) const {
        return QString::fromStdString(file.readString(kSection, utf8(key), utf8(otherwise)));
    }
    // readInteger is given the current value as its default, and a result outside [low, high] is
    // dropped. A missing key or a stored 9 for a 0–1 setting therefore leaves `out` unchanged.
    void number(const QString& key, int& out, int low, int high) const {
        const int read = file.readInteger(kSection, utf8(key), out);
        if (read >= low && read <= high)
            out = read;
    }
    void operator()(const char* key, QString& out) const { out = text(keyOf(key), out); }
    void operator()(const char* key, bool& out) const {
        // The stored value must be exactly 0 or 1; anything else keeps the present setting.
        int read = out ? 1 : 0;
        number(keyOf(key), read, 0, 1);
        out = read == 1;
    }
    // Every plain integer setting is a margin or a spacing, so all share the 0 to kMaxLength
    // range.
    void operator()(const char* key, int& out) const { number(keyOf(key), out, 0, kMaxLength); }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void operator()(const char* key, Enum& out) const {
        int read = static_cast<int>(out);
        // The lastOf overload is chosen by the enumeration's type, so each choice is bounded by
        // its own last member.
        number(keyOf(key), read, 0, lastOf(out));
        out = static_cast<Enum>(read);
    }
    void operator()(const char* key, PrintFont& font) const {
        font.family = text(keyOf(key, "FontName"), font.family);
        bool ok = false;
        // The size is read as text, so fractional sizes such as 10.5 survive. A size outside 1 to
        // 200 points, or text that is not a number, keeps the old size.
        const double points = text(keyOf(key, "FontSize"), QString()).toDouble(&ok);
        if (ok && points >= 1 && points <= 200)
            font.pointSize = points;
        int style = fontStyleOf(font);
        number(keyOf(key, "FontStyle"), style, 0, 3);
        font.bold = style & 1;
        font.italic = style & 2;
    }
};

// Turns the class library's time letters into Qt's: n is the minute there, m here.
QString qtTimeFormat(const QString& format) {
    // Only n and N change: the default "hh:nn" becomes "hh:mm", and every other letter passes
    // through unchanged.
    QString converted;
    for (const QChar c : format)
        converted += c == QLatin1Char('n') || c == QLatin1Char('N') ? QLatin1Char('m') : c;
    return converted;
}

} // namespace

QFont PrintFont::font() const {
    QFont printed(family);
    printed.setPointSizeF(pointSize);
    printed.setBold(bold);
    printed.setItalic(italic);
    return printed;
}

QString PrintSettings::pageNumberText(int page, int pages) const {
    // With pages <= 1 the count and separator are left out. Page 2 of 5 with separator "/" and no
    // prefix or suffix gives "2/5"; a one-page print gives "1".
    if (pages <= 1)
        return pagePrefix + QString::number(page) + pageSuffix;
    return pagePrefix + QString::number(page) + pageNumberSeparator + QString::number(pages) +
           pageSuffix;
}

QString PrintSettings::dateText() const {
    // An empty format falls back to the user's short date format.
    const std::string format = dateFormat.isEmpty() ? shortDateFormat() : dateFormat.toStdString();
    return QString::fromStdString(formatDate(format, today()));
}

QString PrintSettings::timeText() const {
    return QTime::currentTime().toString(qtTimeFormat(timeFormat));
}

void savePrintSettings(const PrintSettings& s, const QString& path) {
    // The file as it is, so that its other sections survive a save.
    IniFile file(fileOf(path));
    // The section is written whole: keys of an older, longer title do not linger.
    file.eraseSection(kSection);
    forEachSetting(s, Writer{file});
    // "A\nB" is written as TITLELINES=2, TITLE1=A, TITLE2=B. An empty title is still one empty
    // line.
    const QStringList titleLines = s.title.split(QLatin1Char('\n'));
    file.writeInteger(kSection, utf8(keyOf("TitleLines")), static_cast<int>(titleLines.size()));
    for (int line = 0; line < titleLines.size(); ++line)
        file.writeString(kSection, utf8(keyOf("Title") + QString::number(line + 1)),
                         utf8(titleLines[line]));
    // Nothing reaches the disk until this call, so a failure before it leaves the file as it was.
    file.updateFile();
}

PrintSettings loadPrintSettings(const QString& path, const PrintSettings& base) {
    const IniFile file(fileOf(path), readWholeFile(fileOf(path), IniFile::maxFileSize));
    PrintSettings s = base;
    const Reader reader{file};
    forEachSetting(s, reader);
    // -1 lies outside the accepted range 0–100, so a file without TITLELINES keeps the base title.
    // A stored 0 gives an empty title, and a missing line reads as empty.
    int titleLines = -1;
    reader.number(keyOf("TitleLines"), titleLines, 0, 100);
    if (titleLines >= 0) {
        QStringList lines;
        for (int line = 1; line <= titleLines; ++line)
            lines << reader.text(keyOf("Title") + QString::number(line), QString());
        s.title = lines.join(QLatin1Char('\n'));
    }
    return s;
}

} // namespace tidemark
