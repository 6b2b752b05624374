#pragma once

#include <map>
#include <optional>
#include <string>

namespace tidemark {

// One topic of a help file: its title and its HTML text.
struct HelpTopic {
    std::string title;
    std::string html;
};

// The program's help files ("TD.HLP", "VELTRAMI.HLP"): UTF-8 text that begins with the line
// "TIDEMARK HELP 1", followed by topics. A topic begins with a line "@topic NUMBER TITLE" (the
// context number the program asks for); the lines after it, up to the next topic line, are the
// topic's HTML. Links to "help:NUMBER" lead to another topic of the same file.
class HelpFile final {
public:
    static constexpr const char* Signature = "TIDEMARK HELP 1";

    // Raises EFileError when the text is not a help file or a topic line is malformed.
    static HelpFile parse(const std::string& text, const std::string& fileName);
    // Raises EFileError when the file cannot be read or is not a help file.
    static HelpFile load(const std::string& path);

    std::optional<HelpTopic> topic(int context) const;
    const std::map<int, HelpTopic>& topics() const { return topics_; }

private:
    std::map<int, HelpTopic> topics_;
};

} // namespace tidemark
