#pragma once

// Locale helpers for Qt Test window tests. Header only: the test support library itself has no Qt.

#include <QList>
#include <QLocale>
#include <QtGlobal>

namespace tidemark::test {

// Every locale Qt knows, for tests that must hold under each of them. Fails loudly when Qt offers
// too few for such a loop to prove anything.
inline QList<QLocale> everyQtLocale() {
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    if (locales.size() < 100)
        qFatal("Qt knows only %d locales", int(locales.size()));
    return locales;
}

// Puts back the default locale that windows made later take, as it was when this was made.
class DefaultLocaleGuard final {
public:
    DefaultLocaleGuard() = default;
    ~DefaultLocaleGuard() { QLocale::setDefault(saved_); }
    DefaultLocaleGuard(const DefaultLocaleGuard&) = delete;
    DefaultLocaleGuard& operator=(const DefaultLocaleGuard&) = delete;

private:
    QLocale saved_;
};

} // namespace tidemark::test
