/*
 * Reads and writes an SQLite image enciphered with a key derived from a password. seal() writes a
 * header holding the key settings, then a key check, then the enciphered image. A reader calls
 * readHeader() for the settings, derives the key, and tests it with keyFits(). sizeFits() can then
 * reject a file whose deciphered SQLite header does not match its length before anything large is
 * read. openInPlace() deciphers and authenticates the image, and imageSeal() names one sealing of
 * it.
 */
#include "platform/tables/SealedFile.h"

#include <algorithm>
#include <cstring>

#include <sodium.h>

namespace tidemark::db::sealed {

namespace {

constexpr std::string_view magic = "TDMKSEAL";
constexpr unsigned char version = 1;
constexpr std::size_t nonceSize = crypto_secretbox_NONCEBYTES;
constexpr std::size_t macSize = crypto_secretbox_MACBYTES;
// Layout with libsodium's sizes: magic 0..7, version 8, algorithm 9, opsLimit 10..17, memLimit
// 18..25, salt 26..41, check nonce 42..65, check MAC 66..81, image nonce 82..105, image MAC
// 106..121, enciphered image from 122.
constexpr std::size_t paramsOffset = magic.size() + 2;
constexpr std::size_t saltOffset = paramsOffset + 16;
constexpr std::size_t checkOffset = saltOffset + sizeof(Salt);
constexpr std::size_t nonceOffset = checkOffset + nonceSize + macSize;
constexpr std::size_t boxOffset = nonceOffset + nonceSize;

// The image is an SQLite database; its header holds the page size and the page count.
constexpr std::size_t imageHeaderSize = 100;
constexpr std::string_view imageMagic{"SQLite format 3\0", 16};
// The box is the MAC and then the image XORed with the XSalsa20 key stream from byte 32 on (the
// first 32 bytes key the MAC).
constexpr std::size_t streamSkip = 32;

static_assert(sizeof(Key) == crypto_secretbox_KEYBYTES);
static_assert(sizeof(Salt) == crypto_pwhash_SALTBYTES);

void ensureSodium() {
    // A function-local static, so sodium_init runs once, and is thread-safe under C++11.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
}

// Little-endian, and getU64 reads in the same order.
void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t getU64(std::string_view in, std::size_t offset) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[offset + i]);
    return value;
}

const unsigned char* bytes(std::string_view text, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(text.data()) + offset;
}

// The SQLite header stores its numbers big-endian.
std::uint32_t bigEndian(const unsigned char* at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | at[i];
    return value;
}

std::string randomBytes(std::size_t size) {
    std::string result(size, '\0');
    randombytes_buf(result.data(), size);
    return result;
}

} // namespace

KeyParams newKeyParams(KeyStrength strength) {
    ensureSodium();
    KeyParams params;
    params.algorithm = crypto_pwhash_ALG_ARGON2ID13;
    if (strength == KeyStrength::Interactive) {
        params.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        params.memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    } else {
        params.opsLimit = crypto_pwhash_OPSLIMIT_MIN;
        params.memLimit = crypto_pwhash_MEMLIMIT_MIN;
    }
    randombytes_buf(params.salt.data(), params.salt.size());
    return params;
}

// Bounds the settings a file header can ask for. Algorithms other than Argon2id and limits above
// the moderate level are refused rather than derived.
bool acceptable(const KeyParams& params) {
    return params.algorithm == crypto_pwhash_ALG_ARGON2ID13 &&
           params.opsLimit >= crypto_pwhash_OPSLIMIT_MIN &&
           params.opsLimit <= crypto_pwhash_OPSLIMIT_MODERATE &&
           params.memLimit >= crypto_pwhash_MEMLIMIT_MIN &&
           params.memLimit <= crypto_pwhash_MEMLIMIT_MODERATE;
}

bool deriveKey(const std::string& password, const KeyParams& params, Key& key) {
    ensureSodium();
    if (!acceptable(params))
        return false;
    return crypto_pwhash(key.data(), key.size(), password.data(), password.size(),
                         params.salt.data(), params.opsLimit,
                         static_cast<std::size_t>(params.memLimit), params.algorithm) == 0;
}

bool looksSealed(std::string_view file) {
    return file.substr(0, magic.size()) == magic;
}

