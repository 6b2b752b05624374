/*
 * Tests GridPrinter's output by printing result grids to PDF files on an A4 page that
 * GridPrinter::preparePage has set up. The files are then read back with the pdfinfo, pdftotext
 * and pdftoppm tools. Page text is cut into trimmed, non-empty lines, so the tests can check the
 * title and date line, the header row, the ranks of the rows on each page and the page number at
 * the foot. The PDFs and the PNG pictures go to a printouts folder beside the test program and
 * stay there after the run.
 */
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsModel.h"
#include "engine/text/ShortDate.h"
#include "grid/PrintSettings.h"
#include "grid/printing/GridPrinter.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tidemark;

namespace {

const std::vector<int> kDesignWidths{43, 44, 44, 39, 80, 244};

// The page number rises every ten ranks (ranks 1-10 are page 1, 11-20 are page 2), and the engine
// alternates between two names, so the rows are not all alike.
void fill(ResultsModel& results, int rows) {
    for (int rank = 1; rank <= rows; ++rank) {
        // The first rank is written into the row a fresh model already has. Called again on a
        // filled model, fill rewrites the existing rows and adds one row per new rank from 2 on.
        if (rank > 1)
            results.addRow();
        const ResultsModel::Row cells =
            MakeResultRow(ResultRowValues{rank, (rank - 1) / 10 + 1, "abc.test", "blue whale",
                                          "http://find.test/?q=blue",
                                          rank % 2 ? "Finder" : "B-Search", "http://find.test/"},
                          "12/1/2026");
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            results.setCell(column, rank, cells[static_cast<std::size_t>(column)]);
    }
}

// On failure or after 20 seconds, this returns a marked text holding the tool's error output
// instead of its output, so a failed comparison shows why.
QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The -layout option keeps each row's cells on one line so they can be split on whitespace; -f and
// -l limit the text to one page, and "-" writes it to standard output.
QString pageText(const QString& pdf, int page) {
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

int pdfPages(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Returns -1 when no page count is found, for example when the tool failed and runTool
    // returned its error text.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList nonEmptyLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QChar(0x0c)))
            lines << line.trimmed();
    return lines;
}

QString buildFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/printouts");
    // mkpath also succeeds when the folder already exists, so every test can call this.
    QDir().mkpath(folder);
    return folder;
}

// A PDF printer with the page the program prints on.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path, const PrintSettings& settings) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    // The print settings are applied after A4 is set, to the same page that GridPrinter prints on.
    GridPrinter::preparePage(*printer, settings);
    return printer;
}

} // namespace

