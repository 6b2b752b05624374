/*
 * Checks that localeShortDateFormat turns a Qt locale's short date format into one the engine's
 * date code handles. formatDate under that format must write what Qt writes, StrToDateTime must
 * read it back to the same day, and the results model must classify and sort such cells as dates.
 * A DateFormatScope makes the converted format current while each locale's results are built and
 * sorted. The last test drives shortDateFormatFromQt directly: formats with names, quoted words,
 * odd marks or no separator become purely numeric.
 */
#include "engine/results/ResultsSort.h"
#include "engine/text/DateConversion.h"
#include "engine/text/ShortDate.h"
#include "machine/LocaleShortDate.h"
#include "platform/Exceptions.h"
#include "tests/engine/results/ResultsFixtures.h"
#include "tests/support/DateFormatScope.h"
#include "tests/support/QtLocales.h"

#include <vector>

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace tidemark;

// Each slot walks many locales or formats itself and puts the locale name and the converted format
// in every failure message.
class TestLocaleShortDate final : public QObject {
    Q_OBJECT
private slots:
    // The Date cells written under the converted format read as the locale itself writes the date.
    void datesReadAsTheLocaleWritesThem_data() {
        QTest::addColumn<QString>("locale");
        // These seven locales cover day-first, month-first and year-first orders with several
        // different separators.
        for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "nl_NL", "sv_SE", "ja_JP"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void datesReadAsTheLocaleWritesThem() {
        QFETCH(QString, locale);
        const QLocale qtLocale(locale);
        const std::string format = localeShortDateFormat(qtLocale);
        // The three dates mix one- and two-digit days and months (9 Dec, 28 Feb, 1 Oct), so
        // leading zeros and their absence both get compared with Qt's own text.
        for (const QDate date : {QDate(2026, 12, 9), QDate(2001, 2, 28), QDate(1999, 10, 1)}) {
            const std::string ours = formatDate(format, {date.year(), date.month(), date.day()});
            QCOMPARE(QString::fromStdString(ours), qtLocale.toString(date, QLocale::ShortFormat));
        }
    }

    // Dates written in every locale's format read back to the same day (as the export reads them)
    // and sort as dates, in the locale's own order of day, month and year.
    void everyLocalesDatesReadBackAndSort() {
        const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                      QLocale::AnyTerritory);
        // More than a hundred locales shows that Qt returned its full list rather than a handful.
        QVERIFY(locales.size() > 100);
        const CivilDate now = tidemark::today();
        // Oldest first; day and month apart from each other, two-digit years within both windows.
        const std::vector<CivilDate> dates = {
            {2001, 2, 3}, {2009, 12, 1}, {2013, 1, 12}, now, {2049, 10, 31}};
        for (const QLocale& locale : locales) {
            const std::string format = localeShortDateFormat(locale);
            const QByteArray where =
                (locale.name() + " " + QString::fromStdString(format)).toUtf8();
            std::vector<ResultsModel::Row> rows;
            // Rows are added newest first, so the sort has to reverse them fully to pass.
            for (auto date = dates.rbegin(); date != dates.rend(); ++date) {
                const std::string cell = formatDate(format, *date);
                CivilDate read;
                try {
                    // An unreadable cell throws EConvertError. The catch turns it into a failure
                    // naming the locale, the format and the converter's message.
                    read = StrToDateTime(cell, format).date;
                } catch (const EConvertError& error) {
                    QFAIL((where + ": " + QByteArray::fromStdString(error.message())).constData());
                }
                QVERIFY2(read.year == date->year && read.month == date->month &&
                             read.day == date->day,
                         (where + ": " + QByteArray::fromStdString(cell)).constData());
                // Only column 0 varies; the other five cells are fixed filler.
                rows.push_back({cell, "1", "1", "u", "t", "e"});
            }
            const testing::DateFormatScope scope(format);
            ResultsModel results = testing::resultsWith(rows);
            // Data rows start at 1. Afterwards, row i + 1 must hold dates[i], so the oldest date
            // comes first.
            SortResults(results, {SortKey{0, true}});
            for (std::size_t i = 0; i < dates.size(); ++i)
                QVERIFY2(results.cell(0, static_cast<int>(i) + 1) == formatDate(format, dates[i]),
                         where.constData());
        }
    }

