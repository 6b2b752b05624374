#pragma once

#include <QFont>
#include <QPageLayout>
#include <QString>

namespace tidemark {

// Where a title, date, time or page number goes on the page.
enum class PrintPosition {
    None,
    TopLeft,
    TopCenter,
    TopRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
enum class BorderLines { None, Single, Double };
enum class BorderStyle { Solid, Dash, Dot };
// How the table meets the page width: kept, only made smaller, only made larger, or both.
enum class FitToPage { Never, Shrink, Grow, Always };

struct PrintFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 12;
    bool bold = false;
    bool italic = false;

    QFont font() const;
    bool operator==(const PrintFont&) const = default;
};

// How the results grid prints. The defaults are the program's: "Tidemark" top left, the short
// date top right, page numbers bottom centre, single solid borders, the table centred and shrunk
// to the page width with the header row on every page, portrait, Arial 12 pt cells and header
// (bold), 8 pt footer. Lengths are tenths of a millimetre.
struct PrintSettings {
    // Borders
    BorderLines borders = BorderLines::Single;
    BorderStyle borderStyle = BorderStyle::Solid;
    // General
    bool centered = true;
    bool repeatHeaderRow = true;
    FitToPage fitToPage = FitToPage::Shrink;
    QString jobName = QStringLiteral("Tidemark");
    // Columns as wide as their widest text in the print fonts; off, as wide as in the grid.
    bool autoSizeColumns = true;
    // Fonts
    PrintFont cellFont;
    PrintFont headerFont{QStringLiteral("Arial"), 12, true, false};
    PrintFont titleFont;
    PrintFont footerFont{QStringLiteral("Arial"), 8, false, false};
    // Date and time; formats in the class library's letters (d, dd, M, MM, yy, yyyy; h, hh, n,
    // nn, s, ss). An empty date format prints the user's short date format.
    PrintPosition datePosition = PrintPosition::TopRight;
    QString dateFormat;
    PrintPosition timePosition = PrintPosition::None;
    QString timeFormat = QStringLiteral("hh:nn");
    // Title: one line per line of the text.
    PrintPosition titlePosition = PrintPosition::TopLeft;
    QString title = QStringLiteral("Tidemark");
    // Pages: "n" alone on a one-page print, else prefix, n, separator, count, suffix.
    PrintPosition pageNumberPosition = PrintPosition::BottomCenter;
    QString pageNumberSeparator = QStringLiteral("/");
    QString pagePrefix;
    QString pageSuffix;
    // Margins
    int topMargin = 51;
    int bottomMargin = 25;
    int leftMargin = 127;
    int rightMargin = 127;
    // Spacing
    int titleSpacing = 0;
    int columnSpacing = 0;
    int rowSpacing = 0;
    // Orientation
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    bool operator==(const PrintSettings&) const = default;

    // The page number as printed on page `page` (1-based) of `pages`.
    QString pageNumberText(int page, int pages) const;
    // Today's date and the time of day as printed.
    QString dateText() const;
    QString timeText() const;
};

// Writes every setting to section "PRINTSETTINGS" of the INI file at `path`, keeping its other
// sections and replacing the file as a whole; raises a tidemark::Exception naming the file when
// it cannot be read or written. Every value reads back as written, blanks and quotes included.
void savePrintSettings(const PrintSettings& settings, const QString& path);
// The settings of section "PRINTSETTINGS" of the INI file at `path`; a value that is missing or
// unreadable keeps the one in `base`. Raises tidemark::EFileError naming the file when it cannot
// be read (missing, not a regular file, larger than a settings file can be).
PrintSettings loadPrintSettings(const QString& path, const PrintSettings& base);

} // namespace tidemark
