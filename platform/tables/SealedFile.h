#pragma once

#include "platform/tables/KeyStrength.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The sealed form of an enciphered table file: a header with the key-derivation settings and a
// password check, then the file's SQLite image in a libsodium secretbox.
//
// Layout: "TDMKSEAL" | version (1 byte) | algorithm (1) | opslimit (8, LE) | memlimit (8, LE) |
// salt (16) | check nonce (24) | check box (16: the MAC of an empty message) | nonce (24) | box.
// The check box tells a wrong password from a damaged file.
namespace tidemark::db::sealed {

using Key = std::array<unsigned char, 32>;
using Salt = std::array<unsigned char, 16>;

struct KeyParams {
    int algorithm = 0;
    std::uint64_t opsLimit = 0;
    std::uint64_t memLimit = 0;
    Salt salt{};

    bool operator==(const KeyParams&) const = default;
};

// Fresh settings with a random salt.
KeyParams newKeyParams(KeyStrength strength);
// Whether this program accepts the settings (a damaged or hostile header must not make it allocate
// gigabytes or spend minutes).
bool acceptable(const KeyParams& params);
// Derives the key; false when the settings are outside what this program accepts (a damaged or
// hostile header must not make it allocate gigabytes).
bool deriveKey(const std::string& password, const KeyParams& params, Key& key);

bool looksSealed(std::string_view file);

struct Header {
    KeyParams params;
};
// The header of a sealed file; nullopt when the file is too short or malformed.
std::optional<Header> readHeader(std::string_view file);
// True when `key` is the one the file was sealed with.
bool keyFits(std::string_view file, const Key& key);
// How many bytes of the file's start sizeFits() needs.
std::size_t headSize();
// Whether a sealed file of `fileSize` bytes has the size the image inside must have, judged from
// the page size and page count in the image's own header, deciphered from `head` (the file's
// first headSize() bytes) with `key`: so a file of another size is refused before it is read
// whole. This proves nothing about the contents; openInPlace() still does.
bool sizeFits(std::string_view head, const Key& key, std::uint64_t fileSize);
// Where the enciphered image starts in a sealed file; it runs to the file's end.
std::size_t imageOffset();
// Opens the box whose enciphered image `image` holds (the file's `size` bytes from imageOffset()
// on), leaving the image there; `head` is the file's first headSize() bytes, which hold the nonce
// and the tag. False when it does not open (the file was changed or truncated): `image` then holds
// nothing of use.
bool openInPlace(std::string_view head, const Key& key, unsigned char* image, std::size_t size);
// The image's nonce and tag, from the file's first headSize() bytes. Once the box has opened,
// they stand for its content: a file sealed again has other ones, and a file changed in any
// other byte no longer opens.
std::string_view imageSeal(std::string_view head);

std::string seal(std::string_view image, const KeyParams& params, const Key& key);

} // namespace tidemark::db::sealed
