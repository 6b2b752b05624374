#pragma once

#include <locale.h>

namespace tidemark {

// While it lives, the calling thread's C library reads and writes numbers and dates as the C
// locale does, whatever locale the process has: a window program takes the user's (Qt sets it
// from the environment at start), under which printf writes "0,7" for 0.7 in German and French.
// The libraries behind the export writers print through the C library, so each write runs under
// one of these and its file does not depend on the locale. Characters read as UTF-8 where the
// system has C.UTF-8. Scopes nest; each puts back the thread's locale it found.
class CLocaleScope final {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

} // namespace tidemark
