/*
 * Implements the terminal poll window's non-inline members: the engine queries read the list given
 * at construction, indexing with at(), and messages and progress captions go to standard error one
 * line each.
 */
#include "tools/pollconsole/ConsolePollWindow.h"

#include <algorithm>
#include <iostream>

namespace tidemark::console {

ConsolePollWindow::ConsolePollWindow(PollScriptTable& table, std::vector<Engine> engines)
    : table_(table), engines_(std::move(engines)) {}

int ConsolePollWindow::selectedEngineCount() const {
    return static_cast<int>(std::count_if(engines_.begin(), engines_.end(),
                                          [](const Engine& engine) { return engine.selected; }));
}

bool ConsolePollWindow::isEngineSelected(int index) const {
    // at() throws std::out_of_range for an index outside the engine list.
    return engines_.at(static_cast<std::size_t>(index)).selected;
}

std::string ConsolePollWindow::engineItem(int index) const {
    return engines_.at(static_cast<std::size_t>(index)).name;
}

void ConsolePollWindow::setProgressCaption(const std::string& caption) {
    std::string shown = caption;
    // Line breaks become spaces so that each caption stays on a single "[progress]" line.
    std::replace(shown.begin(), shown.end(), '\r', ' ');
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    std::cerr << "  [progress] " << shown << '\n';
}

void ConsolePollWindow::showPlainMessage(const std::string& text, const std::string& caption) {
    std::cerr << "  [" << caption << "] " << text << '\n';
}

} // namespace tidemark::console
