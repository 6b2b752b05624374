#include "platform/CLocaleScope.h"

namespace tidemark {

namespace {

// Made once and kept for the life of the process: threads may hold it at any time. Where the
// system lacks C.UTF-8, the plain C locale has the same numbers and dates.
locale_t cLocale() {
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr)
                   ? made
                   : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

} // namespace

CLocaleScope::CLocaleScope() : previous_(uselocale(cLocale())) {}

CLocaleScope::~CLocaleScope() {
    uselocale(previous_);
}

} // namespace tidemark
