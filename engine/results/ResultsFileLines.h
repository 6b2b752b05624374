#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tidemark {

// The lines of a results file as its bytes arrive in blocks: lines end with CR LF, a lone LF or a
// lone CR, and a last line without an end counts too. Only a line that crosses the end of a block
// is copied, so reading a file costs one block and its longest line, not the file.
class ResultsFileLines final {
public:
    // Fills `buffer` with up to `capacity` bytes; 0 at the end.
    using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    static constexpr std::size_t blockSize = 256 * 1024;

    explicit ResultsFileLines(Source source);

    // The next line without its end, valid until the next call; false after the last line.
    bool next(std::string_view& line);

private:
    bool fill();

    Source source_;
    std::string block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool afterCr_ = false; // the last line ended with CR: an LF next belongs to it
    std::string crossing_;
};

} // namespace tidemark
