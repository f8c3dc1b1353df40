// Writes the seed corpora of the fuzz targets with the real writers:
//   fuzz_seeds <folder>   makes <folder>/<target>/<seed> for every target.
#include "FuzzModelTree.h"
#include "FuzzServer.h"

#include "contents/files/AiffFile.h"
#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"
#include "contents/files/WavFile.h"
#include "services/events/Convertor.h"
#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;
using namespace ContSrv_tollan;
namespace Evt = EvtSrv_tollan;

std::string root;
int written = 0;

bool makeFolder(std::string const& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

void save(char const* target, char const* name, Bytes const& bytes) {
    std::string folder = root + "/" + target;
    if (!makeFolder(root) || !makeFolder(folder)) {
        std::fprintf(stderr, "fuzz_seeds: cannot make %s\n", folder.c_str());
        std::exit(1);
    }
    std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    ++written;
}

// ---------------------------------------------------------------- events

// Selector nibbles of the event target, in the order the decodes run.
enum Op : UINT64 {
    OpBool = 0, OpChar, OpU8, OpS16, OpU16, OpS32, OpU32, OpArrayU32, OpArrayS16, OpArrayU8,
    OpWords3, OpBoundedString, OpString, OpSkip, OpRewind, OpFlags
};

UINT64 selectorOf(std::vector<UINT64> const& ops) {
    UINT64 s = 0;
    for (std::size_t i = 0; i < ops.size() && i < 16; ++i) s |= ops[i] << (4 * i);
    // The rest repeats the last decode until the payload is used up.
    for (std::size_t i = ops.size(); i < 16; ++i) s |= UINT64(OpRewind == ops.back() ? OpU32 : ops.back()) << (4 * i);
    return s;
}

Bytes event(Evt::MemoryHolder& payload, Evt::_event_type_t type, UINT64 selector, UINT8 flags = 0) {
    Evt::_event_header_t h;
    UINT8 const endian = payload.getEndian();
    auto put = [endian](UINT32 v) { return endian == Evt::MemoryEndianReversed ? Evt::detail::reverse32(v) : v; };
    h.setEndian(endian);
    h.unused[0] = flags;
    h.setType(static_cast<Evt::_event_type_t>(put(type)));
    h.setTo(static_cast<SINT32>(put(1)));
    h.setFrom(static_cast<SINT32>(put(2)));
    h.setSize(put(payload.getSize()));
    h.setEvent(put(static_cast<UINT32>(selector)));
    h.setBehavior(put(static_cast<UINT32>(selector >> 32)));
    Bytes out(Evt::EventHeaderSize);
    h.store(out.data());
    out.insert(out.end(), payload.getPointer(), payload.getPointer() + payload.getSize());
    return out;
}

template <class T> void encodeReversed(Evt::MemoryHolder& h, T v) {
    UINT8 bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    UINT8 reversed[sizeof(T)];
    Evt::cvn_reverse_copy(bytes, reversed, sizeof(T));
    std::memcpy(&v, reversed, sizeof(T));
    Evt::Convertor::encodeBase<T>(h, v);
}

void eventSeeds() {
    {
        Evt::MemoryHolder p(64);
        Evt::Convertor::encode(p, std::string("Port_Client@fuzz"));
        Evt::Convertor::encode(p, std::string("Port_Server"));
        save("fuzz_event", "connect", event(p, Evt::EventType_Connect, selectorOf({OpString, OpString})));
    }
    {
        Evt::MemoryHolder p(64);
        Evt::Convertor::encode(p, true);
        Evt::Convertor::encode(p, 'x');
        Evt::Convertor::encode(p, UINT8(200));
        Evt::Convertor::encode(p, SINT16(-300));
        Evt::Convertor::encode(p, UINT16(60000));
        Evt::Convertor::encode(p, SINT32(-70000));
        Evt::Convertor::encode(p, UINT32(0xFFFFFFFEu));
        save("fuzz_event", "scalars",
             event(p, Evt::EventType_Async, selectorOf({OpBool, OpChar, OpU8, OpS16, OpU16, OpS32, OpU32})));
    }
    {
        Evt::MemoryHolder p(128);
        UINT32 words[4] = {1, 2, 3, 0xFFFFFFFFu};
        SINT16 shorts[3] = {-1, 0, 1};
        UINT8 bytes[5] = {1, 2, 3, 4, 5};
        Evt::Convertor::encode(p, UINT32(4));
        Evt::Convertor::encode(p, words, 4);
        Evt::Convertor::encode(p, UINT32(3));
        Evt::Convertor::encode(p, shorts, 3);
        Evt::Convertor::encode(p, UINT32(5));
        Evt::Convertor::encode(p, bytes, 5);
        Evt::Convertor::encode(p, words, 3);
        save("fuzz_event", "arrays",
             event(p, Evt::EventType_Sync, selectorOf({OpArrayU32, OpArrayS16, OpArrayU8, OpWords3})));
    }
    {
        Evt::MemoryHolder p(128);
        Evt::Convertor::encode(p, "bounded", 7);
        Evt::Convertor::encode(p, UINT32(8));
        Evt::Convertor::encode(p, UINT32(0xAAAAAAAAu));
        Evt::Convertor::encode(p, UINT32(0xBBBBBBBBu));
        Evt::Convertor::encode(p, UINT32(7));
        bool flags[2] = {true, false};
        Evt::Convertor::encode(p, flags, 2);
        save("fuzz_event", "string-skip-flags",
             event(p, Evt::EventType_Return, selectorOf({OpBoundedString, OpSkip, OpU32, OpFlags, OpRewind})));
    }
    {
        // Written by a machine of the other byte order.
        Evt::MemoryHolder p(Evt::MemoryEndianReversed, 64);
        encodeReversed<UINT32>(p, 3);
        encodeReversed<UINT32>(p, 0x01020304u);
        encodeReversed<UINT32>(p, 0x05060708u);
        encodeReversed<UINT32>(p, 0x090A0B0Cu);
        encodeReversed<SINT16>(p, -2);
        save("fuzz_event", "reversed", event(p, Evt::EventType_Async, selectorOf({OpArrayU32, OpS16}), 1));
    }
    {
        // Several events back to back, one without payload and one of odd length.
        Evt::MemoryHolder empty(4);
        Evt::MemoryHolder words(32);
        Evt::Convertor::encode(words, UINT32(0x11111111u));
        Evt::Convertor::encode(words, UINT32(0x22222222u));
        Evt::MemoryHolder odd(32);
        Evt::Convertor::encode(odd, UINT32(0x33333333u));
        *odd.convertToPointer(odd.currentOffset(1)) = 0x44; // unpadded: five bytes
        Bytes all = event(words, Evt::EventType_Async, selectorOf({OpU32, OpU32}));
        Bytes b = event(empty, Evt::EventType_Disconnect, selectorOf({OpString}));
        all.insert(all.end(), b.begin(), b.end());
        b = event(odd, Evt::EventType_Async, selectorOf({OpU32, OpU32}));
        all.insert(all.end(), b.begin(), b.end());
        save("fuzz_event", "stream", all);
    }
}

// ---------------------------------------------------------------- configuration files

_ContentInfo info(UINT32 number, std::string name, std::string file, std::vector<std::string> related = {},
                  UINT32 favorite = 0) {
    _ContentInfo c;
    c.contentNumber = number;
    c.contentName = std::move(name);
    c.fileName = std::move(file);
    c.relatedFiles = std::move(related);
    c.favoriteFlag = favorite;
    return c;
}

Bytes fileBytes(char const* path) {
    File f(path, OpenMode_Read);
    Bytes bytes(f.getSize());
    if (!bytes.empty()) f.fread(bytes.data(), 1, static_cast<UINT32>(bytes.size()));
    return bytes;
}

void configurationSeeds() {
    struct Row {
        char const* name;
        ContentInfoList list;
    };
    std::vector<Row> rows = {
        {"empty", {}},
        {"one", {info(1, "Init Voice", "0001-Voice.vce")}},
        {"three",
         {info(0x3F8000, "256:256:Waveform 0001", "3F8000-Voice.vce", {"0001-Waveform.wfm"}, 1),
          info(2, "Pad", "0002-Voice.vce", {"0002-Waveform.wfm", "0003-Waveform.wfm"}),
          info(ContentNumber_Temporary, "", "")}},
    };
    for (auto& row : rows) {
        std::string path = std::string("/seeds/config/") + row.name;
        {
            Configuration_tollan::Temporary file(path.c_str(), OpenMode_Write);
            if (!file.write(row.list)) std::fprintf(stderr, "fuzz_seeds: configuration %s not written\n", row.name);
        }
        save("fuzz_configuration", row.name, fileBytes(path.c_str()));
    }
}

// ---------------------------------------------------------------- containers

Bytes container(tollan_fuzz::FuzzServer& server, std::function<void(ProjectFile&)> const& fill) {
    Data buffer(OpenMode_Write, 4096);
    _ContSrvResult r = 0;
    {
        ProjectFile pf(&buffer, OpenMode_Write, &server, 5, r);
        fill(pf);
        if (pf.flush() != ContSrvResult_Success) std::fprintf(stderr, "fuzz_seeds: a container was not written\n");
    }
    return Bytes(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
}

void dataFile(tollan_fuzz::FuzzServer& server, _ContType type, std::string const& name, Bytes const& bytes) {
    std::string dir;
    server.getWorkDirectory(dir, type);
    File::setFile((dir + name).c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
}

void containerSeeds() {
    tollan_fuzz::FuzzServer server;
    save("fuzz_container", "empty", container(server, [](ProjectFile&) {}));

    dataFile(server, ContType_Voice, "0001-Voice.vce", Bytes(40, 0x11));
    dataFile(server, ContType_Multi, "0001-Multi.mlt", Bytes(24, 0x22));
    dataFile(server, ContType_Performance, "0001-Performance.pfm", Bytes(16, 0x33));
    dataFile(server, ContType_System, "System.sys", Bytes(12, 0x44));
    dataFile(server, ContType_Arpeggio, "0001-Arpeggio.arp", Bytes(8, 0x55));
    save("fuzz_container", "contents", container(server, [](ProjectFile& pf) {
        pf.saveContentData(ContType_Voice, {info(1, "Voice", "0001-Voice.vce", {"0001-Waveform.wfm"})});
        pf.saveContentData(ContType_Multi, {info(1, "Multi", "0001-Multi.mlt")});
        pf.saveContentData(ContType_Performance, {info(1, "Perf", "0001-Performance.pfm")});
        pf.saveContentData(ContType_System, {info(0, "System", "System.sys")});
        pf.saveContentData(ContType_Arpeggio, {info(1, "Arp", "0001-Arpeggio.arp")});
        pf.saveContentData(ContType_Pattern, {info(3, "Empty pattern", "0003-Pattern.ptn")});
    }));

    // Waveforms with their wave images, and a sample voice that plays one.
    WaveformData waveform;
    WaveformData::Keybank kb{};
    kb.sampleLength = 300;
    kb.waveId[0] = 4;
    waveform.addKeybank(kb);
    kb.sampleLength = 9;
    kb.waveId[0] = 5;
    waveform.addKeybank(kb);
    Bytes wf(waveform.getPointer(), waveform.getPointer() + waveform.getSize());
    dataFile(server, ContType_Waveform, "0001-Waveform.wfm", wf);
    dataFile(server, ContType_Voice, "3F8000-Voice.vce", Bytes(40, 0x66));
    save("fuzz_container", "waves", container(server, [](ProjectFile& pf) {
        pf.saveContentData(ContType_Waveform, {info(1, "Wave", "0001-Waveform.wfm")});
        pf.saveContentData(ContType_WaveImage, {info(1, "Wave", "0001-WaveImage.wim")});
        pf.saveContentData(ContType_Voice,
                           {info(0x3F8000, "256:256:Waveform 0001", "3F8000-Voice.vce", {"0001-Waveform.wfm"})});
    }));
    File::remove((std::string(tollan_fuzz::FuzzServer::WorkFolder) + "*").c_str());
}

// ---------------------------------------------------------------- model tree

void modelSeeds() {
    tollan_fuzz::Tree t;
    auto at = [](ModelSrv_tollan::ModelPart& part, UINT32 index) { return static_cast<UINT8*>(part.getMemory(index)); };
    UINT32 const all = ModelSrv_tollan::ModelPartIndex_All;
    auto put = [&](ModelSrv_tollan::ModelPart& part, UINT32 index, auto value) {
        std::memcpy(at(part, index), &value, sizeof value);
    };
    put(t.level, all, UINT8(100));
    put(t.flags, all, UINT16(0x1234));
    put(t.word, all, UINT32(70000));
    put(t.offset, all, SINT32(50));
    std::memcpy(at(t.name, all), "Piano", 6);
    for (UINT32 i = 0; i < 4; ++i) put(t.values, i, UINT8(i + 1));
    put(t.wide, 0, SINT16(3));
    put(t.wide, 2, SINT16(700));
    put(t.inner.detune, all, SINT16(20));
    std::memcpy(at(t.inner.tag, all), "ab", 3);
    for (UINT32 i = 0; i < 3; ++i) put(t.parts[i], all, UINT16(i * 1000));

    struct Row {
        char const* name;
        UINT8 mode;
        ModelSrv_tollan::ModelPart* part;
    };
    Row const rows[] = {
        {"tree-holder", 0x00, &t.node}, {"tree-text", 0x02, &t.node},   {"values-holder", 0x04, &t.values},
        {"values-text", 0x06, &t.values}, {"inner-holder", 0x08, &t.inner}, {"parts-text", 0x0E, &t.parts},
    };
    for (auto const& row : rows) {
        Bytes seed = {row.mode, 0xFF};
        if (row.mode & 2) {
            std::ostringstream out;
            row.part->serialize(out, all);
            std::string text = out.str();
            seed.insert(seed.end(), text.begin(), text.end());
        } else {
            Evt::MemoryHolder out(Evt::EventPayloadSizeDefault);
            row.part->serialize(out, all);
            seed.insert(seed.end(), out.getPointer(), out.getPointer() + out.getSize());
        }
        save("fuzz_model", row.name, seed);
    }
    // One element of the array on its own.
    Evt::MemoryHolder one(16);
    t.values.serialize(one, 2);
    Bytes seed = {0x04, 0x02};
    seed.insert(seed.end(), one.getPointer(), one.getPointer() + one.getSize());
    save("fuzz_model", "values-element", seed);
}

// ---------------------------------------------------------------- sample files

// The first byte of a wave seed: bit 0 picks AIFF, the rest the image block size.
template <class WaveFile> void waveSeed(char const* name, UINT8 first, UINT16 channels, UINT16 bits, bool loop,
                                        UINT32 frames) {
    std::string path = std::string("/seeds/wave/") + name;
    {
        WaveFile f(path.c_str(), OpenMode_Write, 0);
        f.setSampleBlockCount(channels);
        f.setBitsPerSample(bits);
        f.setSampleRate(44100);
        f.setCenterNote(60);
        f.setFineTune(70);
        f.setVolume(100);
        f.setNoteLow(12);
        f.setNoteHigh(100);
        f.setLoopType(loop ? GenericWaveFile::LoopType_Forward : GenericWaveFile::LoopType_None);
        f.setLoopStartPoint(1);
        f.setLoopEndPoint(frames ? frames - 1 : 0);
        f.setSampleLength(frames);
        Bytes image(frames * channels * (bits / 8));
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<UINT8>(i * 13);
        f.initImageReadWrite();
        for (std::size_t at = 0; at < image.size();) {
            UINT32 n = static_cast<UINT32>(image.size() - at < 64 ? image.size() - at : 64);
            if (f.writeImage(image.data() + at, n) != ContSrvResult_Success || n == 0) break;
            at += n;
        }
    }
    Bytes seed = {first};
    Bytes file = fileBytes(path.c_str());
    seed.insert(seed.end(), file.begin(), file.end());
    save("fuzz_wave", name, seed);
}

void waveSeeds() {
    waveSeed<WavFile>("wav-mono16-loop", 0x0E, 1, 16, true, 40);
    waveSeed<WavFile>("wav-stereo8", 0x40, 2, 8, false, 25);
    waveSeed<WavFile>("wav-24bit", 0x02, 1, 24, true, 5);
    waveSeed<AifFile>("aiff-mono16-loop", 0x0F, 1, 16, true, 40);
    waveSeed<AifFile>("aiff-stereo8", 0x41, 2, 8, false, 25);
    File::remove("/seeds/*");
}

// ---------------------------------------------------------------- server requests

// The first byte of a request seed is its number, the second how it comes (bit 0:
// with a reply holder); the rest is the payload as a client encodes it.
void requestSeed(char const* name, UINT32 event, UINT8 how, std::vector<UINT32> const& words) {
    Evt::MemoryHolder payload(64);
    for (UINT32 w : words) Evt::Convertor::encode(payload, w);
    Bytes seed = {static_cast<UINT8>(event), how};
    seed.insert(seed.end(), payload.getPointer(), payload.getPointer() + payload.getSize());
    save("fuzz_server", name, seed);
}

void serverSeeds() {
    requestSeed("cancel-load", EvtTyp_CancelLoad, 1, {7});
    requestSeed("cancel-save", EvtTyp_CancelSave, 1, {8});
    requestSeed("finish-smf-save", EvtTyp_FinishSmfSave, 0, {0, 3, ContSrvResult_Success});
    requestSeed("finish-smf-load", EvtTyp_FinishSmfLoad, 0, {1, 4, ContSrvResult_BadFormat});
    requestSeed("set-last-sample-voice", EvtTyp_SetLastSampleVoice, 0, {0x3F8001});
    requestSeed("request-last-sample-voice", EvtTyp_RequestLastSampleVoice, 1, {});
    requestSeed("request-load-save-flag", EvtTyp_RequestLoadSaveFlag, 1, {});
    requestSeed("load-content", EvtTyp_LoadContent, 1, {1, 2, 3, 4});
    requestSeed("not-a-request", 90, 1, {1});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    root = argv[1];
    eventSeeds();
    configurationSeeds();
    containerSeeds();
    modelSeeds();
    waveSeeds();
    serverSeeds();
    std::printf("fuzz_seeds: %d seeds in %s\n", written, root.c_str());
    return 0;
}
