/*
 * Turns export settings into an indented JSON specification and back, and saves or loads such
 * files. Writing stores every setting. Reading starts from a base and overrides only the keys that
 * are present with the expected JSON type, so a partial file keeps the base's other values.
 * Columns are matched to the base's columns by field name: unknown fields are ignored, and columns
 * are never added, removed or reordered.
 */
#include "exportwizard/ExportSettingsFile.h"

#include "dialogs/QtText.h"
#include "exportwizard/ExportFormats.h"
#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadableFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tidemark {

namespace {

using exporting::DateOrder;

// Index i names DateOrder value i; both writing and reading go by this index, so the order must
// match the enum's.
const char* const kOrderNames[] = {"MDY", "DMY", "YMD", "YDM", "DYM", "MYD"};

void readText(const QJsonObject& object, const char* key, std::string& target) {
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key or a non-string value leaves the target unchanged.
    if (value.isString())
        target = value.toString().toStdString();
}

void readChar(const QJsonObject& object, const char* key, char& target) {
    std::string value;
    readText(object, key, value);
    // Only a one-character string is accepted; "" or "--" keep the target's current value.
    if (value.size() == 1)
        target = value.front();
}

void readBool(const QJsonObject& object, const char* key, bool& target) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        target = value.toBool();
}

} // namespace

QByteArray specificationText(const ExportSettings& settings) {
    QJsonObject root;
    // The format is stored by its table name, which reading matches exactly.
    root[QStringLiteral("format")] = qtext(formatEntry(settings.format).name);
    QJsonArray columns;
    for (const ExportColumnChoice& choice : settings.columns) {
        QJsonObject column;
        column[QStringLiteral("field")] = qtext(choice.column.field);
        column[QStringLiteral("title")] = qtext(choice.column.title);
        column[QStringLiteral("selected")] = choice.selected;
        columns.append(column);
    }
    root[QStringLiteral("columns")] = columns;
    const exporting::ExportOptions& o = settings.options;
    const exporting::DataFormats& f = o.Formats;
    root[QStringLiteral("addTitle")] = o.AddTitle;
    root[QStringLiteral("separator")] = qtext(o.Separator);
    root[QStringLiteral("recordSeparator")] = qtext(o.RecordSeparator);
    root[QStringLiteral("textQualifier")] = qtext(o.TextQualifier);
    // Single-character separators are stored as one-character strings, which readChar accepts
    // back.
    root[QStringLiteral("dateSeparator")] = qtext(std::string(1, f.DateSeparator));
    root[QStringLiteral("dateOrder")] = QLatin1String(kOrderNames[static_cast<int>(f.Order)]);
    root[QStringLiteral("timeSeparator")] = qtext(std::string(1, f.TimeSeparator));
    root[QStringLiteral("fourDigitYear")] = f.FourDigitYear;
    root[QStringLiteral("leadingZerosInDate")] = f.LeadingZerosInDate;
    root[QStringLiteral("thousandSeparator")] = qtext(f.ThousandSeparator);
    root[QStringLiteral("decimalSeparator")] = qtext(f.DecimalSeparator);
    root[QStringLiteral("currencyString")] = qtext(f.CurrencyString);
    root[QStringLiteral("booleanTrue")] = qtext(f.BooleanTrue);
    root[QStringLiteral("booleanFalse")] = qtext(f.BooleanFalse);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ExportSettings readSpecification(const QByteArray& json, const ExportSettings& base,
                                 const std::string& name) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed JSON, or valid JSON whose top level is not an object (e.g. an array), is refused
    // with the given name.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Exception("'" + name + "' is not an export specification");
    const QJsonObject root = document.object();
    ExportSettings settings = base;
    std::string format;
    readText(root, "format", format);
    // An unknown or missing name leaves the base's format.
    for (const FormatEntry& candidate : exportFormats())
        if (candidate.name == format)
            settings.format = candidate.format;
    // A missing or non-array "columns" gives an empty array, leaving every column as in the base.
    for (const QJsonValue value : root.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject column = value.toObject();
        const std::string field = column.value(QStringLiteral("field")).toString().toStdString();
        // Every choice with that field is updated, and a later entry for the same field overwrites
        // an earlier one.
        for (ExportColumnChoice& choice : settings.columns) {
            if (choice.column.field != field)
                continue;
            readText(column, "title", choice.column.title);
            readBool(column, "selected", choice.selected);
        }
    }
    exporting::ExportOptions& o = settings.options;
    exporting::DataFormats& f = o.Formats;
    readBool(root, "addTitle", o.AddTitle);
    readText(root, "separator", o.Separator);
    readText(root, "recordSeparator", o.RecordSeparator);
    readText(root, "textQualifier", o.TextQualifier);
    readChar(root, "dateSeparator", f.DateSeparator);
    std::string order;
    readText(root, "dateOrder", order);
    // An unmatched name leaves the base's order.
    for (int i = 0; i < 6; ++i)
        if (order == kOrderNames[i])
            f.Order = static_cast<DateOrder>(i);
    readChar(root, "timeSeparator", f.TimeSeparator);
    readBool(root, "fourDigitYear", f.FourDigitYear);
    readBool(root, "leadingZerosInDate", f.LeadingZerosInDate);
    readText(root, "thousandSeparator", f.ThousandSeparator);
    readText(root, "decimalSeparator", f.DecimalSeparator);
    readText(root, "currencyString", f.CurrencyString);
    readText(root, "booleanTrue", f.BooleanTrue);
    readText(root, "booleanFalse", f.BooleanFalse);
    return settings;
}

void saveSpecification(const std::filesystem::path& file, const ExportSettings& settings) {
    const QByteArray json = specificationText(settings);
    // The whole JSON text is written in one atomic step.
    writeFileAtomically(file,
                        std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
}

ExportSettings loadSpecification(const std::filesystem::path& file, const ExportSettings& base) {
    // A specification is a few KiB of JSON.
    constexpr std::size_t maxSpecificationSize = 1024 * 1024;
    // The size cap is passed to the reader.
    const std::string json = readWholeFile(file, maxSpecificationSize);
    // The path's text names the file in the error thrown for a malformed specification.
    return readSpecification(QByteArray(json.data(), static_cast<qsizetype>(json.size())), base,
                             file.string());
}

} // namespace tidemark
