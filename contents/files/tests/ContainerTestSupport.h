/*
 * Fixture for tests that build a container in memory and read it back. Data files are put into the
 * server's work directory, writeContainer lets a callback save them through a PF and returns the
 * flushed bytes, and openContainer wraps such bytes in a reading PF, on the fixture's own server
 * or on another one. The byte helpers let a test inspect or alter the raw image between the two
 * steps.
 */
#pragma once
#include "FileTestSupport.h"
#include "TestServer.h"

#include "contents/files/Data.h"
#include "contents/files/ProjectFile.h"

#include <cstring>
#include <functional>
#include <memory>

class ContainerTest : public VirtualFilesTest {
protected:
    using Bytes = std::vector<UINT8>;
    using PF = ContSrv_tollan::ProjectFile;

    void SetUp() override {
        VirtualFilesTest::SetUp();
        server.setWorkDirectory(path("work/").c_str());
    }

    static ContSrv_tollan::_ContentInfo info(UINT32 number, std::string name, std::string file,
                                             std::vector<std::string> related = {}) {
        ContSrv_tollan::_ContentInfo c;
        c.contentNumber = number;
        c.contentName = std::move(name);
        c.fileName = std::move(file);
        c.relatedFiles = std::move(related);
        return c;
    }

    // A data file of `type` in the server's work directory.
    void dataFile(ContSrv_tollan::_ContType type, std::string const& name, Bytes const& bytes) {
        std::string dir;
        server.getWorkDirectory(dir, type);
        // The name is appended directly, so getWorkDirectory has to deliver the directory with its
        // trailing separator.
        put(dir + name, bytes);
    }
    Bytes dataFileOf(TestServer& s, ContSrv_tollan::_ContType type, std::string const& name) {
        std::string dir;
        s.getWorkDirectory(dir, type);
        return contentOf(dir + name);
    }

    // Writes a container with what `fill` saves into it; the result of the write.
    ContSrv_tollan::_ContSrvResult writeContainer(Bytes& out, std::function<void(PF&)> const& fill,
                                                  UINT32 jobId = 5) {
        ContSrv_tollan::Data buffer(ContSrv_tollan::OpenMode_Write, 4096);
        ContSrv_tollan::_ContSrvResult r = 0;
        ContSrv_tollan::_ContSrvResult written;
        {
            PF pf(&buffer, ContSrv_tollan::OpenMode_Write, &server, jobId, r);
            // ASSERT_EQ cannot be used here because it returns without a value and this function
            // has a result.
            EXPECT_EQ(r, 1u);
            pf.setProgressPortIndex(3);
            fill(pf);
            written = pf.flush();
        }
        // The bytes are copied after the inner block has destroyed the PF, so anything it still
        // does to the buffer on destruction is included.
        out.assign(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
        return written;
    }

    // Members are destroyed in reverse order, so the PF goes before the Data it was given a
    // pointer to. Check result before using the file.
    struct Opened {
        std::unique_ptr<ContSrv_tollan::Data> data;
        std::unique_ptr<PF> file;
        ContSrv_tollan::_ContSrvResult result = 0;
    };
    Opened openContainer(Bytes const& bytes, TestServer& s) {
        Opened o;
        o.data = std::make_unique<ContSrv_tollan::Data>(ContSrv_tollan::OpenMode_Read, static_cast<UINT32>(bytes.size()));
        // A Data made for reading already has its full size, so the bytes can be placed through
        // its pointer. An empty vector may hand out a null pointer, which memcpy must not get.
        if (!bytes.empty()) std::memcpy(o.data->getPointer(), bytes.data(), bytes.size());
        o.file = std::make_unique<PF>(o.data.get(), ContSrv_tollan::OpenMode_Read, &s, 9, o.result);
        return o;
    }
    Opened openContainer(Bytes const& bytes) { return openContainer(bytes, server); }

    // Big-endian: the bytes 00 00 01 02 give 258. Nothing checks the range, so at + 3 must lie
    // inside the vector; setWord is the exact inverse.
    static UINT32 word(Bytes const& b, std::size_t at) {
        return (UINT32(b[at]) << 24) | (UINT32(b[at + 1]) << 16) | (UINT32(b[at + 2]) << 8) | b[at + 3];
    }
    static void setWord(Bytes& b, std::size_t at, UINT32 v) {
        b[at] = UINT8(v >> 24);
        b[at + 1] = UINT8(v >> 16);
        b[at + 2] = UINT8(v >> 8);
        b[at + 3] = UINT8(v);
    }
    static std::string text(Bytes const& b, std::size_t at, std::size_t n) {
        return std::string(reinterpret_cast<char const*>(b.data() + at), n);
    }

    TestServer server;
};
