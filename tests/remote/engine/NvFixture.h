// A non-volatile store over a throw-away root with the nv and config
// folders, restarted (defaults, then a load) at the start of each test.
#pragma once

#include "NvFile.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "nv.h"

#include "../../support/DeviceNodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class NvFixture : public ::testing::Test
{
protected:
    static constexpr const char* MAC = "02:4B:53:00:00:01";

    void SetUp() override
    {
        char pattern[] = "/tmp/kestrune-nv-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/home/Kestrune/nv");
        std::filesystem::create_directories(m_root + "/home/Kestrune/config");
        nv::setRoot(m_root);
        nv::setMacDefault(MAC);
        nv::setWriteFunction(nullptr);
        RemoteSettings::install(nullptr);
        RemoteStatus::instance().clear();
        // Faults found by a load are queued at once, as after power-on.
        RemoteStatus::instance().releaseStartupErrors();
        nv::init();
    }

    void TearDown() override
    {
        nv::setWriteFunction(nullptr);
        nv::setRoot(m_root + "/gone");
        std::filesystem::remove_all(m_root);
    }

    std::string path(const std::string& fixedPath) const { return m_root + fixedPath; }
    std::string nvFile(const std::string& group) const { return path("/home/Kestrune/nv/" + group + ".yml"); }
    // The root's own node of the device: a test never links to the host's.
    std::string device(Testing::MemoryDevice device) const
    {
        const std::string node = path(Testing::testDevicePath(device));
        std::filesystem::create_directories(std::filesystem::path(node).parent_path());
        EXPECT_TRUE(std::filesystem::is_character_file(node) || Testing::makeDeviceNode(node, device)) << node;
        return node;
    }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void write(const std::string& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    // Item lines with the checksum line that makes them a sound group file.
    static std::string withChecksum(const std::string& lines)
    {
        unsigned short crc = 0;
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            crc = nv::crcOf(crc, line);
        return lines + "checksum: " + std::to_string(crc) + "\n";
    }

    // The errors queued so far, as their texts.
    static std::vector<std::string> queuedErrors()
    {
        std::vector<std::string> texts;
        for (RemoteError error = RemoteStatus::instance().popError(); error.code() != 0;
             error = RemoteStatus::instance().popError())
            texts.push_back(error.text());
        return texts;
    }

    // Every group written from the current values, so that a restart loads
    // them all.
    static void saveEverything() { ASSERT_TRUE(nv::save(nv::EVERYTHING_GROUP, nv::CURRENT)); }

    static int intValue(nv::NV_ITEM item, nv::NV_SET set = nv::CURRENT)
    {
        int value = -1;
        nv::get(item, &value, set);
        return value;
    }

    static std::string blockValue(nv::NV_ITEM item)
    {
        unsigned char buffer[nv::BLOCK_SIZE];
        const unsigned int length = nv::get(item, buffer, sizeof buffer, nv::CURRENT);
        return std::string(reinterpret_cast<char*>(buffer), length);
    }

    std::string m_root;
};
