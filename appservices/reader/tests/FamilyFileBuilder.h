/*
 * Builds the two big-endian files the reader takes in, byte by byte, so a test can predict an
 * offset and then damage a chosen field. A FamilyFile starts with 512 bytes of model code, tag and
 * empty directory; its chunk methods append chunks and enter them in the directory, so the order
 * of calls is the order in the file. Positions known later are written as 0 and filled in with
 * put32. CompanionFile does the same for samples, and FileGuard puts bytes under a path.
 * FakeServer keeps what the reader hands over and answers with results the test sets.
 */
#pragma once
// Family project files and their companion waveform files, built byte by byte
// (big-endian) for the reader tests, and a content server with fake conversions and
// fake wave memory.
#include "appservices/reader/NeblaCategoryConversion.h"
#include "appservices/reader/NeblaProjectFile.h"
#include "appservices/reader/NeblaWaveformFile.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace familytest {

using namespace ContSrv_tollan;

class Bytes {
public:
    std::vector<UINT8> b;
    UINT32 here() const { return static_cast<UINT32>(b.size()); }
    void u8(UINT32 v) { b.push_back(static_cast<UINT8>(v)); }
    void u16(UINT32 v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(UINT32 v) {
        u16(v >> 16);
        u16(v);
    }
    void zeros(UINT32 n) { b.insert(b.end(), n, 0); }
    void fill(UINT32 n, UINT8 v) { b.insert(b.end(), n, v); }
    // Text padded (or cut) to width with pad bytes.
    void text(std::string const& s, UINT32 width, UINT8 pad = 0) {
        for (UINT32 i = 0; i < width; ++i) b.push_back(i < s.size() ? static_cast<UINT8>(s[i]) : pad);
    }
    void raw(std::vector<UINT8> const& v) { b.insert(b.end(), v.begin(), v.end()); }
    // Overwrites four bytes that are already there. The vector does not grow here, so the field
    // has to be appended first, for instance as a 0.
    void put32(UINT32 at, UINT32 v) {
        b[at] = UINT8(v >> 24);
        b[at + 1] = UINT8(v >> 16);
        b[at + 2] = UINT8(v >> 8);
        b[at + 3] = UINT8(v);
    }
};

// One entry as it goes into both halves of a chunk pair. The reader compares the keys of the two
// halves, so both should be built from the same list.
struct FamilyEntry {
    FamilyEntry(std::string name, UINT32 number, UINT32 key, std::vector<UINT8> data = {},
                UINT32 sizeOverride = 0xFFFFFFFFu)
        : name(std::move(name)), number(number), key(key), data(std::move(data)), sizeOverride(sizeOverride) {}
    std::string name;
    UINT32 number = 0;
    UINT32 key = 0;
    std::vector<UINT8> data;                 // the entry's data bytes
    std::vector<std::array<UINT8, 32>> subs; // sub-records of its data record
    // 0xFFFFFFFF means no override. Another value lets the entry record state a size that differs
    // from the data written.
    UINT32 sizeOverride;                     // entry record's size instead of data.size()
    UINT8 namePad = ' ';
};

// The key goes to byte 4 and the index to byte 8, high byte first: key 0x200 gives 0, 0, 2, 0. The
// identifier needs at least four characters, since four are copied.
inline std::array<UINT8, 32> subRecord(char const* id, UINT32 key, UINT32 index) {
    std::array<UINT8, 32> s{};
    std::memcpy(s.data(), id, 4);
    for (int i = 0; i < 4; ++i) {
        s[4 + i] = UINT8(key >> (24 - 8 * i));
        s[8 + i] = UINT8(index >> (24 - 8 * i));
    }
    return s;
}

// Voice data of `size` bytes with its category pair at bytes 12 and 13.
inline std::vector<UINT8> voiceData(UINT8 main, UINT8 sub, UINT32 size = 24, UINT8 fill = 0x11) {
    std::vector<UINT8> d(size, fill);
    // Bytes 12 and 13 must exist, so size has to be at least 14.
    d[12] = main;
    d[13] = sub;
    return d;
}

class FamilyFile {
public:
    Bytes f;
    UINT32 directoryRecords = 0;

