#pragma once

#include "exportwizard/ExportSettings.h"

#include <filesystem>

#include <QByteArray>

namespace tidemark {

// Export specifications: the wizard's settings saved in a JSON file of ours, so the user can
// load them again at a later export. Columns are matched by field name; a file may leave out
// any setting, which then keeps the value it had.
QByteArray specificationText(const ExportSettings& settings);
// Raises Exception("'<name>' is not an export specification") for text that is not one.
ExportSettings readSpecification(const QByteArray& text, const ExportSettings& base,
                                 const std::string& name);

// Writes the file atomically; raises EFileError when it cannot.
void saveSpecification(const std::filesystem::path& file, const ExportSettings& settings);
// Raises EFileError for a file that cannot be read, Exception for one that is not a specification.
ExportSettings loadSpecification(const std::filesystem::path& file, const ExportSettings& base);

// The file name extension of specification files, without its dot.
inline constexpr const char* kSpecificationExtension = "json";

} // namespace tidemark
