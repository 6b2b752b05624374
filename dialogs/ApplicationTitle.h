#pragma once

namespace tidemark {

// The application title: the program's name on the desktop and the caption of its own message
// boxes, the exception display among them.
inline constexpr char kApplicationTitle[] = "Tidemark";

} // namespace tidemark
