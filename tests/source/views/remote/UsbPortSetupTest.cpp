/*
 * Checks how the USB identity is put together from the settings file and from the capabilities.
 * The table test writes a vendor and a product text to the INI file, asks for the identity and
 * compares the two numbers. The other test points the shared capabilities instance at a local
 * object and checks the two text fields.
 */
#include "UsbPortSetup.h"

#include "Paths.h"
#include "setup/Capabilities.h"
#include "setup/SettingsFile.h"
#include "support/TemporaryRoot.h"

#include <QSettings>

#include <gtest/gtest.h>

using Kestrune::SettingsFile;
using Kestrune::UsbPortSetup;

namespace {

class UsbPortSetupTest : public testing::Test
{
protected:
    // A null text leaves its key out, while an empty one is stored as an empty value. Clearing
    // first keeps the ids of the previous case from showing through.
    void writeIds(QString const& vendor, QString const& product)
    {
        QSettings settings(Quarl::Paths::resolve(SettingsFile::PATH), QSettings::IniFormat);
        settings.clear();
        if (!vendor.isNull())
            settings.setValue(UsbPortSetup::VENDOR_ID_KEY, vendor);
        if (!product.isNull())
            settings.setValue(UsbPortSetup::PRODUCT_ID_KEY, product);
        // Puts the values on disk before the caller asks for the identity.
        settings.sync();
    }

    Testing::TemporaryRoot m_root;
};

TEST_F(UsbPortSetupTest, IdsComeFromTheSettingsAndABadOrMissingOneIsNone)
{
    struct Case
    {
        QString vendor;
        QString product;
        std::uint16_t vendorId;
        std::uint16_t productId;
    };
    // Decimal and hexadecimal texts both count. -1 gives 0 and not 65535, so a value outside 16
    // bits is dropped rather than wrapped.
    const Case cases[] = {
        {QStringLiteral("0x1A2B"), QStringLiteral("4660"), 0x1A2B, 4660},
        {QStringLiteral("0xFFFF"), QStringLiteral("0X0001"), 0xFFFF, 1},
        {QString(), QString(), 0, 0},
        {QStringLiteral("0x10000"), QStringLiteral("-1"), 0, 0},
        {QStringLiteral("vendor"), QStringLiteral(""), 0, 0},
    };
    for (const Case& c : cases) {
        writeIds(c.vendor, c.product);
        const usb::Identity identity = UsbPortSetup::identityFromSettings();
        EXPECT_EQ(identity.vendorId, c.vendorId) << c.vendor.toStdString();
        EXPECT_EQ(identity.productId, c.productId) << c.product.toStdString();
    }
}

TEST_F(UsbPortSetupTest, StringsAreTheModelAndTheSerialNumber)
{
    Kestrune::Capabilities capabilities;
    // The instance points at a local object, so it goes back to null before that object ends.
    Kestrune::Capabilities::m_pInstance = &capabilities;
    capabilities.setModelNumberAsEnumeration(Kestrune::Capabilities::MODEL_6170A);
    const usb::Identity identity = UsbPortSetup::identityFromSettings();
    Kestrune::Capabilities::m_pInstance = nullptr;
    EXPECT_EQ(identity.product, "6170A");
    EXPECT_EQ(identity.serialNumber, "000000");
}

} // namespace
