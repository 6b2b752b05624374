/*
 * Reads the help file format: the whole file is read up to a size limit, the signature line is
 * checked, and the lines are then split into numbered topics. A topic line sets the current topic,
 * and each later line is appended to that topic's HTML. Lookups by context number return a copy of
 * the topic.
 */
#include "dialogs/HelpFile.h"

#include "platform/Exceptions.h"
#include "platform/files/ReadableFile.h"

#include <charconv>
#include <sstream>

namespace tidemark {

namespace {

// 4 MiB; a larger file is rejected as not a help file.
constexpr std::size_t maxHelpFileSize = 4 * 1024 * 1024;

[[noreturn]] void notAHelpFile(const std::string& fileName, const std::string& why) {
    throw EFileError("\"" + fileName + "\" is not a help file: " + why + ".");
}

// getline splits only on "\n", so files with CRLF line ends would otherwise keep a trailing "\r".
std::string withoutCarriageReturn(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

HelpFile HelpFile::parse(const std::string& text, const std::string& fileName) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || withoutCarriageReturn(line) != Signature)
        notAHelpFile(fileName, "its first line is not \"" + std::string(Signature) + "\"");
    HelpFile file;
    HelpTopic* current = nullptr;
    int lineNumber = 1;
    while (std::getline(lines, line)) {
        ++lineNumber;
        line = withoutCarriageReturn(line);
        // "@topic 12 Contents" gives context 12 and title "Contents", and "@topic 12" gives an
        // empty title. "@topic 12x", "@topic -3", "@topic +5" and a double space after "@topic"
        // are all rejected.
        if (line.rfind("@topic ", 0) == 0) {
            const std::string rest = line.substr(7);
            int context = 0;
            const auto [end, error] =
                std::from_chars(rest.data(), rest.data() + rest.size(), context);
            if (error != std::errc() || context < 0 ||
                (end != rest.data() + rest.size() && *end != ' '))
                notAHelpFile(fileName,
                             "line " + std::to_string(lineNumber) + " names no topic number");
            const std::string title =
                end == rest.data() + rest.size() ? std::string() : std::string(end + 1);
            // A repeated number replaces the earlier topic and starts its HTML over. Lines before
            // the first topic line are dropped.
            current = &file.topics_[context];
            *current = HelpTopic{title, {}};
            continue;
        }
        if (current != nullptr)
            current->html += line + "\n";
    }
    return file;
}

HelpFile HelpFile::load(const std::string& path) {
    std::string text;
    try {
        text = readWholeFile(path, maxHelpFileSize);
    } catch (const EFileReadError& error) {
        // Only the too-large case is reported as "not a help file"; every other read failure keeps
        // its own reason.
        if (error.reason() == EFileReadError::Reason::tooLarge)
            notAHelpFile(path, "it is too large");
        throw EFileError("Cannot open the help file \"" + path + "\": " + error.why() + ".");
    }
    return parse(text, path);
}

std::optional<HelpTopic> HelpFile::topic(int context) const {
    const auto found = topics_.find(context);
    if (found == topics_.end())
        return std::nullopt;
    return found->second;
}

} // namespace tidemark
