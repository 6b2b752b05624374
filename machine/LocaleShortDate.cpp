#include "machine/LocaleShortDate.h"

#include <algorithm>

namespace tidemark {

namespace {

std::string letterRun(char letter, std::size_t length) {
    switch (letter) {
    case 'd':
    case 'M':
        return std::string(std::min<std::size_t>(length, 2), letter);
    case 'y':
        return length == 2 ? "yy" : "yyyy";
    default:
        return std::string(length, letter);
    }
}

} // namespace

std::string localeShortDateFormat(const QLocale& locale) {
    return shortDateFormatFromQt(locale.dateFormat(QLocale::ShortFormat).toStdString());
}

std::string shortDateFormatFromQt(const std::string& qtFormat) {
    std::string format;
    for (std::size_t i = 0; i < qtFormat.size();) {
        const char c = qtFormat[i];
        if (c == '\'') {
            // Quoted text stands for itself in both notations.
            const std::size_t end = qtFormat.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? qtFormat.size() : end + 1;
            format += qtFormat.substr(i, stop - i);
            i = stop;
            continue;
        }
        std::size_t run = 1;
        while (i + run < qtFormat.size() && qtFormat[i + run] == c)
            ++run;
        format += letterRun(c, run);
        i += run;
    }
    return format;
}

} // namespace tidemark
