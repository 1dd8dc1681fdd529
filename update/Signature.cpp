/*
 * Loads an RSA public key, reads files up to a size limit and checks a signature over bytes in
 * memory. Both readers accept regular files only. VerifyIt takes the data as a string, not a path,
 * so a caller can verify the same bytes it then uses.
 */
#include "Signature.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace Quarl::update {

namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

bool failed(char const* what)
{
    // ERR_get_error takes the oldest entry off OpenSSL's error queue, so each call prints a
    // different one.
    std::printf("%s failed, error 0x%lx\n", what, ERR_get_error());
    return false;
}

} // namespace

PublicKey ReadPublicKey(std::string const& path)
{
    PublicKey key(nullptr, EVP_PKEY_free);
    UniqueFd file = openRegularFile(path);
    if (!file.valid())
        return key;
    FILE* stream = ::fdopen(file.get(), "r");
    if (stream == nullptr)
        return key;
    // The stream owns the descriptor from here on and fclose closes it; without the release it
    // would be closed twice. If fdopen fails, `file` still closes it.
    file.release();
    key.reset(PEM_read_PUBKEY(stream, nullptr, nullptr, nullptr));
    std::fclose(stream);
    // VerifyIt sets an RSA padding, so a key of another kind is dropped here.
    if (key && EVP_PKEY_is_a(key.get(), "RSA") != 1)
        key.reset();
    return key;
}

ReadResult ReadBytesFromFile(std::string const& path, std::size_t maxLength, std::string& bytes)
{
    bytes.clear();
    off_t size = 0;
    UniqueFd file = openRegularFile(path, &size);
    if (!file.valid())
        return ReadResult::Unreadable;
    if (static_cast<std::size_t>(size) > maxLength)
        return ReadResult::TooLarge;
    // One byte more than allowed shows a file that grew since fstat.
    bytes.resize(maxLength + 1);
    std::size_t length = 0;
    for (;;) {
        // `length` never passes maxLength, so there is room for at least one byte and a result of
        // 0 means the end of the file. With a limit of 4 the buffer holds 5, and a fifth byte
        // gives TooLarge.
        ssize_t const got = ::read(file.get(), &bytes[length], bytes.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.clear();
            return ReadResult::Unreadable;
        }
        if (got > 0 && length + static_cast<std::size_t>(got) > maxLength) {
            bytes.clear();
            return ReadResult::TooLarge;
        }
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    bytes.resize(length);
    return file.close() ? ReadResult::Read : ReadResult::Unreadable;
}

bool VerifyIt(std::string const& data, std::string const& signature, EVP_PKEY* key)
{
    if (data.empty() || signature.empty() || key == nullptr)
        return false;
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context)
        return failed("EVP_MD_CTX_create");
    // Belongs to `context` and is freed with it.
    EVP_PKEY_CTX* keyContext = nullptr;
    if (EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key) != 1
        || EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1)
        return failed("EVP_VerifyInit");
    if (EVP_DigestVerifyUpdate(context.get(), data.data(), data.size()) != 1)
        return failed("EVP_DigestSignUpdate");
    // OpenSSL gives 0 for a wrong signature and can give a negative value for other errors, so
    // only 1 may count as success.
    if (EVP_DigestVerifyFinal(context.get(), reinterpret_cast<unsigned char const*>(signature.data()),
            signature.size()) != 1)
        return failed("EVP_DigestVerifyFinal");
    return true;
}

} // namespace Quarl::update
