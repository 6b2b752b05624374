#pragma once

#include <map>
#include <memory>
#include <set>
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

// The enciphered tables whose images passed the full integrity check in this session, each known
// by the seals of its three files (see sealed::imageSeal), and the open components that hold such
// an image unchanged. Opening the same files again (the main window's table and the first query
// over it read the same files) takes the image from such a component, else opens every box again
// (which proves the bytes unchanged); either way the image is not checked a second time.
class CheckedImages final {
public:
    bool contains(const std::string& seals) const { return seals_.contains(seals); }
    void add(const std::string& seals) { seals_.insert(seals); }

    // Offers a component's image of the files with these seals for as long as `image` lives.
    void offer(const std::string& seals, const std::shared_ptr<LiveImage>& image);
    // An offered image of the files with these seals that its component has not changed since.
    std::shared_ptr<LiveImage> unchangedImage(const std::string& seals) const;

private:
    std::set<std::string> seals_;
    std::map<std::string, std::weak_ptr<LiveImage>> offered_;
};

} // namespace tidemark::db