// 122 bytes is the smallest file: a complete header and an empty image box.
std::optional<Header> readHeader(std::string_view file) {
    if (!looksSealed(file) || file.size() < boxOffset + macSize ||
        static_cast<unsigned char>(file[magic.size()]) != version)
        return std::nullopt;
    Header header;
    header.params.algorithm = static_cast<unsigned char>(file[magic.size() + 1]);
    header.params.opsLimit = getU64(file, paramsOffset);
    header.params.memLimit = getU64(file, paramsOffset + 8);
    std::memcpy(header.params.salt.data(), file.data() + saltOffset, header.params.salt.size());
    return header;
}

// Opens the empty check box, whose MAC alone shows whether the key is right without touching the
// image.
bool keyFits(std::string_view file, const Key& key) {
    if (file.size() < boxOffset)
        return false;
    unsigned char nothing[1];
    return crypto_secretbox_open_easy(nothing, bytes(file, checkOffset + nonceSize), macSize,
                                      bytes(file, checkOffset), key.data()) == 0;
}

std::size_t headSize() {
    return boxOffset + macSize + imageHeaderSize;
}

bool sizeFits(std::string_view head, const Key& key, std::uint64_t fileSize) {
    if (head.size() < headSize())
        return false;
    // XORing the key stream over a buffer that is zeros for its first 32 bytes yields the first
    // 100 image bytes, deciphered but not authenticated.
    unsigned char stream[streamSkip + imageHeaderSize] = {};
    std::memcpy(stream + streamSkip, bytes(head, boxOffset + macSize), imageHeaderSize);
    crypto_stream_xsalsa20_xor(stream, stream, sizeof stream, bytes(head, nonceOffset), key.data());
    const unsigned char* image = stream + streamSkip;
    if (std::memcmp(image, imageMagic.data(), imageMagic.size()) != 0)
        return false;
    const std::uint32_t storedPageSize = bigEndian(image + 16, 2);
    // SQLite stores a page size of 65536 as 1.
    const std::uint64_t pageSize = storedPageSize == 1 ? 65536 : storedPageSize;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const std::uint64_t overhead = boxOffset + macSize;
    if (fileSize < overhead + pageSize)
        return false;
    const std::uint64_t imageSize = fileSize - overhead;
    // The stored page count holds only while the change counter matches its "valid for" number.
    const std::uint32_t pageCount = bigEndian(image + 28, 4);
    // Page count at 28, change counter at 24 and "valid for" number at 92. With a valid count of
    // 10 and 4096-byte pages the file must be 122 + 40960 = 41082 bytes. Otherwise the image need
    // only be whole pages.
    if (pageCount != 0 && bigEndian(image + 24, 4) == bigEndian(image + 92, 4))
        return imageSize == pageCount * pageSize;
    return imageSize % pageSize == 0;
}

std::size_t imageOffset() {
    return boxOffset + macSize;
}

// image must hold the size bytes that follow imageOffset(). The MAC checked is the one at
// boxOffset.
bool openInPlace(std::string_view head, const Key& key, unsigned char* image, std::size_t size) {
    if (head.size() < boxOffset + macSize)
        return false;
    // Deciphering over the enciphered bytes spares a second copy of a file that may be large.
    return crypto_secretbox_open_detached(image, image, bytes(head, boxOffset), size,
                                          bytes(head, nonceOffset), key.data()) == 0;
}

// The image nonce and MAC, 40 bytes. A fresh random nonce makes them differ on every seal(). A
// head too short yields fewer bytes, or none.
std::string_view imageSeal(std::string_view head) {
    return head.substr(std::min(nonceOffset, head.size()), nonceSize + macSize);
}

std::string seal(std::string_view image, const KeyParams& params, const Key& key) {
    ensureSodium();
    std::string out(magic);
    out += static_cast<char>(version);
    out += static_cast<char>(params.algorithm);
    putU64(out, params.opsLimit);
    putU64(out, params.memLimit);
    out.append(reinterpret_cast<const char*>(params.salt.data()), params.salt.size());

    // A box of zero length has only a MAC, and it lets keyFits test a key cheaply.
    const std::string checkNonce = randomBytes(nonceSize);
    std::string checkBox(macSize, '\0');
    const unsigned char nothing[1] = {0};
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(checkBox.data()), nothing, 0,
                          bytes(checkNonce, 0), key.data());
    out += checkNonce + checkBox;

    // A separate random nonce for the image. crypto_secretbox_easy writes the MAC first, so it
    // lands at boxOffset.
    const std::string nonce = randomBytes(nonceSize);
    std::string box(image.size() + macSize, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()), bytes(image, 0),
                          image.size(), bytes(nonce, 0), key.data());
    return out + nonce + box;
}

} // namespace tidemark::db::sealed
