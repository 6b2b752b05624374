#pragma once

namespace tidemark {

// The maker's web pages that the program links to.
inline constexpr char kMakerHomePage[] = "https://www.veltrami.com/";
inline constexpr char kMakerHomeHost[] = "www.veltrami.com";

} // namespace tidemark
