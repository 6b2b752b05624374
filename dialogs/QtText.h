#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

// Between the UTF-8 texts of the engine and export libraries and Qt's strings, for the windows'
// widgets and messages.
namespace tidemark {

QString qtext(std::string_view text);
QStringList toStringList(const std::vector<std::string>& texts);
std::vector<std::string> toStdStrings(const QStringList& texts);

} // namespace tidemark
