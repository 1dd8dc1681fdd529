#pragma once

#include <memory>
#include <openssl/evp.h>
#include <string>

// The RSA signature (SHA-256, PKCS#1 v1.5) that the instrument maker puts on
// a package description, checked with the public key the instrument holds.
namespace Quarl::update {

using PublicKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// An RSA public key (PEM SubjectPublicKeyInfo) from a regular file; null
// when there is none.
PublicKey ReadPublicKey(std::string const& path);

enum class ReadResult {
    Read,
    Unreadable,
    TooLarge, // over `maxLength` bytes
};
// Reads a whole regular file of at most `maxLength` bytes.
ReadResult ReadBytesFromFile(std::string const& path, std::size_t maxLength, std::string& bytes);

// True only when `signature` is the key's signature over every byte of `data`.
bool VerifyIt(std::string const& data, std::string const& signature, EVP_PKEY* key);

} // namespace Quarl::update
