#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace tidemark {

// The folder of a file name: the name up to its last "/", that "/" dropped unless it is the
// root's (or follows another "/"). "/home/ann/x.td" gives "/home/ann", "/x.td" gives "/", a name
// without a "/" gives "".
std::string fileFolder(const std::string& fileName);

// `base` followed by `ending`, with `base` cut short where the whole would be longer than `room`
// bytes (a folder entry holds at most NAME_MAX). The cut falls between two UTF-8 characters, as
// such names show up in file managers and messages.
std::string fittedName(std::string_view base, std::string_view ending, std::size_t room = NAME_MAX);

} // namespace tidemark
