/*
 * Writes one do-not-show choice as a string value under the fixed key, opening and closing the key
 * for each write.
 */
#include "dialogs/ShowChoice.h"

#include "platform/registry/Registry.h"

namespace tidemark {

void saveShowChoice(const std::string& valueName, bool doNotShowAgain) {
    Registry registry;
    registry.OpenKey(kShowChoiceKey);
    registry.WriteString(valueName, doNotShowAgain ? "false" : "true");
    registry.CloseKey();
}

} // namespace tidemark
