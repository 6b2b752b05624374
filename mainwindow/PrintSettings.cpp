/*
 * Saves and loads the print settings as the PRINTSETTINGS section of a chosen INI file. Saving
 * collects every value into an upper-cased key map, keeps the other sections' lines of the
 * existing file and writes the section back at the end; loading reads only that section into the
 * same kind of map and overlays each value that parses and lies in range onto a base. Fonts are
 * stored as name, size and a style bit mask, and a multi-line title as a line count plus numbered
 * lines.
 */
#include "mainwindow/PrintSettings.h"

#include "engine/text/ShortDate.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

#include <fstream>
#include <map>
#include <sstream>

#include <QStringList>
#include <QTime>

namespace tidemark {

namespace {

// Matched without case, so [printsettings] counts as this section.
const QString kSection = QStringLiteral("PRINTSETTINGS");

using Values = std::map<QString, QString>; // keys upper-cased: INI names ignore case

QString trimmedValue(const QString& raw) {
    QString value = raw.trimmed();
    // One pair of matching outer quotes is removed: a value of "abc" in double quotes gives abc,
    // while mismatched quotes or a lone quote stay as they are.
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool isSectionLine(const QString& line, QString* name) {
    // "[ Print ]" gives the name "Print"; name is set only when true is returned.
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

QStringList readLines(const QString& path, bool mustExist) {
    // Read as raw bytes and taken as UTF-8 text; a missing file gives an empty list unless
    // mustExist, which raises EFileError.
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in) {
        if (mustExist)
            throw EFileError("Cannot open file \"" + path.toStdString() + "\".");
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Split on LF with each trailing CR chopped, so LF and CRLF files give the same lines.
    QStringList lines = QString::fromStdString(bytes.str()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Only the one empty piece after a final newline is dropped, so a file ending in a blank line
    // keeps that blank line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

void put(Values& values, const char* key, const QString& value) {
    // Upper-casing the key makes the map order, and so the written order, alphabetical by
    // upper-case name; a repeated key keeps the last value.
    values[QString::fromLatin1(key).toUpper()] = value;
}
void put(Values& values, const char* key, int value) {
    put(values, key, QString::number(value));
}
void put(Values& values, const char* key, bool value) {
    put(values, key, QString::number(value ? 1 : 0));
}
void putFont(Values& values, const char* prefix, const PrintFont& font) {
    const QByteArray name(prefix);
    put(values, (name + "FontName").constData(), font.family);
    put(values, (name + "FontSize").constData(), QString::number(font.pointSize));
    // Style bits: bold 1, italic 2, both 3.
    put(values, (name + "FontStyle").constData(), (font.bold ? 1 : 0) | (font.italic ? 2 : 0));
}

// Readers keep the base value when the key is missing or does not read.
const QString* find(const Values& values, const char* key) {
    const auto found = values.find(QString::fromLatin1(key).toUpper());
    return found == values.end() ? nullptr : &found->second;
}
void get(const Values& values, const char* key, QString& out) {
    if (const QString* value = find(values, key))
        out = *value;
}
void get(const Values& values, const char* key, int& out, int low, int high) {
    if (const QString* value = find(values, key)) {
        bool ok = false;
        const int number = value->toInt(&ok);
        // Bounds are inclusive, so a number outside low..high is treated like one that does not
        // read.
        if (ok && number >= low && number <= high)
            out = number;
    }
}
void get(const Values& values, const char* key, bool& out) {
    // Only 0 and 1 are accepted; "2" or "true" leaves the flag as it was.
    int number = out ? 1 : 0;
    get(values, key, number, 0, 1);
    out = number == 1;
}
template <typename Enum> void getEnum(const Values& values, const char* key, Enum& out, Enum last) {
    // Accepts 0 through the number of last, so with a last of 3 a stored 4 keeps the base.
    int number = static_cast<int>(out);
    get(values, key, number, 0, static_cast<int>(last));
    out = static_cast<Enum>(number);
}
void getFont(const Values& values, const char* prefix, PrintFont& font) {
    const QByteArray name(prefix);
    get(values, (name + "FontName").constData(), font.family);
    if (const QString* size = find(values, (name + "FontSize").constData())) {
        bool ok = false;
        // The size is read as a double from 1 to 200 points, so "10.5" is kept and "0" or "300" is
        // not.
        const double points = size->toDouble(&ok);
        if (ok && points >= 1 && points <= 200)
            font.pointSize = points;
    }
    int style = (font.bold ? 1 : 0) | (font.italic ? 2 : 0);
    get(values, (name + "FontStyle").constData(), style, 0, 3);
    // A stored 3 sets both; 0 clears both.
    font.bold = style & 1;
    font.italic = style & 2;
}

// Turns the class library's time letters into Qt's: n is the minute there, m here.
QString qtTimeFormat(const QString& format) {
    QString converted;
    // Every n or N becomes m, so "hh:nn:ss" turns into "hh:mm:ss"; all other characters pass
    // unchanged.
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
    // With prefix "Page " and separator " of ", page 2 of 5 reads "Page 2 of 5", while a one-page
    // print reads just "Page 1".
    if (pages <= 1)
        return pagePrefix + QString::number(page) + pageSuffix;
    return pagePrefix + QString::number(page) + pageNumberSeparator + QString::number(pages) +
           pageSuffix;
}

QString PrintSettings::dateText() const {
    // An empty dateFormat takes the format from shortDateFormat.
    const std::string format = dateFormat.isEmpty() ? shortDateFormat() : dateFormat.toStdString();
    return QString::fromStdString(formatDate(format, today()));
}

QString PrintSettings::timeText() const {
    return QTime::currentTime().toString(qtTimeFormat(timeFormat));
}

void savePrintSettings(const PrintSettings& s, const QString& path) {
    Values values;
    put(values, "Borders", static_cast<int>(s.borders));
    put(values, "BorderStyle", static_cast<int>(s.borderStyle));
    put(values, "Centered", s.centered);
    put(values, "RepeatFixedRows", s.repeatHeaderRow);
    put(values, "FitToPage", static_cast<int>(s.fitToPage));
    put(values, "JobName", s.jobName);
    put(values, "AutoSize", s.autoSizeColumns);
    putFont(values, "Cell", s.cellFont);
    putFont(values, "Header", s.headerFont);
    putFont(values, "Title", s.titleFont);
    putFont(values, "Footer", s.footerFont);
    put(values, "DatePosition", static_cast<int>(s.datePosition));
    put(values, "DateFormat", s.dateFormat);
    put(values, "TimePosition", static_cast<int>(s.timePosition));
    put(values, "TimeFormat", s.timeFormat);
    put(values, "TitlePosition", static_cast<int>(s.titlePosition));
    // A two-line title of A and B is stored as TitleLines=2, Title1=A and Title2=B; an empty title
    // still gives one empty line.
    const QStringList titleLines = s.title.split(QLatin1Char('\n'));
    put(values, "TitleLines", static_cast<int>(titleLines.size()));
    for (int line = 0; line < titleLines.size(); ++line)
        put(values, QByteArray("Title" + QByteArray::number(line + 1)).constData(),
            titleLines[line]);
    put(values, "PageNrPosition", static_cast<int>(s.pageNumberPosition));
    put(values, "PageNumSep", s.pageNumberSeparator);
    put(values, "PagePrefix", s.pagePrefix);
    put(values, "PageSuffix", s.pageSuffix);
    put(values, "TopSize", s.topMargin);
    put(values, "BottomSize", s.bottomMargin);
    put(values, "LeftSize", s.leftMargin);
    put(values, "RightSize", s.rightMargin);
    put(values, "TitleSpacing", s.titleSpacing);
    put(values, "ColumnSpacing", s.columnSpacing);
    put(values, "RowSpacing", s.rowSpacing);
    put(values, "Orientation", s.orientation == QPageLayout::Landscape ? 1 : 0);

    // Other sections of the file the user picked stay as they were.
    QString text;
    QString section;
    // A missing file starts the text empty; lines before the first section header have an empty
    // section name and are kept.
    for (const QString& line : readLines(path, false)) {
        QString name;
        if (isSectionLine(line, &name))
            section = name;
        // The test follows the section update, so the PRINTSETTINGS header itself is dropped along
        // with every line of each such section.
        if (section.compare(kSection, Qt::CaseInsensitive) != 0)
            text += line + QStringLiteral("\r\n");
    }
    // The fresh section always goes at the end of the file, with CRLF line ends.
    text += QLatin1Char('[') + kSection + QStringLiteral("]\r\n");
    for (const auto& [key, value] : values)
        text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    writeFileAtomically(path.toStdString(), text.toStdString());
}

PrintSettings loadPrintSettings(const QString& path, const PrintSettings& base) {
    Values values;
    QString section;
    // mustExist here, so a file that cannot be opened raises EFileError instead of giving the base
    // back.
    for (const QString& line : readLines(path, true)) {
        QString name;
        if (isSectionLine(line, &name)) {
            section = name;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines outside the section, without "=", or starting with "=" (no key) are skipped.
        if (section.compare(kSection, Qt::CaseInsensitive) != 0 || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toUpper();
        if (!values.count(key)) // the first of a repeated name counts, as in Windows
            values[key] = trimmedValue(line.mid(equals + 1));
    }
    // Each field starts as base's; only the section's keys can change it.
    PrintSettings s = base;
    getEnum(values, "Borders", s.borders, BorderLines::Double);
    getEnum(values, "BorderStyle", s.borderStyle, BorderStyle::Dot);
    get(values, "Centered", s.centered);
    get(values, "RepeatFixedRows", s.repeatHeaderRow);
    getEnum(values, "FitToPage", s.fitToPage, FitToPage::Always);
    get(values, "JobName", s.jobName);
    get(values, "AutoSize", s.autoSizeColumns);
    getFont(values, "Cell", s.cellFont);
    getFont(values, "Header", s.headerFont);
    getFont(values, "Title", s.titleFont);
    getFont(values, "Footer", s.footerFont);
    getEnum(values, "DatePosition", s.datePosition, PrintPosition::BottomRight);
    get(values, "DateFormat", s.dateFormat);
    getEnum(values, "TimePosition", s.timePosition, PrintPosition::BottomRight);
    get(values, "TimeFormat", s.timeFormat);
    getEnum(values, "TitlePosition", s.titlePosition, PrintPosition::BottomRight);
    // -1 marks a missing or unreadable count: only a TitleLines of 0 to 100 replaces the title,
    // and each missing TitleN key adds an empty line.
    int titleLines = -1;
    get(values, "TitleLines", titleLines, 0, 100);
    if (titleLines >= 0) {
        QStringList lines;
        for (int line = 1; line <= titleLines; ++line) {
            QString text;
            get(values, QByteArray("Title" + QByteArray::number(line)).constData(), text);
            lines << text;
        }
        s.title = lines.join(QLatin1Char('\n'));
    }
    getEnum(values, "PageNrPosition", s.pageNumberPosition, PrintPosition::BottomRight);
    get(values, "PageNumSep", s.pageNumberSeparator);
    get(values, "PagePrefix", s.pagePrefix);
    get(values, "PageSuffix", s.pageSuffix);
    constexpr int kMaxLength = 5000; // half a metre: no page is larger
    get(values, "TopSize", s.topMargin, 0, kMaxLength);
    get(values, "BottomSize", s.bottomMargin, 0, kMaxLength);
    get(values, "LeftSize", s.leftMargin, 0, kMaxLength);
    get(values, "RightSize", s.rightMargin, 0, kMaxLength);
    get(values, "TitleSpacing", s.titleSpacing, 0, kMaxLength);
    get(values, "ColumnSpacing", s.columnSpacing, 0, kMaxLength);
    get(values, "RowSpacing", s.rowSpacing, 0, kMaxLength);
    int landscape = s.orientation == QPageLayout::Landscape ? 1 : 0;
    get(values, "Orientation", landscape, 0, 1);
    // Only a stored 1 means landscape and 0 portrait; anything else keeps base's orientation.
    s.orientation = landscape == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    return s;
}

} // namespace tidemark
