#pragma once

#include <string>

#include <gtest/gtest.h>

namespace tidemark::test {

// Sets the whole process locale, as a window program's start does from the environment, and puts
// the previous one back. A locale the machine lacks leaves the process as it was: `active()`
// says so, and `unavailable()` names the locale and how to make it.
class ProcessLocale final {
public:
    explicit ProcessLocale(const std::string& name);
    ~ProcessLocale();
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    bool active() const { return active_; }
    std::string unavailable() const;

private:
    std::string name_;
    std::string saved_;
    bool active_ = false;
};

// True under continuous integration (CI=true), where a locale the test needs must be present:
// there a missing locale fails the test instead of skipping it.
bool missingLocaleFails();

} // namespace tidemark::test

// Skips the current test when `scope` could not set its locale, or fails it under CI.
#define TIDEMARK_REQUIRE_LOCALE(scope)                                                             \
    do {                                                                                           \
        if (!(scope).active()) {                                                                   \
            if (::tidemark::test::missingLocaleFails())                                            \
                GTEST_FAIL() << (scope).unavailable();                                             \
            GTEST_SKIP() << (scope).unavailable();                                                 \
        }                                                                                          \
    } while (false)
