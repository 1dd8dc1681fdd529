#include "AuxInfo.h"
#include "UpdateErrors.h"
#include "UpdateFixture.h"

#include <functional>

using namespace Quarl::update;

namespace {

class Signature : public UpdateTesting::UpdateFixture
{
protected:
    static constexpr char const* DESCRIPTION = "SectionList\nSequence = App\n\nApp\nOperation = Reboot\n";

    void SetUp() override
    {
        signer = makeKey("signer.key", "rsa2048");
        installedKey = signer + ".pub";
    }

    // The description and its signature as a package holds them.
    std::string description() const { return path("firmware/AuxInfo.txt"); }
    std::string signature() const { return description() + ".sha256"; }
    void package(std::string const& content) const
    {
        write("firmware/AuxInfo.txt", content);
        sign(description(), signer);
    }
    int load(AuxInfo& info) const { return LoadAuxInfo(description(), signature(), installedKey, info); }

    std::string signer;
    std::string installedKey;
};

} // namespace

TEST_F(Signature, OnlyTheUntouchedPackageWithTheInstrumentKeyPasses)
{
    std::string const other = makeKey("other.key", "rsa2048");
    std::string const small = makeKey("small.key", "rsa1024");
    std::string const ec = makeKey("ec.key", "ec");
    std::string const der = path("key.der");
    output({ "/usr/bin/openssl", "pkey", "-in", signer, "-pubout", "-outform", "DER", "-out", der });

    std::string const content = DESCRIPTION;
    auto const changed = [&](std::size_t at) {
        std::string bytes = read("firmware/AuxInfo.txt");
        bytes[at] ^= 0x01;
        write("firmware/AuxInfo.txt", bytes);
    };
    struct Case
    {
        char const* name;
        std::function<void()> tamper;
    } const cases[] = {
        { "valid", [] {} },
        { "first byte changed", [&] { changed(0); } },
        { "middle byte changed", [&] { changed(content.size() / 2); } },
        { "last byte changed", [&] { changed(content.size() - 1); } },
        { "description one byte longer", [&] { write("firmware/AuxInfo.txt", content + "\n"); } },
        { "description one byte shorter", [&] { write("firmware/AuxInfo.txt", content.substr(0, content.size() - 1)); } },
        { "signature cut", [&] {
             std::string const bytes = read(signature());
             write("firmware/AuxInfo.txt.sha256", bytes.substr(0, bytes.size() - 1));
         } },
        { "signature empty", [&] { write("firmware/AuxInfo.txt.sha256", ""); } },
        { "signature missing", [&] { std::remove(signature().c_str()); } },
        { "signed by another key", [&] { sign(description(), other); } },
        { "signed over SHA-1", [&] { sign(description(), signer, {}, "-sha1"); } },
        { "signed with PSS padding", [&] { sign(description(), signer, { "-sigopt", "rsa_padding_mode:pss" }); } },
        { "key missing", [&] { installedKey = path("missing.pub"); } },
        { "key not PEM", [&] { installedKey = der; } },
        { "key is EC", [&] {
             sign(description(), ec);
             installedKey = ec + ".pub";
         } },
        { "key is another RSA 1024", [&] { installedKey = small + ".pub"; } },
        { "key is a folder", [&] { installedKey = root(); } },
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        installedKey = signer + ".pub";
        package(content);
        testCase.tamper();
        AuxInfo info;
        int const result = load(info);
        if (&testCase == &cases[0]) {
            EXPECT_EQ(NO_ERROR, result);
            EXPECT_EQ(2u, info.sections.size());
        } else {
            EXPECT_EQ(SIGNATURE_FAILED, result);
            EXPECT_TRUE(info.sections.empty());
        }
    }
}

TEST_F(Signature, DescriptionIsVerifiedBeforeItIsParsed)
{
    std::string const malformed = "Operation = before any section\nSectionList\n";
    write("firmware/AuxInfo.txt", malformed);
    AuxInfo info;
    EXPECT_EQ(SIGNATURE_FAILED, load(info));

    package(malformed);
    EXPECT_EQ(DESCRIPTION_UNREADABLE, load(info));

    package("SectionList\nSequence = " + std::string(512, 'A') + "\n");
    EXPECT_EQ(DESCRIPTION_UNREADABLE, load(info));
}

TEST_F(Signature, DescriptionMustBeASmallRegularFile)
{
    AuxInfo info;
    EXPECT_EQ(DESCRIPTION_UNREADABLE, load(info));

    makeFolder("firmware/AuxInfo.txt");
    EXPECT_EQ(DESCRIPTION_UNREADABLE, load(info));
    std::remove(description().c_str());

    std::string const large = "SectionList\n#" + std::string(MAX_DESCRIPTION_BYTES, 'x') + "\n";
    package(large);
    EXPECT_EQ(DESCRIPTION_TOO_LARGE, load(info));

    // A signature longer than any the instrument's keys make is not read.
    package(DESCRIPTION);
    std::string const bytes = read(signature());
    write("firmware/AuxInfo.txt.sha256", bytes + std::string(MAX_SIGNATURE_BYTES + 1 - bytes.size(), '\0'));
    EXPECT_EQ(SIGNATURE_FAILED, load(info));
}
