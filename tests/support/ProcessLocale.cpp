/*
 * Switches the whole process to a named C locale for one test's scope, and puts back the earlier
 * locale on destruction only when the switch worked.
 */
#include "tests/support/ProcessLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace tidemark::test {

ProcessLocale::ProcessLocale(const std::string& name) : name_(name) {
    // Passing a null name only queries and changes nothing. The result is copied now because a
    // later setlocale call may overwrite that text.
    if (const char* current = std::setlocale(LC_ALL, nullptr))
        saved_ = current;
    active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

ProcessLocale::~ProcessLocale() {
    if (active_)
        std::setlocale(LC_ALL, saved_.c_str());
}

std::string ProcessLocale::unavailable() const {
    // For example, "de_DE.UTF-8" gives "de_DE" for the localedef hint. A name without a dot is
    // used whole.
    const std::string language = name_.substr(0, name_.find('.'));
    return "the locale " + name_ + " is not installed; make it with 'localedef -i " + language +
           " -f UTF-8 " + name_ + "' (tools/run-tests.sh does)";
}

bool missingLocaleFails() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

} // namespace tidemark::test
