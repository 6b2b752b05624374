#pragma once

#include "engine/text/ShortDate.h"

#include <string>

namespace tidemark::testing {

// Pins the short date format for a test and puts the previous one back.
class DateFormatScope final {
public:
    explicit DateFormatScope(std::string format) : saved_(shortDateFormat()) {
        setShortDateFormat(std::move(format));
    }
    ~DateFormatScope() { setShortDateFormat(saved_); }
    DateFormatScope(const DateFormatScope&) = delete;
    DateFormatScope& operator=(const DateFormatScope&) = delete;

private:
    std::string saved_;
};

} // namespace tidemark::testing
