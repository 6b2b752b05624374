/*
 * Splits bytes that arrive in blocks into lines. next scans the current block for the next line
 * end. When the whole line lies inside the block, it returns a view into the block. A line that
 * runs past the block end is gathered in crossing_ across refills.
 */
#include "engine/results/ResultsFileLines.h"

#include <cstring>
#include <utility>

namespace tidemark {

namespace {

// The first CR or LF in [from, to), or `to`. Two memchr passes beat one pass byte by byte.
const char* lineEnd(const char* from, const char* to) {
    // The CR search stops at the first LF, so whichever line end comes first wins.
    const auto* lf =
        static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    const char* limit = lf != nullptr ? lf : to;
    const auto* cr =
        static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(limit - from)));
    return cr != nullptr ? cr : limit;
}

} // namespace

ResultsFileLines::ResultsFileLines(Source source)
    : source_(std::move(source)), block_(blockSize, '\0') {}

bool ResultsFileLines::fill() {
    begin_ = 0;
    end_ = source_(block_.data(), block_.size());
    return end_ > 0;
}

bool ResultsFileLines::next(std::string_view& line) {
    bool crossing = false;
    crossing_.clear();
    for (;;) {
        // At the end of input, a gathered last line that has no line end is still returned.
        if (begin_ == end_ && !fill()) {
            if (!crossing)
                return false;
            line = crossing_;
            return true;
        }
        // When CR and LF are split between blocks or calls, the LF is dropped so it is not read as
        // an empty line.
        if (afterCr_) {
            afterCr_ = false;
            if (block_[begin_] == '\n') {
                ++begin_;
                continue;
            }
        }
        const char* const data = block_.data();
        const auto stop = static_cast<std::size_t>(lineEnd(data + begin_, data + end_) - data);
        // The block holds no line end: the rest is saved, and the next block continues the line.
        if (stop == end_) {
            crossing_.append(data + begin_, end_ - begin_);
            crossing = true;
            begin_ = end_;
            continue;
        }
        const std::string_view piece(data + begin_, stop - begin_);
        afterCr_ = data[stop] == '\r';
        begin_ = stop + 1;
        // This view points into block_, so the next fill overwrites it.
        if (!crossing) {
            line = piece;
        } else {
            crossing_ += piece;
            line = crossing_;
        }
        return true;
    }
}

} // namespace tidemark