    // 48 + 4 + 76 + 384 = 512 bytes, where the first chunk starts. The tag is at 48 and the
    // directory at 128, with room for 48 records of 8 bytes. A record left at zero ends the
    // directory for the reader.
    explicit FamilyFile(std::string const& model = "B2951") {
        f.text(model, 5);
        f.zeros(43);
        f.text("QTLB", 4);
        f.zeros(76);
        f.zeros(384);
    }
    void dir(std::string const& id, UINT32 offset) {
        // Record n is at 128 + 8 * n, so the third one goes to 144. A 49th would land at 512, in
        // the first chunk.
        UINT32 at = 128 + 8 * directoryRecords++;
        for (int i = 0; i < 4; ++i) f.b[at + i] = static_cast<UINT8>(id[i]);
        f.put32(at + 4, offset);
    }
    static UINT32 sizeOf(FamilyEntry const& e) {
        return e.sizeOverride != 0xFFFFFFFFu ? e.sizeOverride : static_cast<UINT32>(e.data.size());
    }
    UINT32 entryChunk(std::string const& code, std::vector<FamilyEntry> const& entries) {
        UINT32 at = f.here();
        dir("E" + code, at);
        f.text("E" + code, 4);
        // The size counts the 32-byte header too: one entry gives 64, no entries give 32.
        f.u32(32 + 32 * static_cast<UINT32>(entries.size()));
        f.zeros(24);
        for (auto const& e : entries) {
            f.text(e.name, 16, e.namePad);
            f.u32(e.number);
            f.u32(sizeOf(e));
            f.u32(0); // replaced by the data chunk's record offset
            f.u32(e.key);
        }
        return at;
    }
    // Data chunk: header, one record (with its sub-records) per entry, then the data.
    UINT32 dataChunk(std::string const& code, std::vector<FamilyEntry> const& entries) {
        UINT32 at = f.here();
        dir("D" + code, at);
        f.text("D" + code, 4);
        f.zeros(28);
        // The data begins after the last record, and sub-records make the records vary in length,
        // so the places of the offset fields are kept here and filled in below.
        std::vector<UINT32> offsetAt;
        for (auto const& e : entries) {
            f.u32(e.key);
            f.u32(static_cast<UINT32>(e.subs.size()));
            offsetAt.push_back(f.here());
            f.u32(0);
            f.zeros(20);
            for (auto const& s : e.subs) f.raw(std::vector<UINT8>(s.begin(), s.end()));
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Offsets count from the start of the chunk, not of the file. With one entry and no
            // sub-records the data is at 32 + 32 = 64.
            f.put32(offsetAt[i], f.here() - at);
            f.raw(entries[i].data);
        }
        return at;
    }
    void chunks(std::string const& code, std::vector<FamilyEntry> const& entries) {
        entryChunk(code, entries);
        dataChunk(code, entries);
    }
    // A sample-voice table chunk: one 128-slot table per entry.
    void sampleVoiceChunk(std::string const& code, std::vector<FamilyEntry> const& tables,
                          std::vector<std::vector<UINT16>> const& waves) {
        entryChunk(code, tables);
        UINT32 at = f.here();
        dir("D" + code, at);
        f.text("D" + code, 4);
        f.zeros(28);
        std::vector<UINT32> offsetAt;
        for (auto const& t : tables) {
            f.u32(t.key);
            f.u32(0);
            offsetAt.push_back(f.here());
            f.u32(0);
            f.zeros(20);
        }
        for (std::size_t i = 0; i < tables.size(); ++i) {
            f.put32(offsetAt[i], f.here() - at);
            // Slots past the end of the list become 0xFFFF, which the reader passes over as empty.
            // waves needs one list for each table.
            for (UINT32 s = 0; s < 128; ++s) f.u16(s < waves[i].size() ? waves[i][s] : 0xFFFF);
        }
    }
    struct Arpeggio {
        UINT32 slot;
        UINT8 category;
        std::string name;
        std::array<UINT32, 4> trackLengths; // 0: no track
    };
    // The arpeggio chunk; returns the table's file position.
    UINT32 arpeggioChunk(std::vector<Arpeggio> const& arps, std::vector<FamilyEntry> const& entries = {}) {
        entryChunk("ARP", entries);
        UINT32 at = f.here();
        dir("DARP", at);
        f.text("DARP", 4);
        f.zeros(60);
        UINT32 table = f.here();
        f.zeros(256 * 20);
        // Addresses are relative to the table with a constant added, so the first byte behind the
        // 5120-byte table is stored as 0x8C6E1A48 + 5120. A plain 0 is left to mean no address.
        auto address = [&](UINT32 filePosition) { return filePosition - table + 0x8C6E1A48u; };
        for (auto const& a : arps) {
            // A record is four track addresses and, at byte 16, the header address. Slot 5 is at
            // table + 100; a slot must be below 256.
            UINT32 record = table + a.slot * 20;
            for (int t = 0; t < 4; ++t) {
                if (!a.trackLengths[t]) continue;
                f.put32(record + 4 * t, address(f.here()));
                f.fill(a.trackLengths[t], static_cast<UINT8>(0xA0 + t));
            }
            // The header goes straight after the last track, so a track's length can be found as
            // the difference of two addresses.
            f.put32(record + 16, address(f.here()));
            f.u8(a.category);
            f.zeros(2);
            f.text(a.name, 8);
            // Category, zeros and name make 11 bytes; this brings the header to 53.
            f.fill(53 - 11, 0xEE);
        }
        return table;
    }
    void systemChunk(UINT32 key, std::vector<std::string> const& multiNames) {
        // The 999 in the entry record is not the length of the settings, which are 3095 bytes. The
        // tests expect 3095, so the reader must not take the size from this record.
        FamilyEntry sys{"System", 0, key, {}, 999};
        entryChunk("SYS", {sys});
        UINT32 at = f.here();
        dir("DSYS", at);
        f.text("DSYS", 4);
        f.zeros(28);
        f.u32(key);
        f.u32(1);
        f.u32(96); // the settings follow the record and its one sub-record
        f.zeros(20);
        f.zeros(32);
        f.fill(3095, 0x5A);
        for (UINT32 m = 0; m < 32; ++m) {
            // Name and rest make 1507 bytes, so multi m begins 3095 + m * 1507 bytes after the
            // start of the settings. A name not given becomes ten zero bytes.
            f.text(m < multiNames.size() ? multiNames[m] : "", 10);
            f.fill(1497, static_cast<UINT8>(m));
        }
    }
    // Waveform chunks: entry k uses table index `indexes[k]` of the companion file.
    void waveformChunks(std::vector<FamilyEntry> const& waveforms, std::vector<UINT32> const& indexes) {
        entryChunk("WFM", waveforms);
        UINT32 at = f.here();
        dir("DWFM", at);
        f.text("DWFM", 4);
        f.zeros(28);
        // Each waveform takes 64 bytes: a record with one sub-record, whose first four bytes hold
        // the table index. The samples are in the companion file, so the record's offset stays 0.
        for (std::size_t k = 0; k < waveforms.size(); ++k) {
            f.u32(waveforms[k].key);
            f.u32(1);
            f.u32(0);
            f.zeros(20);
            f.u32(indexes[k]);
            f.zeros(28);
        }
    }
    std::unique_ptr<Data> image() const { return imageOf(f.b, static_cast<UINT32>(f.b.size())); }
    // A length below bytes.size() gives the file cut at that point; it must not be larger.
    static std::unique_ptr<Data> imageOf(std::vector<UINT8> const& bytes, UINT32 length) {
        auto d = std::make_unique<Data>(OpenMode_Read, length);
        if (length) std::memcpy(d->getPointer(), bytes.data(), length);
        return d;
    }
};

// The two bytes go into the sample's header and decide its kind. With byte31 = 0x40 bit 6 is set,
// sampleKind gives 2 * 0 + 1 = 1 and the sample is not sent; both at 0 give kind 0.
struct Sample {
    std::vector<UINT8> data;
    UINT8 byte30 = 0;
    UINT8 byte31 = 0;
};

// A companion waveform file: the sample table, then each waveform's sample records.
class CompanionFile {
public:
    Bytes f;
    // The table starts at 512 with 16 bytes per waveform. Sample positions are filled in later
    // and, unlike the offsets in a data chunk, count from the start of the file.
    explicit CompanionFile(std::vector<std::vector<Sample>> const& waveforms, bool endRecord = true) {
        f.zeros(48);
        f.text("QTLB", 4);
        f.zeros(512 - 52);
        std::vector<UINT32> offsetAt;
        for (auto const& w : waveforms) {
            offsetAt.push_back(f.here());
            f.u32(0);
            f.u32(static_cast<UINT32>(w.size()));
            f.zeros(8);
        }
        if (endRecord) {
            f.u32(0xFFFFFFFFu);
            f.zeros(12);
        }
        for (std::size_t i = 0; i < waveforms.size(); ++i) {
            f.put32(offsetAt[i], f.here());
            for (auto const& s : waveforms[i]) {
                f.u32(static_cast<UINT32>(s.data.size()));
                f.zeros(12);
                UINT32 header = f.here();
                f.fill(64, 0x40);
                // Needed even for 0: the fill value 0x40 left in byte 31 would have bit 6 set and
                // make the sample kind 1.
                f.b[header + 30] = s.byte30;
                f.b[header + 31] = s.byte31;
                f.raw(s.data);
                // 17 bytes get 15 more and 5000 get 8. The outer % 16 turns the 16 that a full
                // multiple would get into 0. The size field keeps the unpadded count.
                f.zeros(static_cast<UINT32>((16 - s.data.size() % 16) % 16));
            }
        }
    }
};

inline std::vector<UINT8> counting(UINT32 n, UINT8 start = 0) {
    std::vector<UINT8> v(n);
    // Values wrap after 255, so in a run from 0 a byte tells its own position modulo 256.
    for (UINT32 i = 0; i < n; ++i) v[i] = static_cast<UINT8>(start + i);
    return v;
}

// Registers bytes as a file of the content file layer under a path of its own.
class FileGuard {
public:
    FileGuard(std::string path, std::vector<UINT8> const& bytes) : path_(std::move(path)) {
        // Clears what an earlier guard put at the path, so a second guard for the same path
        // replaces the file.
        File::remove(path_.c_str());
        File::setFile(path_.c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
    }
    ~FileGuard() { File::remove(path_.c_str()); }
    FileGuard(FileGuard const&) = delete;
    FileGuard& operator=(FileGuard const&) = delete;
    std::string const& path() const { return path_; }

private:
    std::string path_;
};

// A content server whose conversions and wave memory are fakes that record their calls.
class FakeServer : public Server {
public:
    FakeServer(EvtSrv_tollan::EventPortManager* manager, std::string const& root)
        : Server(manager, 4, 2, 4, 4, 4, 2, 2, (root + "/preset").c_str(), (root + "/user").c_str(), true) {}
    // Ends the thread while the vectors below exist and the overrides still apply; after this body
    // virtual calls reach Server's own versions.
    ~FakeServer() override { stopSaveLoadThread(); }

