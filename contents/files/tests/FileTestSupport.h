#pragma once
// Each test works below its own path prefix in the process-wide file tables and
// removes it afterwards, so tests do not see each other's files.
#include "contents/files/File.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class VirtualFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::string("/t/") + info->test_suite_name() + "." + info->name() + "/";
    }
    void TearDown() override { ContSrv_tollan::File::remove((root + "*").c_str()); }

    std::string path(std::string const& name) const { return root + name; }

    static void put(std::string const& p, std::vector<UINT8> const& bytes) {
        ContSrv_tollan::File::setFile(p.c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
    }
    static std::vector<UINT8> contentOf(std::string const& p) {
        ContSrv_tollan::File f(p.c_str(), ContSrv_tollan::OpenMode_Read);
        std::vector<UINT8> bytes(f.getSize());
        if (!bytes.empty()) f.fread(bytes.data(), 1, static_cast<UINT32>(bytes.size()));
        return bytes;
    }

    std::string root;
};
