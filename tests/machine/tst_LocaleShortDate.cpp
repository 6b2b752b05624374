#include "engine/text/ShortDate.h"
#include "machine/LocaleShortDate.h"

#include <QDate>
#include <QLocale>
#include <QTest>

using namespace tidemark;

class TestLocaleShortDate final : public QObject {
    Q_OBJECT
private slots:
    // The Date cells written under the converted format read as the locale itself writes the date.
    void datesReadAsTheLocaleWritesThem_data() {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "nl_NL", "sv_SE", "ja_JP"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void datesReadAsTheLocaleWritesThem() {
        QFETCH(QString, locale);
        const QLocale qtLocale(locale);
        const std::string format = localeShortDateFormat(qtLocale);
        for (const QDate date : {QDate(2026, 12, 9), QDate(2001, 2, 28), QDate(1999, 10, 1)}) {
            const std::string ours = formatDate(format, {date.year(), date.month(), date.day()});
            QCOMPARE(QString::fromStdString(ours), qtLocale.toString(date, QLocale::ShortFormat));
        }
    }

    void namesAndOddYearsBecomeNumbers_data() {
        QTest::addColumn<QString>("qtFormat");
        QTest::addColumn<QString>("expected");
        QTest::newRow("day name") << "dddd, d.M.yy"
                                  << "dd, d.M.yy";
        QTest::newRow("month name") << "d MMM yyyy"
                                    << "d MM yyyy";
        QTest::newRow("one-letter year") << "d/M/y"
                                         << "d/M/yyyy";
        QTest::newRow("quoted letters stay") << "d 'de' MM 'y' yyyy"
                                             << "d 'de' MM 'y' yyyy";
    }
    void namesAndOddYearsBecomeNumbers() {
        QFETCH(QString, qtFormat);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(shortDateFormatFromQt(qtFormat.toStdString())), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocaleShortDate)
#include "tst_LocaleShortDate.moc"
