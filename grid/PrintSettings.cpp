#include "grid/PrintSettings.h"

#include "engine/text/ShortDate.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

#include <fstream>
#include <map>
#include <sstream>
#include <type_traits>

#include <QStringList>
#include <QTime>

namespace tidemark {

namespace {

const QString kSection = QStringLiteral("PRINTSETTINGS");

using Values = std::map<QString, QString>; // keys upper-cased: INI names ignore case

QString trimmedValue(const QString& raw) {
    QString value = raw.trimmed();
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool isSectionLine(const QString& line, QString* name) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

QStringList readLines(const QString& path, bool mustExist) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in) {
        if (mustExist)
            throw EFileError("Cannot open file \"" + path.toStdString() + "\".");
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    QStringList lines = QString::fromStdString(bytes.str()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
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

QString keyOf(const char* key, const char* suffix = "") {
    return (QString::fromLatin1(key) + QString::fromLatin1(suffix)).toUpper();
}

int fontStyleOf(const PrintFont& font) {
    return (font.bold ? 1 : 0) | (font.italic ? 2 : 0);
}

struct Writer {
    Values& values;

    void operator()(const char* key, const QString& value) { values[keyOf(key)] = value; }
    void operator()(const char* key, bool value) { (*this)(key, QString::number(value ? 1 : 0)); }
    void operator()(const char* key, int value) { (*this)(key, QString::number(value)); }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void operator()(const char* key, Enum value) { (*this)(key, static_cast<int>(value)); }
    void operator()(const char* key, const PrintFont& font) {
        values[keyOf(key, "FontName")] = font.family;
        values[keyOf(key, "FontSize")] = QString::number(font.pointSize);
        values[keyOf(key, "FontStyle")] = QString::number(fontStyleOf(font));
    }
};

// Keeps the value it has when the key is missing or does not read.
struct Reader {
    const Values& values;

    const QString* find(const QString& key) const {
        const auto found = values.find(key);
        return found == values.end() ? nullptr : &found->second;
    }
    void number(const QString& key, int& out, int low, int high) const {
        if (const QString* value = find(key)) {
            bool ok = false;
            const int read = value->toInt(&ok);
            if (ok && read >= low && read <= high)
                out = read;
        }
    }
    void operator()(const char* key, QString& out) const {
        if (const QString* value = find(keyOf(key)))
            out = *value;
    }
    void operator()(const char* key, bool& out) const {
        int read = out ? 1 : 0;
        number(keyOf(key), read, 0, 1);
        out = read == 1;
    }
    void operator()(const char* key, int& out) const { number(keyOf(key), out, 0, kMaxLength); }
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void operator()(const char* key, Enum& out) const {
        int read = static_cast<int>(out);
        number(keyOf(key), read, 0, lastOf(out));
        out = static_cast<Enum>(read);
    }
    void operator()(const char* key, PrintFont& font) const {
        if (const QString* family = find(keyOf(key, "FontName")))
            font.family = *family;
        if (const QString* size = find(keyOf(key, "FontSize"))) {
            bool ok = false;
            const double points = size->toDouble(&ok);
            if (ok && points >= 1 && points <= 200)
                font.pointSize = points;
        }
        int style = fontStyleOf(font);
        number(keyOf(key, "FontStyle"), style, 0, 3);
        font.bold = style & 1;
        font.italic = style & 2;
    }
};

// Turns the class library's time letters into Qt's: n is the minute there, m here.
QString qtTimeFormat(const QString& format) {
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
    if (pages <= 1)
        return pagePrefix + QString::number(page) + pageSuffix;
    return pagePrefix + QString::number(page) + pageNumberSeparator + QString::number(pages) +
           pageSuffix;
}

QString PrintSettings::dateText() const {
    const std::string format = dateFormat.isEmpty() ? shortDateFormat() : dateFormat.toStdString();
    return QString::fromStdString(formatDate(format, today()));
}

QString PrintSettings::timeText() const {
    return QTime::currentTime().toString(qtTimeFormat(timeFormat));
}

void savePrintSettings(const PrintSettings& s, const QString& path) {
    Values values;
    forEachSetting(s, Writer{values});
    const QStringList titleLines = s.title.split(QLatin1Char('\n'));
    values[keyOf("TitleLines")] = QString::number(titleLines.size());
    for (int line = 0; line < titleLines.size(); ++line)
        values[keyOf("Title") + QString::number(line + 1)] = titleLines[line];

    // Other sections of the file the user picked stay as they were.
    QString text;
    QString section;
    for (const QString& line : readLines(path, false)) {
        QString name;
        if (isSectionLine(line, &name))
            section = name;
        if (section.compare(kSection, Qt::CaseInsensitive) != 0)
            text += line + QStringLiteral("\r\n");
    }
    text += QLatin1Char('[') + kSection + QStringLiteral("]\r\n");
    for (const auto& [key, value] : values)
        text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    writeFileAtomically(path.toStdString(), text.toStdString());
}

PrintSettings loadPrintSettings(const QString& path, const PrintSettings& base) {
    Values values;
    QString section;
    for (const QString& line : readLines(path, true)) {
        QString name;
        if (isSectionLine(line, &name)) {
            section = name;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (section.compare(kSection, Qt::CaseInsensitive) != 0 || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toUpper();
        if (!values.count(key)) // the first of a repeated name counts, as in Windows
            values[key] = trimmedValue(line.mid(equals + 1));
    }
    PrintSettings s = base;
    const Reader reader{values};
    forEachSetting(s, reader);
    int titleLines = -1;
    reader.number(keyOf("TitleLines"), titleLines, 0, 100);
    if (titleLines >= 0) {
        QStringList lines;
        for (int line = 1; line <= titleLines; ++line) {
            const QString* text = reader.find(keyOf("Title") + QString::number(line));
            lines << (text != nullptr ? *text : QString());
        }
        s.title = lines.join(QLatin1Char('\n'));
    }
    return s;
}

} // namespace tidemark
