/*
 * Converts UTF-8 text to a QString by its length, without needing a terminator.
 */
#include "exportwizard/QtText.h"

namespace tidemark {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace tidemark