    // Dates of one year whose text order is not their date order in any arrangement of day, month
    // and year, padded or not ("2025/10/9" before "2025/2/1" as text), written as the grid writes
    // them under every locale's format: the column compares as dates and sorts into date order.
    void everyLocalesDatesSortInDateOrder() {
        const std::vector<CivilDate> inDateOrder = {
            {2025, 2, 1}, {2025, 2, 10}, {2025, 10, 9}, {2025, 11, 2}, {2026, 1, 12}};
        // Rows are entered as 9 Oct, 12 Jan 2026, 10 Feb, 2 Nov, 1 Feb, an order that matches
        // neither the text order nor the date order.
        const std::vector<std::size_t> shuffled = {2, 4, 1, 3, 0};
        for (const QLocale& locale : test::everyQtLocale()) {
            const std::string format = localeShortDateFormat(locale);
            const QByteArray where =
                (locale.name() + " " + QString::fromStdString(format)).toUtf8();
            std::vector<ResultsModel::Row> rows;
            for (const std::size_t index : shuffled)
                rows.push_back({formatDate(format, inDateOrder[index]), "1", "1", "u", "t", "e"});
            const testing::DateFormatScope scope(format);
            ResultsModel results = testing::resultsWith(rows);
            // The column must first be classed as dates. A text comparison would put "2025/10/9"
            // before "2025/2/1" and fail the order check that follows.
            QVERIFY2(comparisonOf(results, 0) == CellComparison::Date, where.constData());
            SortResults(results, {SortKey{0, true}});
            for (std::size_t i = 0; i < inDateOrder.size(); ++i)
                QVERIFY2(results.cell(0, static_cast<int>(i) + 1) ==
                             formatDate(format, inDateOrder[i]),
                         (where + " row " + QByteArray::number(qsizetype(i + 1))).constData());
        }
    }

    // Each row pairs a Qt format with the numeric format expected from it. For example, "MMMM d,
    // yyyy" keeps month-day-year order as "M/d/yyyy", and "yyyyMMdd" gains slashes as
    // "yyyy/MM/dd".
    void unreadableFormatsBecomeNumeric_data() {
        QTest::addColumn<QString>("qtFormat");
        QTest::addColumn<QString>("expected");
        QTest::newRow("month name, blank separator (the C locale)") << "d MMM yyyy"
                                                                    << "d/M/yyyy";
        QTest::newRow("day name in front") << "dddd, d.M.yy"
                                           << "d.M.yy";
        QTest::newRow("month name first") << "MMMM d, yyyy"
                                          << "M/d/yyyy";
        QTest::newRow("one-letter year") << "d/M/y"
                                         << "d/M/yyyy";
        QTest::newRow("quoted words") << "d 'de' MM 'de' yyyy"
                                      << "d/MM/yyyy";
        QTest::newRow("separator after the year") << "yy. M. d."
                                                  << "yy.M.d";
        QTest::newRow("two separators") << "dd/MM yyyy"
                                        << "dd/MM/yyyy";
        QTest::newRow("marks that are no separator")
            << QStringLiteral("d\u200f/M\u200f/yyyy") << "d/M/yyyy";
        QTest::newRow("no separator") << "yyyyMMdd"
                                      << "yyyy/MM/dd";
        QTest::newRow("blanks after the separator read") << "d. M. yyyy"
                                                         << "d. M. yyyy";
    }
    void unreadableFormatsBecomeNumeric() {
        QFETCH(QString, qtFormat);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(shortDateFormatFromQt(qtFormat.toStdString())), expected);
    }
};

// Runs without a GUI; only locale and date code is exercised.
QTEST_GUILESS_MAIN(TestLocaleShortDate)
#include "tst_LocaleShortDate.moc"
