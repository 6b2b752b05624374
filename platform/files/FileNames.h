#pragma once

#include <string>

namespace tidemark {

// The folder of a file name: the name up to its last "/", that "/" dropped unless it is the
// root's (or follows another "/"). "/home/ann/x.td" gives "/home/ann", "/x.td" gives "/", a name
// without a "/" gives "".
std::string fileFolder(const std::string& fileName);

} // namespace tidemark
