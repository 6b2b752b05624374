#pragma once

#include <string_view>

#include <QString>

namespace tidemark {

// A UTF-8 text of the export and engine libraries as Qt's string, for the wizard's widgets and
// messages.
QString qtext(std::string_view text);

} // namespace tidemark