    _ContSrvResult createDataFilename(_ContType type, UINT32 number, std::string& name) override {
        UINT32 t = type;
        // Family voice kinds are named as voices.
        if (t >= ContType_DrumVoice && t <= ContType_SongSampleVoice) t = ContType_Voice;
        return Server::createDataFilename(static_cast<_ContType>(t), number, name);
    }

    struct Conversion {
        bool jq;
        UINT32 type;
        std::vector<UINT8> source;
    };
    std::vector<Conversion> conversions;
    _ContSrvResult conversionResult = 1;
    _ContSrvResult convertFromNeblaKV(_ContType type, Data& source, Data& destination) override {
        return convert(false, type, source, destination);
    }
    _ContSrvResult convertFromNeblaJQ(_ContType type, Data& source, Data& destination) override {
        return convert(true, type, source, destination);
    }
    std::vector<std::vector<UINT8>> waveformSources;
    _ContSrvResult convertFromNeblaKVWaveform(Data& source, WaveformData&) override {
        waveformSources.emplace_back(source.getPointer(), source.getPointer() + source.getSize());
        return conversionResult;
    }
    UINT32 exchanges = 0;
    _ContSrvResult exchangeWaveformNumber(Data&, std::map<UINT32, UINT32> const&) override {
        ++exchanges;
        return 1;
    }
    bool userVoice = false;
    UINT32 userVoiceQuestions = 0;
    bool isUserVoiceInPerformance(Data&) override {
        ++userVoiceQuestions;
        return userVoice;
    }
    std::vector<std::vector<ProjectFile::_WaveInfo>> keybankInfos;
    _ContSrvResult setWaveInfoToKeybank(WaveformData&, std::vector<ProjectFile::_WaveInfo> const& infos) override {
        keybankInfos.push_back(infos);
        return 1;
    }
    struct Piece {
        std::vector<UINT8> bytes;
        UINT32 waveId;
        UINT32 offset;
    };
    std::vector<Piece> pieces;
    _ContSrvResult waveMemoryResult = 1;
    _ContSrvResult sendWaveImageToMemory(UINT8 const* block, UINT32 length, UINT32 waveId, UINT32 offset) override {
        pieces.push_back({std::vector<UINT8>(block, block + length), waveId, offset});
        return waveMemoryResult;
    }
    using Server::setWorkFolder;

private:
    _ContSrvResult convert(bool jq, _ContType type, Data& source, Data& destination) {
        // Recorded before the result is looked at, so a test can check what a failing conversion
        // was given.
        conversions.push_back({jq, type, std::vector<UINT8>(source.getPointer(), source.getPointer() + source.getSize())});
        if (conversionResult != 1) return conversionResult;
        // The conversion is a plain copy, so the file written from it has the size of its source.
        destination.write(source.getPointer(), source.getSize());
        destination.rewind();
        return 1;
    }
};

// The converter's categories, reduced to something a test can predict: voice main
// and sub swapped, performance category c as main c + 1, sub 2.
class FakeCategories : public NeblaCategoryConversion {
public:
    // The low byte is the main category, the high byte the sub: the pair 3, 4 gives main 4, sub 3.
    // The swap lets a test see that the converter was asked and the raw bytes were not used.
    UINT16 getVoiceCategory(UINT8 main, UINT8 sub) const override { return static_cast<UINT16>(sub | (main << 8)); }
    UINT16 getPerformanceCategory(UINT8 c) const override { return static_cast<UINT16>((c + 1) | (2 << 8)); }
};

} // namespace familytest
