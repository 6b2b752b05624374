/*
 * Turns a tidemark Exception escaping an action into its message text; exceptions of other types
 * are not caught here.
 */
#include "tests/support/ErrorMessage.h"

#include "platform/Exceptions.h"

namespace tidemark::test {

std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return "(no error)";
}

} // namespace tidemark::test
