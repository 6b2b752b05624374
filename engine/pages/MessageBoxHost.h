#pragma once

#include <string>

namespace tidemark {

// Where the engine shows a message that the user must confirm before the run goes on. The main
// window implements it with a real box; tests record the calls.
class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;

    // A plain modal box owned by the application: the text, the caption, one OK button and no
    // icon. Returns once the user has confirmed it.
    virtual void showPlainMessage(const std::string& text, const std::string& caption) = 0;
};

} // namespace tidemark
