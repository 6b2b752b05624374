#pragma once

#include "platform/settings/IniFile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark {

// Where the main window's placement, the restored (normal) rectangle's edges in pixels.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool maximized = false;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const WindowPlacement&) const = default;
};

// "FORM.INI" in the program's folder: what the main window remembers between runs, its
// placement, the histories of the search term and URL boxes and the widths of the result columns.
class FormIni final {
public:
    static constexpr std::string_view fileName = "FORM.INI";
    static constexpr std::string_view placementSection = "TDForm";
    static constexpr std::string_view searchTermSection = "FennickST";
    static constexpr std::string_view urlSection = "FennickURL";
    static constexpr std::string_view columnWidthSection = "FennickURLGrid";

    static constexpr WindowPlacement designPlacement{75, 86, 769, 600, false};
    // No window system shows a window wider or higher than this (X11 sizes are 16-bit).
    static constexpr int maxWindowExtent = 32767;
    static constexpr int historyKeys = 15;
    static constexpr int defaultColumnWidth = 64;
    static constexpr int columnCount = 6;

    // The file in `exeFolder`, which names the folder with its trailing separator; read now.
    explicit FormIni(const std::string& exeFolder);

    const std::filesystem::path& path() const { return file_.path(); }

    // Each missing or unreadable edge takes its design value; a width or height that is not
    // positive or no screen could show gives the design rectangle.
    WindowPlacement readPlacement() const;
    void writePlacement(const WindowPlacement& placement);

    // Newest first, up to the first missing or empty "Item" key.
    std::vector<std::string> readHistory(std::string_view section) const;
    // Exactly fifteen "Item" keys, the newest fifteen entries and empty keys after them; keys
    // beyond the fifteenth are removed.
    void writeHistory(std::string_view section, const std::vector<std::string>& newestFirst);

    // One width per column, 64 where a "Col" key is missing or no width.
    std::vector<int> readColumnWidths(std::string_view section) const;
    void writeColumnWidths(std::string_view section, const std::vector<int>& widths);

    // Replaces the file with every write so far; raises "Unable to write to " + path, or the read
    // error of a file that is there but could not be read, which is left as it was.
    void updateFile() { file_.updateFile(); }

private:
    IniFile file_;
};

} // namespace tidemark
