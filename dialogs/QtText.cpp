/*
 * Converts single texts and lists between UTF-8 std::string and QString, in both directions.
 */
#include "dialogs/QtText.h"

namespace tidemark {

QString qtext(std::string_view text) {
    // The explicit size lets a view that is not null-terminated, or that holds embedded zero
    // bytes, convert in full.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList toStringList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        list.append(qtext(text));
    return list;
}

std::vector<std::string> toStdStrings(const QStringList& texts) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace tidemark
