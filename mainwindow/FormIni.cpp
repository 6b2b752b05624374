/*
 * Reads and writes the main window's FORM.INI values through the IniFile member: the placement as
 * four edges and a flag, each history as numbered Item keys, and the result column widths as
 * numbered Col keys. Reads fall back to design values or defaults when a key is missing or out of
 * range, and writes reach the file only when updateFile runs.
 */
#include "mainwindow/FormIni.h"

#include <algorithm>

namespace tidemark {

namespace {

// No padding: "Item" and 3 give "Item3", "Col" and 0 give "Col0".
std::string numbered(std::string_view word, int number) {
    return std::string(word) + std::to_string(number);
}

// True for 1 through 32767; a zero or negative extent is not showable.
bool showable(int extent) {
    return extent > 0 && extent <= FormIni::maxWindowExtent;
}

} // namespace

// Plain concatenation, so exeFolder must end with its separator.
FormIni::FormIni(const std::string& exeFolder) : file_(exeFolder + std::string(fileName)) {}

WindowPlacement FormIni::readPlacement() const {
    WindowPlacement placement{
        file_.readInteger(placementSection, "Left", designPlacement.left),
        file_.readInteger(placementSection, "Top", designPlacement.top),
        file_.readInteger(placementSection, "Right", designPlacement.right),
        file_.readInteger(placementSection, "Bottom", designPlacement.bottom),
        file_.readInteger(placementSection, "Maximized", 0) != 0,
    };
    // Computed wide: edges near the int range would overflow a subtraction in int.
    const long long width = static_cast<long long>(placement.right) - placement.left;
    const long long height = static_cast<long long>(placement.bottom) - placement.top;
    // Clamped to -1..32768 before the int cast so a huge difference cannot wrap into range: width
    // 40000 becomes 32768 and fails, height -5 becomes -1 and fails.
    if (!showable(static_cast<int>(std::clamp<long long>(width, -1, maxWindowExtent + 1))) ||
        !showable(static_cast<int>(std::clamp<long long>(height, -1, maxWindowExtent + 1)))) {
        // The stored maximized flag survives even when the rectangle is replaced.
        const bool maximized = placement.maximized;
        placement = designPlacement;
        placement.maximized = maximized;
    }
    return placement;
}

void FormIni::writePlacement(const WindowPlacement& placement) {
    file_.writeInteger(placementSection, "Left", placement.left);
    file_.writeInteger(placementSection, "Top", placement.top);
    file_.writeInteger(placementSection, "Right", placement.right);
    file_.writeInteger(placementSection, "Bottom", placement.bottom);
    file_.writeInteger(placementSection, "Maximized", placement.maximized ? 1 : 0);
}

std::vector<std::string> FormIni::readHistory(std::string_view section) const {
    std::vector<std::string> entries;
    for (int n = 1;; ++n) {
        // A missing key and an empty value both end the list: Item1, Item2 and Item4 give two
        // entries.
        std::string entry = file_.readString(section, numbered("Item", n), "");
        if (entry.empty())
            return entries;
        entries.push_back(std::move(entry));
    }
}

void FormIni::writeHistory(std::string_view section, const std::vector<std::string>& newestFirst) {
    // The list is newest first, so a list grown past fifteen (read from a longer file) keeps
    // its newest entries.
    for (int n = 1; n <= historyKeys; ++n) {
        const auto index = static_cast<std::size_t>(n - 1);
        // With three entries, Item4 to Item15 are written empty, which readHistory treats as the
        // end of the list.
        file_.writeString(section, numbered("Item", n),
                          index < newestFirst.size() ? newestFirst[index] : std::string());
    }
    // Keys past the fifteenth (a longer history read from the file) would bring the dropped
    // entries back at the next start.
    for (int n = historyKeys + 1; file_.deleteKey(section, numbered("Item", n)); ++n) {
    }
}

std::vector<int> FormIni::readColumnWidths(std::string_view section) const {
    std::vector<int> widths;
    for (int column = 0; column < columnCount; ++column) {
        const int width = file_.readInteger(section, numbered("Col", column), defaultColumnWidth);
        // Always columnCount widths; a negative or over-large stored width, such as Col2=-10,
        // gives 64.
        widths.push_back(width >= 0 && width <= maxWindowExtent ? width : defaultColumnWidth);
    }
    return widths;
}

void FormIni::writeColumnWidths(std::string_view section, const std::vector<int>& widths) {
    for (std::size_t column = 0; column < widths.size(); ++column)
        file_.writeInteger(section, numbered("Col", static_cast<int>(column)), widths[column]);
}

} // namespace tidemark
