#pragma once

#include <string>

// File hashes that bind installed files to a verified package description,
// written as lower-case hexadecimal digits.
namespace Quarl::update {

// False when the path is not a readable regular file.
bool MD5Hash(std::string const& path, std::string& text);
bool SHA256Hash(std::string const& path, std::string& text);

// The file's hash equals `expected` exactly (case matters).
bool MD5Check(std::string const& path, std::string const& expected);
bool SHA256Check(std::string const& path, std::string const& expected);

// The SHA-256 of bytes already read.
std::string SHA256Text(std::string const& bytes);

} // namespace Quarl::update
