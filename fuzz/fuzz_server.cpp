// The content server's requests as it receives them from a client port: the first
// input byte is the request number, the second picks how it comes (with a reply
// holder or not, which client sends it, the payload's byte order); the rest is the
// payload, exactly as long as the client made it.
#include "FuzzServer.h"

#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace ContSrv_tollan;
using tollan_fuzz::check;

// Requests may touch the disk (folders, renames, links): the server's folders lie
// in a private, empty folder of its own, so nothing outside it can change.
char const* sandbox() {
    static std::string folder = [] {
        char name[] = "/tmp/tollan-fuzz-server-XXXXXX";
        if (!mkdtemp(name)) tollan_fuzz::fail("mkdtemp");
        return std::string(name);
    }();
    return folder.c_str();
}

tollan_fuzz::FuzzServer& server() {
    static tollan_fuzz::FuzzServer s(sandbox());
    return s;
}

char const* const sources[] = {ClientName_Mms, ClientName_Cms, "Port_Unknown@fuzz", ""};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    server();
    // An empty sandbox goes at the end; one with anything in it stays for a look.
    std::atexit([] { rmdir(sandbox()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    UINT32 const event = data[0];
    UINT8 const how = data[1];
    UINT32 const n = static_cast<UINT32>(size - 2);

    EvtSrv_tollan::MemoryHolder payload(how & 4 ? EvtSrv_tollan::MemoryEndianReversed
                                                 : EvtSrv_tollan::MemoryEndianDefault,
                                        n);
    payload.setUsed(n);
    if (n) std::memcpy(payload.getPointer(), data + 2, n);
    payload.rewind();
    EvtSrv_tollan::MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);

    bool const withReply = how & 1;
    char const* source = (how & 2) ? nullptr : sources[(how >> 3) & 3];
    EvtSrv_tollan::EventResult const r =
        server().receiveMain(source, event, (how & 0x20) ? nullptr : &payload, withReply ? &reply : nullptr);
    check(r == EvtSrv_tollan::EvtResult_Done || r == EvtSrv_tollan::EvtResult_NotHandled,
          "a request answered with an unknown result");
    check(payload.getSizeIncludeHeader() == n + EvtSrv_tollan::EventHeaderSize, "a request's payload changed size");
    check(reply.getSize() <= 1u << 20, "a reply out of all proportion");
    return 0;
}
