/*
 * Turns files and in-memory bytes into lower-case hexadecimal MD5 or SHA-256 text and compares
 * that text with an expected value. The file functions share one path: open a regular file, feed
 * it to an OpenSSL digest block by block, then convert the result to text. SHA256Text skips the
 * file, so a caller can hash the very bytes it goes on to parse.
 */
#include "Hashes.h"

#include "UniqueFd.h"

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace Quarl::update {

namespace {

constexpr std::size_t HASH_BLOCK = 64 * 1024;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The high half of a byte comes first: 0xa5 gives digits[10] and digits[5], "a5". Text is thus
// twice the digest's length, 32 characters for MD5 and 64 for SHA-256.
std::string hexText(unsigned char const* digest, unsigned int length)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0f];
    }
    return text;
}

bool finished(EVP_MD_CTX* context, std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return false;
    text = hexText(digest, length);
    return true;
}

bool fileDigest(std::string const& path, EVP_MD const* kind, std::string& text)
{
    UniqueFd file = openRegularFile(path);
    if (!file.valid())
        return false;
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), kind, nullptr) != 1)
        return false;
    std::vector<unsigned char> block(HASH_BLOCK);
    for (;;) {
        ssize_t const got = ::read(file.get(), block.data(), block.size());
        // A signal that interrupts the read is no failure; the same block is asked for again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got)) != 1)
            return false;
    }
    // A failed close fails the hash too, and `text` is then left as it was.
    return file.close() && finished(context.get(), text);
}

} // namespace

bool MD5Hash(std::string const& path, std::string& text)
{
    return fileDigest(path, EVP_md5(), text);
}

bool SHA256Hash(std::string const& path, std::string& text)
{
    return fileDigest(path, EVP_sha256(), text);
}

bool MD5Check(std::string const& path, std::string const& expected)
{
    std::string text;
    return MD5Hash(path, text) && text == expected;
}

bool SHA256Check(std::string const& path, std::string const& expected)
{
    std::string text;
    return SHA256Hash(path, text) && text == expected;
}

std::string SHA256Text(std::string const& bytes)
{
    // No error is signalled here: when OpenSSL fails, the returned text is empty.
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string text;
    if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1
        && EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1)
        finished(context.get(), text);
    return text;
}

} // namespace Quarl::update
