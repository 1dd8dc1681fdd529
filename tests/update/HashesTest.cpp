#include "Hashes.h"
#include "UpdateFixture.h"

#include <algorithm>
#include <cctype>

using namespace Quarl::update;

namespace {

class Hashes : public UpdateTesting::UpdateFixture
{
};

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return text;
}

} // namespace

TEST_F(Hashes, PublishedTestVectors)
{
    struct Case
    {
        std::string input;
        char const* md5;
        char const* sha256;
    } const cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "a", "0cc175b9c0f1b6a831c399e269772661", nullptr },
        { "abc", "900150983cd24fb0d6963f7d28e17f72",
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
            nullptr },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a", nullptr },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { std::string(1000000, 'a'), nullptr, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.input.substr(0, 20));
        std::string const file = write("vector", testCase.input);
        std::string text;
        if (testCase.md5 != nullptr) {
            ASSERT_TRUE(MD5Hash(file, text));
            EXPECT_EQ(testCase.md5, text);
        }
        if (testCase.sha256 != nullptr) {
            ASSERT_TRUE(SHA256Hash(file, text));
            EXPECT_EQ(testCase.sha256, text);
        }
    }
}

TEST_F(Hashes, AgreeWithCoreutilsAcrossBlockEdges)
{
    for (std::size_t const size : { 0u, 255u, 256u, 257u, 4095u, 4096u, 4097u, 65537u }) {
        SCOPED_TRACE(size);
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::string const file = write("sized", content);
        std::string md5, sha256;
        ASSERT_TRUE(MD5Hash(file, md5));
        ASSERT_TRUE(SHA256Hash(file, sha256));
        EXPECT_EQ(output({ "/usr/bin/md5sum", file }).substr(0, 32), md5);
        EXPECT_EQ(output({ "/usr/bin/sha256sum", file }).substr(0, 64), sha256);
    }
}

TEST_F(Hashes, ExpectedTextMustMatchExactly)
{
    std::string const file = write("file", "firmware");
    std::string md5, sha256;
    ASSERT_TRUE(MD5Hash(file, md5));
    ASSERT_TRUE(SHA256Hash(file, sha256));
    EXPECT_TRUE(MD5Check(file, md5));
    EXPECT_TRUE(SHA256Check(file, sha256));
    EXPECT_FALSE(MD5Check(file, upper(md5)));
    EXPECT_FALSE(SHA256Check(file, upper(sha256)));
    EXPECT_FALSE(MD5Check(file, ""));
    EXPECT_FALSE(SHA256Check(file, sha256 + "0"));
}

TEST_F(Hashes, UnreadablePathsHaveNoHash)
{
    makeFolder("folder");
    for (std::string const& name : { path("folder"), path("missing") }) {
        std::string text = "untouched";
        EXPECT_FALSE(MD5Hash(name, text)) << name;
        EXPECT_FALSE(SHA256Hash(name, text)) << name;
        EXPECT_FALSE(MD5Check(name, "d41d8cd98f00b204e9800998ecf8427e")) << name;
        EXPECT_EQ("untouched", text);
    }
}