class TestGridPrinter final : public QObject {
    Q_OBJECT

private slots:
    void multiPagePrintNumbersEveryPageAndRepeatsTheHeader() {
        PrintSettings settings;
        settings.dateFormat = QStringLiteral("dd/MM/yyyy");
        const QString date = QString::fromStdString(formatDate("dd/MM/yyyy", today()));
        // Find a row count that takes exactly three pages.
        ResultsModel results;
        fill(results, 1);
        const QString pdf = buildFolder() + QStringLiteral("/grid-3-pages.pdf");
        int rows = 1;
        // Tries 1, 21, 41 and so on up to 381 rows, stopping at the first count that takes three
        // pages. If none does, rows ends at 401 and the check below fails.
        for (; rows < 400; rows += 20) {
            ResultsModel probe;
            fill(probe, rows);
            auto printer = pdfPrinter(pdf, settings);
            if (GridPrinter(probe, kDesignWidths, settings).pageCount(*printer) == 3)
                break;
        }
        // results already holds one row from the first fill, so this call adds rows minus one rows
        // and leaves exactly rows rows.
        fill(results, rows);
        auto printer = pdfPrinter(pdf, settings);
        const GridPrinter gridPrinter(results, kDesignWidths, settings);
        QCOMPARE(gridPrinter.pageCount(*printer), 3);
        QVERIFY(gridPrinter.print(*printer));
        // The printer is released before the PDF is read back.
        printer.reset();

        QCOMPARE(pdfPages(pdf), 3);
        int lastRankSeen = 0;
        for (int page = 1; page <= 3; ++page) {
            const QStringList lines = nonEmptyLines(pageText(pdf, page));
            // A page needs at least the title line, the header, one row and the page number.
            QVERIFY2(lines.size() > 3, qPrintable(lines.join(QLatin1Char('|'))));
            // Title top left and date top right on one line.
            QVERIFY2(lines.first().startsWith(QStringLiteral("Tidemark")),
                     qPrintable(lines.first()));
            QVERIFY2(lines.first().endsWith(date), qPrintable(lines.first()));
            // The header row right below it.
            QCOMPARE(lines[1].simplified(),
                     QStringLiteral("Date Rank Page URL Search Term Search Engine"));
            // With more than one page, the footer reads "page/total", for example "2/3".
            QCOMPARE(lines.last(), QStringLiteral("%1/3").arg(page));
            // Rows follow on without a gap or a repeat.
            const QStringList firstRow = lines[2].split(QRegularExpression(QStringLiteral("\\s+")));
            QCOMPARE(firstRow.value(0), QStringLiteral("12/1/2026"));
            // Each page must start one rank after the last rank of the page before, so a row lost
            // or repeated at a page break fails here.
            QCOMPARE(firstRow.value(1).toInt(), lastRankSeen + 1);
            QVERIFY2(lines[2].contains(QStringLiteral("abc.test")) &&
                         lines[2].contains(QStringLiteral("blue whale")),
                     qPrintable(lines[2]));
            const QStringList lastRow =
                lines[lines.size() - 2].split(QRegularExpression(QStringLiteral("\\s+")));
            lastRankSeen = lastRow.value(1).toInt();
        }
        // The last rank printed must be the last row, so no row is left off the end.
        QCOMPARE(lastRankSeen, rows);
        // Pictures of the pages for a person to look at.
        QCOMPARE(runTool(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
                          buildFolder() + QStringLiteral("/grid-3-pages")}),
                 QString());
    }

    // A URL copied out of a printed page must be the URL: "fi", "fl" and "ff" stay two letters.
    void printedCellsKeepEveryCharacterOfAUrl() {
        // The URL and the other cells contain "fi", "fl" and "ff". The check runs on extracted
        // text, so printing any of these as one ligature glyph would break the match.
        const std::string url = "http://office.test/find/flag?ff=1";
        ResultsModel results;
        const ResultsModel::Row cells = MakeResultRow(
            ResultRowValues{1, 1, url, "fifty flat", "http://official.test/", "Affinity", url},
            "12/1/2026");
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            results.setCell(column, 1, cells[static_cast<std::size_t>(column)]);
        // A print font whose standard ligatures join "fi", "fl" and "ff".
        PrintSettings settings;
        settings.cellFont.family = QStringLiteral("DejaVu Sans");
        const QString pdf = buildFolder() + QStringLiteral("/grid-ligatures.pdf");
        auto printer = pdfPrinter(pdf, settings);
        QVERIFY(GridPrinter(results, kDesignWidths, settings).print(*printer));
        printer.reset();
        const QString text = pageText(pdf, 1);
        for (const QString& expected : {QString::fromStdString(url), QStringLiteral("fifty flat"),
                                        QStringLiteral("Affinity")})
            QVERIFY2(text.contains(expected), qPrintable(text));
    }

    void onePagePrintShowsThePageNumberAlone() {
        PrintSettings settings;
        ResultsModel results;
        fill(results, 3);
        const QString pdf = buildFolder() + QStringLiteral("/grid-1-page.pdf");
        auto printer = pdfPrinter(pdf, settings);
        QVERIFY(GridPrinter(results, kDesignWidths, settings).print(*printer));
        printer.reset();
        QCOMPARE(pdfPages(pdf), 1);
        const QStringList lines = nonEmptyLines(pageText(pdf, 1));
        // A print of one page shows "1" alone, with no "/1".
        QCOMPARE(lines.last(), QStringLiteral("1"));
        // Title line, header, the three rows and the page number.
        QCOMPARE(lines.size(), 1 + 1 + 3 + 1);
        // Only the pictures are wanted here, so the tool's result is not checked.
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
                 buildFolder() + QStringLiteral("/grid-1-page")});
    }
};

QTEST_MAIN(TestGridPrinter)
#include "tst_GridPrinter.moc"
