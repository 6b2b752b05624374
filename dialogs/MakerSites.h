#pragma once

namespace tidemark {

// The maker's web pages that the program links to.
inline constexpr char kMakerHomePage[] = "https://www.veltrami.com/";
inline constexpr char kMakerHomeHost[] = "www.veltrami.com";
inline constexpr char kMakerTutorialsPage[] = "https://www.veltrami.com/tidemark/tutorials/";
inline constexpr char kMakerSupportPage[] = "https://www.veltrami.com/support/";
inline constexpr char kMakerDemoPage[] = "https://www.veltrami.com/tidemark/demos/";

} // namespace tidemark
