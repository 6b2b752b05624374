#pragma once

#include <string>

// The wizard's options as they reach the files written: titles, separators and the data formats.
namespace tidemark::exporting {

// The order of day, month and year in a date written as text.
enum class DateOrder { doMDY, doDMY, doYMD, doYDM, doDYM, doMYD };

struct DataFormats {
    char DateSeparator = '/';
    DateOrder Order = DateOrder::doMDY;
    char TimeSeparator = ':';
    bool FourDigitYear = true;
    bool LeadingZerosInDate = false;
    std::string ThousandSeparator = ",";
    std::string DecimalSeparator = ".";
    std::string CurrencyString = "$";
    std::string BooleanTrue = "True";
    std::string BooleanFalse = "False";
};

struct ExportOptions {
    bool AddTitle = true;
    std::string Separator = "'";
    std::string RecordSeparator = "\r\n";
    std::string TextQualifier; // none
    std::string KeyGenerator = "Tidemark Export";
    DataFormats Formats;
};

} // namespace tidemark::exporting
