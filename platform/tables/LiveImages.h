#pragma once

#include <map>
#include <memory>
#include <string>

namespace tidemark::db {

namespace sqlite {
class Connection;
}

// The image of an enciphered table as an open table component holds it: its connection (main,
// idx and blb), and how many rows the connection had changed when the image was the files'.
struct LiveImage {
    sqlite::Connection* connection = nullptr;
    long long changes = 0;
};

// The open components of a session that hold an enciphered table's images, each known by the
// seals of its three files (see sealed::imageSeal). Opening the same files again (the main window's
// table and the first query over it read the same files) takes the images from such a component
// while it has not changed them, instead of reading and opening every box again.
class LiveImages final {
public:
    // Offers a component's image of the files with these seals for as long as `image` lives.
    void offer(const std::string& seals, const std::shared_ptr<LiveImage>& image);
    // An offered image of the files with these seals that its component has not changed since.
    std::shared_ptr<LiveImage> unchangedImage(const std::string& seals) const;

private:
    std::map<std::string, std::weak_ptr<LiveImage>> offered_;
};

} // namespace tidemark::db
