#include "platform/tables/LiveImages.h"

#include "platform/tables/Sqlite.h"

namespace tidemark::db {

void LiveImages::offer(const std::string& seals, const std::shared_ptr<LiveImage>& image) {
    std::erase_if(offered_, [](const auto& entry) { return entry.second.expired(); });
    offered_[seals] = image;
}

std::shared_ptr<LiveImage> LiveImages::unchangedImage(const std::string& seals) const {
    const auto found = offered_.find(seals);
    if (found == offered_.end())
        return nullptr;
    auto image = found->second.lock();
    // A write since, committed or not, makes the component's image differ from the files.
    if (!image || image->connection->totalChanges() != image->changes ||
        image->connection->inTransaction())
        return nullptr;
    return image;
}

} // namespace tidemark::db
