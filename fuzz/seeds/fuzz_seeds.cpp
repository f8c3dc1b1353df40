// Writes the seed corpora of the fuzz targets with the real writers:
//   fuzz_seeds <folder>   makes <folder>/<target>/<seed> for every target.
#include "FuzzDocument.h"
#include "FuzzModelTree.h"
#include "FuzzServer.h"

#include "appservices/converter/ContentConverter.h"
#include "appservices/reader/tests/FamilyFileBuilder.h"
#include "console/tests/EarlierEditorFixtures.h"
#include "host/shell/EditorIPrefsQuery.h"
#include "host/shell/WorkspaceStream.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/VoiceParameterModel.h"
#include "framework/memapi/ParamInfo.h"
#include "platform/coremidi/MIDIServices.h"
#include "services/statemachine/StateActionCodec.h"
#include "services/statemachine/StateTypes.h"
#include "services/stream/PatcherCodec.h"
#include "services/stream/StreamRecords.h"

#include "contents/files/AiffFile.h"
#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/files/ProjectFile.h"
#include "contents/files/WavFile.h"
#include "services/events/Convertor.h"
#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"
#include "addons/maineditor/tree/VoiceClipboard.h"
#include "addons/maineditor/partcommon/ArpeggioSlotRecord.h"
#include "addons/importstore/ImportDragData.h"
#include "addons/maineditor/tree/PageClipboard.h"
#include "framework/utilities/PicturePackFormat.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;
using namespace ContSrv_tollan;
namespace Evt = EvtSrv_tollan;

// Turns sample data into seed files: a generator for each area builds its seeds as bytes in
// memory, mostly a target's head bytes followed by what a real writer produced, and hands them to
// save(), which writes root/target/name. main sets this folder from its argument before the first
// generator runs, so nothing may be saved earlier. Content files made on the way live in File's
// memory and are read back with fileBytes() before they are removed. A seed file that cannot be
// written ends the process with status 1.
std::string root;
// Raised by save() after a seed file has been closed without error, and printed by main at the
// end. It counts calls, so two seeds saved under one target and name would count twice and leave
// one file.
int written = 0;

// mkdir makes the last part of a path and no parents, so the parent must exist already. A path
// that is there already counts as success, which lets the program run again over an old corpus.
// EEXIST also covers a plain file of that name; the fopen in save() fails then.
bool makeFolder(std::string const& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Makes root first and the target's folder second, since makeFolder() creates one level at a time.
// The file is opened with "wb", so a seed left by an earlier run is replaced and not appended to.
// Any failure exits at once, so callers have no result to check and a partly written corpus does
// not end with status 0.
void save(char const* target, char const* name, Bytes const& bytes) {
    std::string folder = root + "/" + target;
    if (!makeFolder(root) || !makeFolder(folder)) {
        std::fprintf(stderr, "fuzz_seeds: cannot make %s\n", folder.c_str());
        std::exit(1);
    }
    std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // The order of the tests matters: a null stream is caught before it is used, and an empty seed
    // skips fwrite, because data() of an empty vector may be null. The result of fclose counts
    // too, since buffered bytes may reach the disk only then and a full disk shows up there.
    if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    ++written;
}

// ---------------------------------------------------------------- events

// Selector nibbles of the event target, in the order the decodes run.
enum Op : UINT64 {
    // The sixteen values run from 0 to 15 and so fill one selector nibble exactly. selectorOf()
    // shifts them in without a mask, so a seventeenth value would spill into the next nibble, and
    // reordering them changes the meaning of seeds already written.
    OpBool = 0, OpChar, OpU8, OpS16, OpU16, OpS32, OpU32, OpArrayU32, OpArrayS16, OpArrayU8,
    OpWords3, OpBoundedString, OpString, OpSkip, OpRewind, OpFlags
};

// Packs the decodes four bits each, the first one in the lowest nibble. {OpArrayU32, OpS16} is 7
// then 3, and the 3 is repeated to the top: 0x3333333333333337. The list must not be empty,
// because the fill reads ops.back(). Entries after the sixteenth are dropped.
UINT64 selectorOf(std::vector<UINT64> const& ops) {
    UINT64 s = 0;
    // The elements are 64 bits wide, so the largest shift, 60 for the sixteenth nibble, is still
    // defined. With 32-bit values it would not be.
    for (std::size_t i = 0; i < ops.size() && i < 16; ++i) s |= ops[i] << (4 * i);
    // The rest repeats the last decode until the payload is used up.
    for (std::size_t i = ops.size(); i < 16; ++i) s |= UINT64(OpRewind == ops.back() ? OpU32 : ops.back()) << (4 * i);
    // A list that ends in OpRewind is filled up with OpU32, since repeating the rewind would start
    // the payload over each time. {OpBoundedString, OpSkip, OpU32, OpFlags, OpRewind} gives
    // 0x66666666666EF6DB.
    return s;
}

// Builds one whole event, header first and payload behind it. The header takes its byte order from
// the payload holder, so both halves look as if one machine wrote them. The 64-bit selector does
// not fit one header word: its low half goes into the event field and its high half into the
// behavior field.
Bytes event(Evt::MemoryHolder& payload, Evt::_event_type_t type, UINT64 selector, UINT8 flags = 0) {
    Evt::_event_header_t h;
    UINT8 const endian = payload.getEndian();
    // Reverses a header word only when the payload is in the other byte order. Each 32-bit field
    // set below has to pass through it; one left out would be in this machine's order while the
    // rest of the header is not.
    auto put = [endian](UINT32 v) { return endian == Evt::MemoryEndianReversed ? Evt::detail::reverse32(v) : v; };
    h.setEndian(endian);
    // The flags are a single byte, so they need no put().
    h.unused[0] = flags;
    h.setType(static_cast<Evt::_event_type_t>(put(type)));
    h.setTo(static_cast<SINT32>(put(1)));
    h.setFrom(static_cast<SINT32>(put(2)));
    h.setSize(put(payload.getSize()));
    h.setEvent(put(static_cast<UINT32>(selector)));
    h.setBehavior(put(static_cast<UINT32>(selector >> 32)));
    // The vector gets the header's full size before store() writes into it, and the payload is
    // appended afterwards. For an empty payload the two pointers are equal and the event is the
    // header alone.
    Bytes out(Evt::EventHeaderSize);
    h.store(out.data());
    out.insert(out.end(), payload.getPointer(), payload.getPointer() + payload.getSize());
    return out;
}

// Hands encodeBase() a value whose bytes have been turned round, so UINT32 3 goes in as
// 0x03000000. The detour over byte arrays and memcpy avoids reading the value through a pointer of
// another type. T has to be a plain type that memcpy may copy.
template <class T> void encodeReversed(Evt::MemoryHolder& h, T v) {
    UINT8 bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    UINT8 reversed[sizeof(T)];
    Evt::cvn_reverse_copy(bytes, reversed, sizeof(T));
    std::memcpy(&v, reversed, sizeof(T));
    Evt::Convertor::encodeBase<T>(h, v);
}

// In each block the values are encoded in the order in which the selector lists the decodes.
// Changing one without the other makes the target decode a string as a number or the like, and the
// seed no longer starts it on the intended path.
void eventSeeds() {
    {
        Evt::MemoryHolder p(64);
        Evt::Convertor::encode(p, std::string("Port_Client@fuzz"));
        Evt::Convertor::encode(p, std::string("Port_Server"));
        save("fuzz_event", "connect", event(p, Evt::EventType_Connect, selectorOf({OpString, OpString})));
    }
    {
        Evt::MemoryHolder p(64);
        // Most of the values lie where a wrong width or sign would show: 200 is above the signed
        // byte range, 60000 above the signed 16-bit range, -70000 below it, and 0xFFFFFFFE is one
        // short of the 32-bit maximum.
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
        // Each of the first three arrays has its element count as a word in front. The last three
        // words are written bare, because OpWords3 has its length fixed in the decode.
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
        // The word 8 is the byte count of the two words that follow, 2 * 4. The 7 behind them is
        // what OpU32 finds once those eight bytes have been stepped over, and the two flags come
        // after it.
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
        // The count has to be reversed as well as the elements. Written in this machine's order it
        // would read as 0x03000000 elements and the array would be refused or cut short.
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
        // Nothing is encoded into the holder called empty, so its event has payload size 0
        // whatever its capacity. The event with the five-byte payload is appended last, so no
        // header follows its odd length.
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

// Reads a file back through File, which also finds the content files that exist in memory only.
// The writer of the path must be gone before this is called, which is why callers keep it in an
// inner block. An empty file skips the read and gives an empty vector.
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
    // The rows go from no entry to a list that varies the optional parts: one or two related
    // files, the favourite flag, and a temporary number with both texts empty.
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
            // The inner block ends the writer's life before fileBytes() opens the same path for
            // reading.
            Configuration_tollan::Temporary file(path.c_str(), OpenMode_Write);
            // A failed write is reported here but does not end the run, unlike a failure in
            // save().
            if (!file.write(row.list)) std::fprintf(stderr, "fuzz_seeds: configuration %s not written\n", row.name);
        }
        save("fuzz_configuration", row.name, fileBytes(path.c_str()));
    }
}

// ---------------------------------------------------------------- containers

Bytes container(tollan_fuzz::FuzzServer& server, std::function<void(ProjectFile&)> const& fill) {
    // Lets fill put contents into a project file that is written to memory, and returns the bytes.
    // The buffer is declared outside the inner block because the project file works on a pointer
    // to it; the block ends the project file before the buffer is read. Data files that fill
    // refers to have to be registered with dataFile() beforehand.
    Data buffer(OpenMode_Write, 4096);
    _ContSrvResult r = 0;
    {
        ProjectFile pf(&buffer, OpenMode_Write, &server, 5, r);
        fill(pf);
        if (pf.flush() != ContSrvResult_Success) std::fprintf(stderr, "fuzz_seeds: a container was not written\n");
    }
    return Bytes(buffer.getPointer(), buffer.getPointer() + buffer.getSize());
}

// Registers bytes as a content file in the server's folder for that type. The folder and the name
// are joined without a separator, so getWorkDirectory() has to supply the final slash. The name
// must match the file name in the info() entry that saves it later.
void dataFile(tollan_fuzz::FuzzServer& server, _ContType type, std::string const& name, Bytes const& bytes) {
    std::string dir;
    server.getWorkDirectory(dir, type);
    File::setFile((dir + name).c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
}

void containerSeeds() {
    tollan_fuzz::FuzzServer server;
    // Saved before any data file is registered and with a fill that does nothing, so it is the
    // bare frame of a project file.
    save("fuzz_container", "empty", container(server, [](ProjectFile&) {}));

    // The files differ in length and in their fill byte, so a content that ends up in the wrong
    // place can be told apart in the container. The pattern entry saved below has no file
    // registered for it, which adds an entry whose data cannot be found.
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
    // Zeroed once and then used for both key banks, so they differ in sample length and first wave
    // id and agree in the rest. The waveform's bytes are taken after both have been added, because
    // its size grows with them.
    WaveformData::Keybank kb{};
    kb.sampleLength = 300;
    kb.waveId[0] = 4;
    waveform.addKeybank(kb);
    kb.sampleLength = 9;
    kb.waveId[0] = 5;
    waveform.addKeybank(kb);
    Bytes wf(waveform.getPointer(), waveform.getPointer() + waveform.getSize());
    // The waveform goes in under the name that the voice saved below lists as a related file, so
    // the container holds both ends of that link. The wave image entry has no data file registered
    // here.
    dataFile(server, ContType_Waveform, "0001-Waveform.wfm", wf);
    dataFile(server, ContType_Voice, "3F8000-Voice.vce", Bytes(40, 0x66));
    save("fuzz_container", "waves", container(server, [](ProjectFile& pf) {
        pf.saveContentData(ContType_Waveform, {info(1, "Wave", "0001-Waveform.wfm")});
        pf.saveContentData(ContType_WaveImage, {info(1, "Wave", "0001-WaveImage.wim")});
        pf.saveContentData(ContType_Voice,
                           {info(0x3F8000, "256:256:Waveform 0001", "3F8000-Voice.vce", {"0001-Waveform.wfm"})});
    }));
    // The work files are registered with File and are not members of the local server, so they are
    // removed by hand. libraryListSeeds() fills the same kind of folder later and would otherwise
    // find these files beside its own.
    File::remove((std::string(tollan_fuzz::FuzzServer::WorkFolder) + "*").c_str());
}

// ---------------------------------------------------------------- model tree

void modelSeeds() {
    // Fills the tree through raw memory and then lets its parts serialise themselves, once as a
    // binary payload and once as text. The tree is filled completely before the first serialize(),
    // because all rows read the same tree.
    tollan_fuzz::Tree t;
    auto at = [](ModelSrv_tollan::ModelPart& part, UINT32 index) { return static_cast<UINT8*>(part.getMemory(index)); };
    UINT32 const all = ModelSrv_tollan::ModelPartIndex_All;
    // Copies as many bytes as the value's own type has, so the type at the call decides how much
    // memory is written. That is why the numbers are wrapped, as in UINT8(100): a bare 100 is an
    // int and would write four bytes over a one-byte leaf.
    auto put = [&](ModelSrv_tollan::ModelPart& part, UINT32 index, auto value) {
        std::memcpy(at(part, index), &value, sizeof value);
    };
    put(t.level, all, UINT8(100));
    put(t.flags, all, UINT16(0x1234));
    put(t.word, all, UINT32(70000));
    put(t.offset, all, SINT32(50));
    // Six bytes are the five letters and the closing zero; the tag below is two letters and its
    // zero.
    std::memcpy(at(t.name, all), "Piano", 6);
    for (UINT32 i = 0; i < 4; ++i) put(t.values, i, UINT8(i + 1));
    // Elements 0 and 2 are set and element 1 is passed over, so the array holds a mixture of
    // written and initial values.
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
    // Bit 1 of the mode means text, and the bits above it pick the part: 0 the tree, 1 the values,
    // 2 the inner node, 3 the parts. So 0x0E is 3 * 4 + 2, the parts as text. The pointer in a row
    // has to name the part its mode picks, or the seed is read into a different one.
    Row const rows[] = {
        {"tree-holder", 0x00, &t.node}, {"tree-text", 0x02, &t.node},   {"values-holder", 0x04, &t.values},
        {"values-text", 0x06, &t.values}, {"inner-holder", 0x08, &t.inner}, {"parts-text", 0x0E, &t.parts},
    };
    for (auto const& row : rows) {
        // The second byte stands for the index. It is 0xFF here, where the parts are serialised
        // with the index for all elements.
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
    // The same form as the row "values-holder", but with one index: the element number 2 is given
    // to serialize() and repeated in the second seed byte. A mismatch would load the bytes into
    // another element.
    t.values.serialize(one, 2);
    Bytes seed = {0x04, 0x02};
    seed.insert(seed.end(), one.getPointer(), one.getPointer() + one.getSize());
    save("fuzz_model", "values-element", seed);
}

// ---------------------------------------------------------------- sample files

// The first byte of a wave seed: bit 0 picks AIFF, the rest the image block size.
template <class WaveFile> void waveSeed(char const* name, UINT8 first, UINT16 channels, UINT16 bits, bool loop,
                                        UINT32 frames) {
    // Writes a sample file through the real writer class, reads it back and puts the target's
    // steering byte in front. The format bit in that byte and the template argument are chosen
    // separately by the caller and have to agree, or a WAV file is handed to the AIFF reader.
    std::string path = std::string("/seeds/wave/") + name;
    {
        // The writer lives in this block so that it is finished with the file before fileBytes()
        // reads it.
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
        // The loop ends on the last frame, counted from 0, so 40 frames give 39. Without the test
        // a length of 0 would wrap to the largest UINT32.
        f.setLoopEndPoint(frames ? frames - 1 : 0);
        f.setSampleLength(frames);
        // One frame has a sample for each channel: 40 frames of one 16-bit channel are 80 bytes,
        // 25 frames of two 8-bit channels are 50. The division takes whole bytes, so the bit depth
        // has to be a multiple of 8.
        Bytes image(frames * channels * (bits / 8));
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<UINT8>(i * 13);
        f.initImageReadWrite();
        for (std::size_t at = 0; at < image.size();) {
            // Pieces of at most 64 bytes; the 80-byte image goes out as 64 and then 16.
            UINT32 n = static_cast<UINT32>(image.size() - at < 64 ? image.size() - at : 64);
            // The position moves on by n as it stands after the call. A count of zero ends the
            // loop, since it would otherwise stay at the same position for ever.
            if (f.writeImage(image.data() + at, n) != ContSrvResult_Success || n == 0) break;
            at += n;
        }
    }
    Bytes seed = {first};
    Bytes file = fileBytes(path.c_str());
    seed.insert(seed.end(), file.begin(), file.end());
    save("fuzz_wave", name, seed);
}

// The target takes bit 0 as the format and 1 + (byte >> 1) * 37 as the block size. 0x0E and 0x0F
// both give 1 + 7 * 37 = 260 bytes, the first for WAV and the second for AIFF; 0x40 and 0x41 give
// 1185 and 0x02 gives 38. In these five seeds the whole image is smaller than one block.
void waveSeeds() {
    waveSeed<WavFile>("wav-mono16-loop", 0x0E, 1, 16, true, 40);
    waveSeed<WavFile>("wav-stereo8", 0x40, 2, 8, false, 25);
    waveSeed<WavFile>("wav-24bit", 0x02, 1, 24, true, 5);
    waveSeed<AifFile>("aiff-mono16-loop", 0x0F, 1, 16, true, 40);
    waveSeed<AifFile>("aiff-stereo8", 0x41, 2, 8, false, 25);
    // By now save() has put the seeds on disk, so the copies in File's memory can go. The pattern
    // also covers the path that configurationSeeds() used.
    File::remove("/seeds/*");
}

// ---------------------------------------------------------------- server requests

// The first byte of a request seed is its number, the second how it comes (bit 0:
// with a reply holder); the rest is the payload as a client encodes it.
void requestSeed(char const* name, UINT32 event, UINT8 how, std::vector<UINT32> const& words) {
    // All payloads here are plain 32-bit words, encoded one after another. The request number is
    // cut to one byte for the seed, so numbers above 255 cannot be expressed.
    Evt::MemoryHolder payload(64);
    for (UINT32 w : words) Evt::Convertor::encode(payload, w);
    Bytes seed = {static_cast<UINT8>(event), how};
    seed.insert(seed.end(), payload.getPointer(), payload.getPointer() + payload.getSize());
    save("fuzz_server", name, seed);
}

// The requests that ask for an answer or cancel something come with a reply holder (1), the
// notices that a job has finished and the setting of the last voice without one (0). The two empty
// lists give requests without any payload. The last seed carries a number outside the request
// list, so the target also starts from the refusing path.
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

// ---------------------------------------------------------------- stream and state payloads

// The first byte of a payload seed is its byte order (0: this machine's).
Bytes payloadSeed(Evt::MemoryHolder const& payload) {
    // The payload holders used with this function are made in this machine's byte order, so the
    // leading 0 is right for all of them. A reversed holder would need another first byte.
    Bytes seed = {0};
    seed.insert(seed.end(), payload.getPointer(), payload.getPointer() + payload.getSize());
    return seed;
}

// Each block builds one payload with the encoder that the reader under test is paired with. Lists
// appear filled and empty, because an empty list still has to carry its count.
void streamSeeds() {
    using namespace StrmSrv_tollan;
    {
        Evt::MemoryHolder p(64);
        encodeGroupNotice(p, {true, 0x12, 3}, true);
        save("fuzz_stream", "group-notice", payloadSeed(p));
    }
    {
        Evt::MemoryHolder p(64);
        encodeGroupLists(p, {{1, 2}, {7, 1}}, {{3, 4}});
        save("fuzz_stream", "group-lists", payloadSeed(p));
    }
    {
        Evt::MemoryHolder p(64);
        encodeGroupLists(p, {}, {});
        save("fuzz_stream", "group-lists-empty", payloadSeed(p));
    }
    {
        Evt::MemoryHolder p(128);
        UINT8 const a[] = {1, 2, 3, 4, 5};
        UINT8 const b[] = {9, 8, 7, 6, 5, 4, 3, 2};
        appendStreamRecord(p, a, sizeof a);
        // A record of no bytes with a null pointer stands between one of five bytes and one of
        // eight. The reader has to step over it and still find the start of the next one, also
        // after a length that is not a multiple of four.
        appendStreamRecord(p, nullptr, 0);
        appendStreamRecord(p, b, sizeof b);
        save("fuzz_stream", "stream-records", payloadSeed(p));
    }
    {
        Evt::MemoryHolder p(256);
        UINT8 const noteOn[] = {0x90, 0x3C, 0x64};
        UINT8 const program[] = {0xC0, 0x05};
        UINT8 const sysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        UINT8 const clock[] = {0xF8};
        UINT8 const meta[] = {0xFF, 0x2F, 0x00};
        UINT8 const control[] = {0xB0, 0x79, 0x00};
        // The messages are 3, 2, 9, 1, 3 and 3 bytes long, so record starts after short, odd and
        // longer messages all occur in one payload.
        appendMIDIRecord(p, 1, noteOn, sizeof noteOn);
        appendMIDIRecord(p, 2, program, sizeof program);
        appendMIDIRecord(p, 3, sysex, sizeof sysex);
        appendMIDIRecord(p, 4, clock, sizeof clock);
        appendMIDIRecord(p, 5, meta, sizeof meta);
        appendMIDIRecord(p, 6, control, sizeof control);
        save("fuzz_stream", "midi-records", payloadSeed(p));
    }
}

// The three payload kinds go to one target. The value 0x100 occurs in each, which sets a bit above
// the lowest byte and so makes a wrong byte order visible.
void statemachineSeeds() {
    using namespace StmcSrv_tollan;
    {
        Evt::MemoryHolder p(64);
        encodeStateAction(p, 3, 0x100, true);
        save("fuzz_statemachine", "state-action", payloadSeed(p));
    }
    {
        Evt::MemoryHolder p(64);
        encodeRegistration(p, {{1, 1}, {2, 6}, {0x100, 7}});
        save("fuzz_statemachine", "registration", payloadSeed(p));
    }
    {
        Evt::MemoryHolder p(64);
        encodeRegisterReply(p, 0x100, 2);
        save("fuzz_statemachine", "register-reply", payloadSeed(p));
    }
}

// ---------------------------------------------------------------- MIDI input

// A record of the transport target: kind, size (little-endian), bytes.
void transportRecord(Bytes& seed, UINT8 kind, Bytes const& bytes) {
    // The size takes two bytes, low byte first: 300 would be 0x2C, 0x01. Longer chunks than 65535
    // bytes would lose their upper bits and shift all records behind them; the ones built here are
    // far shorter.
    seed.push_back(kind);
    seed.push_back(static_cast<UINT8>(bytes.size()));
    seed.push_back(static_cast<UINT8>(bytes.size() >> 8));
    seed.insert(seed.end(), bytes.begin(), bytes.end());
}

// A packet list written by the MIDI services' own list writer.
Bytes packetList(std::vector<Bytes> const& packets) {
    // The list is first made as large as the header, a packet header for each packet and their
    // bytes require, and is cut down at the end to what the writer used. Both steps need the
    // writer's own constants and its used-bytes function, since the target hands the result to
    // code that walks the same layout.
    UINT32 size = kMIDIPacketListHeaderBytes;
    for (Bytes const& p : packets) size += kMIDIPacketHeaderBytes + static_cast<UINT32>(p.size());
    Bytes list(size);
    auto* l = reinterpret_cast<MIDIPacketList*>(list.data());
    MIDIPacket* at = MIDIPacketListInit(l, size);
    for (Bytes const& p : packets) {
        // The writer returns the place for the next packet, or null when the packet does not fit.
        // The null is checked at once, so a list with a packet missing never becomes a seed.
        at = at ? MIDIPacketListAdd(l, size, at, 0, static_cast<UINT32>(p.size()), p.data()) : nullptr;
        if (!at) {
            std::fprintf(stderr, "fuzz_seeds: a packet did not fit its list\n");
            std::exit(1);
        }
    }
    list.resize(MIDIPacketListUsedBytes(l, size));
    return list;
}

// Record kind 0 is a packet list, built by packetList(); kinds 1 and 2 are raw chunks. The records
// of one seed are read one after another by the same reader, so what an earlier record leaves
// unfinished affects the next one, and their order is part of the test.
void transportSeeds() {
    Bytes const sysex = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    {
        Bytes seed;
        transportRecord(seed, 0, packetList({sysex}));
        save("fuzz_transport", "one-sysex", seed);
    }
    {
        // A message split over three packets, a channel message behind it.
        Bytes seed;
        transportRecord(seed, 0,
                        packetList({{0xF0, 0x43, 0x10}, {0x4C, 0x00, 0x00}, {0x7E, 0x00, 0xF7, 0x90, 0x3C, 0x7F}}));
        save("fuzz_transport", "split-then-note", seed);
    }
    {
        // A message over two lists, a continuation nobody started, an empty packet.
        Bytes seed;
        transportRecord(seed, 0, packetList({{0xF0, 0x7E, 0x7F}, {}}));
        transportRecord(seed, 0, packetList({{0x06, 0x01, 0xF7}, {0x01, 0x02, 0xF7}, {0xF8}}));
        save("fuzz_transport", "across-lists", seed);
    }
    {
        // Chunks handed straight to the reader, with and without strictStart.
        Bytes seed;
        transportRecord(seed, 1, {0x10, 0x20, 0xF7, 0xF0, 0x01, 0xF7});
        transportRecord(seed, 2, {0x10, 0x20, 0xF7, 0xB0, 0x07, 0x64, 0xC0, 0x01});
        transportRecord(seed, 1, {0xF0, 0x01, 0xF8, 0x02});
        transportRecord(seed, 2, {0x03, 0xF7});
        save("fuzz_transport", "chunks", seed);
    }
    {
        // A message that grows past the limit, then ends; then a good one.
        Bytes seed;
        transportRecord(seed, 0, packetList({{0xF0, 0x43}}));
        // The kind byte is 31: the 3 fills the low two bits and the 7 the bits above them. The
        // message opened in the record before it is still unfinished here, which is what lets it
        // grow, and the next list begins with its last bytes.
        transportRecord(seed, 3 | (7 << 2), {0x11, 0x22, 0x33});
        transportRecord(seed, 0, packetList({{0x44, 0xF7}, sysex}));
        save("fuzz_transport", "oversize", seed);
    }
    {
        // A list that counts more packets than it holds.
        Bytes seed;
        Bytes list = packetList({{0x90, 0x40, 0x40}, sysex});
        // Raises the packet count from 2 to 5 without adding data. The count comes first in the
        // list, and on a little-endian machine its first byte is the lowest, so the other bytes
        // can stay zero.
        list[0] = 5;
        transportRecord(seed, 0, list);
        save("fuzz_transport", "short-list", seed);
    }
}

// ---------------------------------------------------------------- copied parameters

// The first byte of a paste seed: bits 0-2 the stream version's row, bit 3
// little-endian.
void pasteSeed(char const* name, UINT8 first, QDataStream::Version version, std::vector<TParamInfo> const& infos) {
    // The byte order is taken from the first seed byte, but the stream version is a separate
    // argument. The caller has to pass the version that stands in the target's table at the row in
    // bits 0 to 2, for example row 4 with Qt_6_4, or the target reads with other rules than were
    // used for writing.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        out.setByteOrder(first & 8 ? QDataStream::LittleEndian : QDataStream::BigEndian);
        for (TParamInfo const& info : infos) TParamInfoWriter(info, &out);
    }
    Bytes seed = {first};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    save("fuzz_paste", name, seed);
}

// The value is read from info.variant because the argument has been moved from by then. The
// integer copy goes through toUInt(): -1 becomes 0xFFFFFFFF and, cast back, -1 again, while a text
// that is no number and an empty variant give 0.
TParamInfo param(SINT16 block, SINT16 parameter, SINT16 channel, QVariant value) {
    TParamInfo info;
    info.block = block;
    info.parameter = parameter;
    info.channel = channel;
    info.variant = std::move(value);
    info.value = static_cast<SINT32>(info.variant.toUInt());
    return info;
}

// Between them the seeds hold integers of both signs, a text, a truth value, raw bytes, a
// floating-point number, a 64-bit number above the 32-bit range and a variant without a value. The
// first byte 8 | 3 is 11: row 3, little-endian.
void pasteSeeds() {
    pasteSeed("one-int", 0, QDataStream::Qt_4_6, {param(3, 12, 0, QVariant(64))});
    pasteSeed("several", 4, QDataStream::Qt_6_4,
              {param(1, 2, 3, QVariant(-1)), param(1, 3, 3, QVariant(QStringLiteral("Init Voice"))),
               param(2, 0, 0, QVariant(true)), param(2, 1, 0, QVariant(QByteArray("\x01\x02", 2)))});
    pasteSeed("little-endian", 8 | 3, QDataStream::Qt_6_0,
              {param(7, 7, 7, QVariant(2.5)), param(7, 8, 7, QVariant(qulonglong(1) << 40))});
    pasteSeed("no-value", 1, QDataStream::Qt_5_0, {param(0, 0, 0, QVariant())});
}

// ---------------------------------------------------------------- documents

// The first byte of a document seed sets the scene (bit 0: the other type); the
// rest is a file the framework's own save wrote.
void documentSeed(char const* name, int typeIndex, std::vector<tollan_fuzz::DocumentRecord> records) {
    // Drives the real save-as with scripted dialogs in place of a user. The folder and the dialogs
    // are declared before the document, so they are destroyed after it; the document keeps a
    // pointer to the dialogs. The temporary folder disappears on return, so the file has to be
    // read completely before that.
    QTemporaryDir folder;
    tollan_fuzz::ScriptedDialogs dialogs;
    dialogs.saveFile = folder.filePath(QStringLiteral("seed"));
    // The chosen filter decides the document type. The dialog's file name has no suffix, and the
    // file is looked for below under the suffix of that type, so the filter and the suffix have to
    // follow the same typeIndex.
    dialogs.filter = typeIndex == 0 ? tollan_fuzz::kNativeFilter : tollan_fuzz::kOtherFilter;
    tollan_fuzz::RecordDocument document;
    document.DSL_setDialogs(&dialogs);
    document.reset(std::move(records), true, false);
    if (document.DSL_saveAs(nullptr, 0) != S_OK) {
        std::fprintf(stderr, "fuzz_seeds: document %s not saved\n", name);
        std::exit(1);
    }
    // A real file: the content files above live in memory only.
    QFile file(folder.filePath(typeIndex == 0 ? QStringLiteral("seed.ftd") : QStringLiteral("seed.ftr")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_seeds: document %s not found\n", name);
        std::exit(1);
    }
    QByteArray const bytes = file.readAll();
    // typeIndex is 0 or 1 and serves directly as the scene byte, whose bit 0 means the other type.
    Bytes seed = {static_cast<UINT8>(typeIndex)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    save("fuzz_document", name, seed);
}

// Besides the document without records there is one whose middle record has no text, no data and a
// negative number. It shows that empty fields still take up their place between two filled
// records.
void documentSeeds() {
    documentSeed("empty", 0, {});
    documentSeed("records", 0,
                 {{QStringLiteral("Voice"), QByteArray("\x01\x02\x03", 3), 7},
                  {QString(), QByteArray(), -1},
                  {QStringLiteral("Multi 01"), QByteArray(12, '\x55'), 1 << 20}});
    documentSeed("other-type", 1, {{QStringLiteral("A"), QByteArray("x"), 1}, {QStringLiteral("B"), {}, 2}});
}

// ---------------------------------------------------------------- sibling contents

// The first byte of a converter seed picks the conversion (the order of the
// target's table); the rest is the sibling's content, laid out by hand: no writer
// of those formats exists here.
enum ConversionSeed : UINT8 {
    // The order carries meaning twice. The value is the first byte of a converter seed and has to
    // match the target's table, and convertedSeeds() takes everything up to SeedSystemJq (6) and
    // skips the four above it. A new conversion put in the middle would disturb both.
    SeedNormalVoice, SeedDrumVoice, SeedSampleVoice, SeedPerformance, SeedMulti, SeedSystemKv, SeedSystemJq,
    SeedArpeggio, SeedPattern, SeedSong, SeedWaveform
};

// One hand-made source content. Its name is used as the seed name under two targets: the raw bytes
// go to fuzz_converter and, for the first seven kinds, the converter's result goes to
// fuzz_converted.
struct Sibling {
    char const* name;
    ConversionSeed op;
    Bytes bytes;
};

// High byte first, whatever this machine's order: 1000 becomes 0x03, 0xE8. put32() is built from
// two of these, upper half first, and so is big-endian as well.
void put16(Bytes& v, UINT16 x) {
    v.push_back(static_cast<UINT8>(x >> 8));
    v.push_back(static_cast<UINT8>(x));
}
void put32(Bytes& v, UINT32 x) {
    put16(v, static_cast<UINT16>(x >> 16));
    put16(v, static_cast<UINT16>(x));
}

// Plausible bytes: small values, as the sibling's parameters mostly are.
Bytes laidOut(UINT32 size, UINT32 salt) {
    // Values stay below 0x80 and climb in steps of 7. With salt 1 they start 1, 8, 15; the
    // nineteenth is 127 and the next wraps to 6. The salt keeps contents of different kinds from
    // being equal.
    Bytes v(size);
    for (UINT32 i = 0; i < size; ++i) v[i] = static_cast<UINT8>((i * 7 + salt) % 0x80);
    return v;
}

// A 53-byte head with its length in front, then four tracks, each with its own length word. The
// third track is empty and consists of its length word alone. The whole is 4 + 53 + 4 * 4 + 9 = 82
// bytes.
Bytes arpeggioSource() {
    std::array<UINT8, 53> h{};
    // Eight characters without the closing zero: the field ends at h[10], and h[11] is already the
    // next one.
    std::memcpy(&h[3], "Arp/1:  ", 8);
    h[11] = 0x1C;
    h[12] = 1;
    h[13] = 2;
    h[17] = 1;
    h[18] = 3, h[52] = 4;
    h[19] = 0x10, h[20] = 0x20, h[21] = 0xFF;
    Bytes v;
    put32(v, 53);
    v.insert(v.end(), h.begin(), h.end());
    Bytes const tracks[4] = {{0xC7, 0x3C, 0x64, 0xF2}, {0x84, 0xFD, 0x40, 0xF2}, {}, {0xF2}};
    for (Bytes const& t : tracks) {
        put32(v, static_cast<UINT32>(t.size()));
        v.insert(v.end(), t.begin(), t.end());
    }
    return v;
}

// Laid out in three parts: a 640-byte head, one 128-byte block, and a tail. The head's entry for
// phrase 5 announces one block, so exactly one has to follow; a different number would move the
// start of the tail.
Bytes patternSource() {
    Bytes b(640, 0);
    std::memcpy(&b[32], "Pat:1     ", 10);
    b[128 + 2 * 5 + 1] = 1; // phrase 5: one block
    Bytes region(128, 0);
    std::memcpy(region.data(), "Intro/A ", 8);
    Bytes const stream = {0x85, 0xC7, 0x3C, 0x64, 0xF2};
    std::copy(stream.begin(), stream.end(), region.begin() + 26);
    b.insert(b.end(), region.begin(), region.end());
    // The start of the tail, 768, is noted before the resize, since b.size() changes there. All
    // offsets below count from it.
    std::size_t const e = b.size();
    // The tail has sixteen entries 66 bytes apart from offset 600 on. The last begins at 600 + 66
    // * 15 = 1590 and is given 34 bytes only, so the tail is 1624 bytes and the content 2392.
    b.resize(e + 600 + 66 * 15 + 34, 0);
    // 1200 high byte first: 0x04, 0xB0.
    b[e + 48] = 1200 >> 8, b[e + 49] = 1200 & 0xFF;
    for (UINT32 s = 0; s < 16; ++s) b[e + 600 + 66 * s] = 0x1C;
    b[e + 600 + 2] = 0xF8, b[e + 600 + 18] = 5;
    b[e + 600 + 66 + 4] = 0xF8, b[e + 600 + 66 + 20] = 5;
    return b;
}

// A 128-byte head is followed by four blocks of 128 bytes, 48 zero bytes and two 16-bit words, 692
// bytes in all. The head is changed between the appends, which works because it is reached by
// index: an insert may move the vector's memory and would leave a pointer dangling.
Bytes songSource() {
    Bytes b(128, 0);
    std::memcpy(&b[32], "Song:1    ", 10);
    b[87] = 1, b[89] = 1;
    // Pads a stream with zeros to one block of 128 bytes. The copy has no limit of its own, so a
    // stream must not be longer than that.
    auto block = [&b](Bytes const& stream) {
        Bytes region(128, 0);
        std::copy(stream.begin(), stream.end(), region.begin());
        b.insert(b.end(), region.begin(), region.end());
    };
    b[93] = 1;
    block({0xC7, 0x3C, 0x64, 0xF2});
    b[93 + 6] = 1;
    block({0x83, 0xFB, 0x07, 0x64, 0xF1});
    block({0xA1, 0x00, 0xF5, 0x30, 0x09, 0xF2});
    block({0xF7, 0x29, 0xC0, 0x02, 0xF7, 0x1C, 0xF2});
    b.resize(b.size() + 48, 0);
    put16(b, 1000);
    put16(b, 0);
    return b;
}

// A count word and then one 64-byte header for each sample, 2 + 3 * 64 = 194 bytes. The count has
// to equal the number of headers in the list below it.
Bytes waveformSource() {
    auto header = [](bool stereo, UINT32 address) {
        Bytes h(64, 0);
        h[1] = 60;             // centre note
        h[2] = 0x01, h[3] = 0; // fine tune pair
        h[33] = 0, h[35] = 127, h[37] = 127;
        h[38] = 64, h[39] = 64; // 44.1 kHz
        // Spreads a 32-bit number over eight bytes, four bits in each, highest first. 0x100 leaves
        // a single 1 at i = 5, where the shift is 8, so h[45] is 1. The address is stored the same
        // way from h[22] on.
        for (UINT32 i = 0; i < 8; ++i) h[40 + i] = static_cast<UINT8>((0x100u >> (4 * (7 - i))) & 0xF);
        for (UINT32 i = 0; i < 8; ++i) h[22 + i] = static_cast<UINT8>((address >> (4 * (7 - i))) & 0xF);
        h[59] = stereo ? 1 : 0;
        return h;
    };
    Bytes v;
    put16(v, 3);
    for (Bytes const& h : {header(true, 0x1000), header(false, 0x2000), header(false, 0x3000)})
        v.insert(v.end(), h.begin(), h.end());
    return v;
}

// The length word counts the closing zero. For "256:256:My Sample" it is 17 + 1 = 18, and the
// content is 2 + 4 + 18 = 24 bytes long.
Bytes sampleVoiceSource(UINT16 wave, std::string const& text) {
    Bytes v;
    put16(v, wave);
    put32(v, static_cast<UINT32>(text.size()) + 1);
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
    return v;
}

// Builds the whole list anew and returns it by value, so converterSeeds() and convertedSeeds()
// work on equal but separate contents. The sizes of the plain kinds come from the converter's own
// constants and follow a change there; those laid out by hand do not.
std::vector<Sibling> siblingContents() {
    using CC = ContSrv_tollan::ContentConverter;
    return {
        {"normal-voice", SeedNormalVoice, laidOut(CC::SourceSize_NormalVoice, 1)},
        {"drum-voice", SeedDrumVoice, laidOut(CC::SourceSize_DrumVoice, 2)},
        {"sample-voice", SeedSampleVoice, sampleVoiceSource(5, "256:256:My Sample")},
        {"performance", SeedPerformance, laidOut(CC::SourceSize_Performance, 3)},
        {"multi", SeedMulti, laidOut(CC::SourceSize_Multi, 4)},
        {"system-kv", SeedSystemKv, laidOut(CC::SourceSize_SystemForKv, 5)},
        {"system-jq", SeedSystemJq, laidOut(CC::SourceSize_SystemForJq, 6)},
        {"arpeggio", SeedArpeggio, arpeggioSource()},
        {"pattern", SeedPattern, patternSource()},
        {"song", SeedSong, songSource()},
        {"waveform", SeedWaveform, waveformSource()},
    };
}

void converterSeeds() {
    for (Sibling const& s : siblingContents()) {
        Bytes seed = {s.op};
        seed.insert(seed.end(), s.bytes.begin(), s.bytes.end());
        save("fuzz_converter", s.name, seed);
    }
}

// ---------------------------------------------------------------- converted contents

// Written by the converter itself from the sibling contents above. The first byte
// steers the target's free walk: records, then a count at the fifth step.
void convertedSeeds() {
    struct Manager : tollan_fuzz::FuzzServerManager {};
    Manager manager;
    // The converter is given the manager's pointer, so the manager is declared first and outlives
    // it.
    ContSrv_tollan::ContentConverter converter(manager.manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    for (Sibling const& s : siblingContents()) {
        if (s.op > SeedSystemJq) continue;
        Data source(OpenMode_Read, static_cast<UINT32>(s.bytes.size()));
        std::memcpy(source.getPointer(), s.bytes.data(), s.bytes.size());
        // The bytes are placed straight into the buffer. The rewind puts the read position at the
        // start before a conversion reads from it.
        source.rewind();
        Data destination(OpenMode_Write, 996);
        _ContSrvResult r = ContSrvResult_Success;
        // The test above lets only the first seven kinds through, so the default case is the
        // second system kind and nothing else.
        switch (s.op) {
        case SeedNormalVoice: r = converter.convertNormalVoice(source, destination); break;
        case SeedDrumVoice: r = converter.convertDrumVoice(source, destination); break;
        case SeedSampleVoice: r = converter.convertSampleVoice(source, destination); break;
        case SeedPerformance: r = converter.convertPerformance(source, destination); break;
        case SeedMulti: r = converter.convertMulti(source, destination); break;
        case SeedSystemKv: r = converter.convertSystemForKv(source, destination); break;
        default: r = converter.convertSystemForJq(source, destination); break;
        }
        // A refused conversion ends the run, because the destination would otherwise be saved half
        // filled as if the converter had written it.
        if (r != ContSrvResult_Success) {
            std::fprintf(stderr, "fuzz_seeds: %s was not converted (%u)\n", s.name, r);
            std::exit(1);
        }
        Bytes seed = {0x10};
        seed.insert(seed.end(), destination.getPointer(), destination.getPointer() + destination.getSize());
        save("fuzz_converted", s.name, seed);
    }
}

// ---------------------------------------------------------------- preferences

// The first byte of a preferences seed: stream version index (bits 0-2, in the
// target's table), little-endian (bit 3), second store (bit 4); the rest is what
// the store itself saved.
void prefsSeed(char const* name, UINT8 first, QDataStream::Version version,
               std::function<void(EditorIPrefsQuery&)> const& fill) {
    // The store is selected before fill runs, so the values go to the store that is saved
    // afterwards. Bit 4 of the first byte makes that choice here and again in the target. As with
    // the paste seeds, the version argument has to match the table row in bits 0 to 2.
    EditorIPrefsQuery prefs(nullptr);
    prefs.selectStore((first & 16) != 0);
    fill(prefs);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        out.setByteOrder(first & 8 ? QDataStream::LittleEndian : QDataStream::BigEndian);
        if (prefs.saveToStream(out) != 0) {
            std::fprintf(stderr, "fuzz_seeds: preferences %s not written\n", name);
            std::exit(1);
        }
    }
    Bytes seed = {first};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    save("fuzz_prefs", name, seed);
}

void prefsSeeds() {
    prefsSeed("defaults", 0, QDataStream::Qt_6_4, [](EditorIPrefsQuery&) {});
    prefsSeed("every-kind", 0, QDataStream::Qt_6_4, [](EditorIPrefsQuery& p) {
        p.setValue(0, 12);
        p.setValue(14, 1);
        p.setValue(521, 2);
        p.setValue(8, QUuid::fromString(QStringLiteral("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}")).toString());
        p.setValue(535, QStringLiteral("3;Port A, with comma"));
        p.setValue(531, 64); // machine-local: left out
        p.setValue(700, true);
        p.setValue(701, 7u);
        // The -1 and the 1 are widened to 64 bits before they are shifted, since an int has no bit
        // 40 or 63. Both results lie outside the 32-bit range, and the second also outside the
        // signed 64-bit one.
        p.setValue(702, qlonglong(-1) << 40);
        p.setValue(703, qulonglong(1) << 63);
        p.setValue(704, 2.5);
        p.setValue(705, QVariant());
    });
    // The first byte is 1 + 8 + 16 = 25: version row 1, little-endian, second store. The empty
    // text is set on purpose beside the filled one, so a value that is present but empty is in the
    // stream.
    prefsSeed("qt5-little-second", 1 | 8 | 16, QDataStream::Qt_5_15, [](EditorIPrefsQuery& p) {
        p.setValue(11, QStringLiteral("Port A"));
        p.setValue(12, QString());
        p.setValue(2, 0);
    });
    prefsSeed("qt4", 3, QDataStream::Qt_4_6, [](EditorIPrefsQuery& p) {
        p.setValue(0, 15);
        p.setValue(559, QStringLiteral("last"));
    });
}

// ---------------------------------------------------------------- content data

// Written by the job tools from models of the editor's dimensions. The first byte
// picks the target's reader (0 multi data, 1 voice data, 2 search heads, 3 the live
// multi blocks, 4 the voice blocks stepped over), the second its part or index.
void contentDataSeeds() {
    namespace cma = CMA_tollan;
    struct Manager : tollan_fuzz::FuzzServerManager {};
    // The tools work on pointers to the objects around them, so the declaration order is also the
    // lifetime order: the manager, the state objects and the live model come first and are
    // destroyed after the tools.
    Manager manager;
    cma::ActionStateManagementTool action;
    cma::GroupIdManagementTool group;
    cma::GeneralStateManagementTool state(manager.manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice);
    cma::RecevedMidiCtrlManagementTool received(16, 0);
    cma::DeviceIdManagementTool device(nullptr);
    cma::SendMessageTools send(nullptr, &action, &received, &device);
    cma::TemporaryCoreModel live(manager.manager.get(), cma::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1});
    cma::JobTools tools(&live, &send, &state, &action, &group, &received, nullptr, manager.manager.get());
    // The live model is initialised here for the block seeds at the end, which serialise it
    // directly. The multi and voice data come from the temporary model, which needs its own
    // initialisation below.
    live.multi()->initialize(true);
    live.arpeggio()->initialize(false, false, false);
    for (UINT32 p = 0; p < 16; ++p) live.voice(p)->initialize(0);

    auto seed = [](char const* name, UINT8 reader, UINT8 arg, Data const& data) {
        Bytes bytes = {reader, arg};
        bytes.insert(bytes.end(), data.getPointer(), data.getPointer() + data.getSize());
        save("fuzz_content_data", name, bytes);
    };
    // A new buffer for each seed; the serialisers append, so a shared one would carry the data of
    // the seed before.
    auto fresh = [] { return std::make_unique<Data>(OpenMode_Write, 996); };
    std::unique_ptr<cma::TemporaryCoreModel> model(tools.createTemporaryModel());
    tools.initTemporaryMultiModel(model.get());
    model->multi()->initialize(true);
    tools.initTemporaryArpeggioModel(model.get());
    // Part 3 becomes a normal voice and part 0 a drum voice. The table of voice seeds below relies
    // on these two numbers.
    tools.initTemporaryVoiceModel(model.get(), 3, true);
    tools.initTemporaryVoiceModel(model.get(), 0, false);

    // All sixteen parts, some of them, and none. The serialiser answers 1 for success, so any
    // other answer ends the run.
    for (UINT32 parts : {16u, 4u, 0u}) {
        auto data = fresh();
        if (tools.serializeMultiDataFromTemporaryModel(model.get(), data.get(), parts) != 1) {
            std::fprintf(stderr, "fuzz_seeds: multi data of %u parts not written\n", parts);
            std::exit(1);
        }
        std::string const name = "multi-" + std::to_string(parts);
        seed(name.c_str(), 0, 0, *data);
        // The argument packs two numbers into one byte, 7 in the low half and 3 in the high half,
        // 0x37. The full data is used for the search, as the shorter ones hold fewer parts to
        // find.
        if (parts == 16) seed("search-multi-part", 2, 7 | (3 << 4), *data);
    }
    struct VoiceSeed {
        char const* name;
        UINT32 part;
    };
    for (VoiceSeed v : {VoiceSeed{"voice-normal", 3}, VoiceSeed{"voice-drum", 0}}) {
        auto data = fresh();
        if (tools.serializeVoiceDataFromTemporaryModel(model.get(), data.get(), v.part) != 1) {
            std::fprintf(stderr, "fuzz_seeds: %s not written\n", v.name);
            std::exit(1);
        }
        seed(v.name, 1, static_cast<UINT8>(v.part), *data);
        // The normal voice's data serve a second time as the input of a search. Its argument is 11
        // in the low half and 5 in the high half, 0x5B.
        if (v.part == 3) seed("search-voice-element", 2, 11 | (5 << 4), *data);
    }
    {
        // The live multi's blocks in the order the target applies them.
        auto data = fresh();
        // The blocks are put one behind another and the target applies them in a fixed order, so
        // the calls must not be rearranged. In the loop a part and its equaliser alternate; two
        // separate loops would give the same size but another layout.
        tools.serializeDataFromMultiCommonNode(data.get());
        tools.serializeDataFromMultiReverbNode(data.get());
        tools.serializeDataFromMultiChorusNode(data.get());
        tools.serializeDataFormMultiInsertionNode(data.get());
        tools.serializeDataFromMultiMasterEqNode(data.get());
        tools.serializeDataFromMultiMasterEffectNode(data.get());
        for (UINT32 p = 0; p < 16; ++p) {
            tools.serializeDataFromMultiPartNode(data.get(), p);
            tools.serializeDataFromMultiPartEqNode(data.get(), p);
        }
        tools.serializeDataFromMultiAudioInputPartNode(data.get(), 0);
        tools.serializeDataFromMultiAudioInputPartNode(data.get(), 1);
        seed("live-multi-blocks", 3, 0, *data);
    }
    {
        // A voice's common, insertion, the effects and eight elements, to be stepped over.
        auto data = fresh();
        tools.serializeDataFromVoiceCommonNode(data.get(), 2);
        tools.serializeDataFromVoiceInsertionNode(data.get(), 2);
        tools.serializeDataFromMultiReverbNode(data.get());
        tools.serializeDataFromMultiChorusNode(data.get());
        for (UINT32 e = 0; e < 8; ++e) tools.serializeDataFromVoiceElementNode(data.get(), 2, e);
        // The argument repeats what was serialised above: voice 2 in the low half and the eight
        // elements in the high half, 0x82. If the loop's limit changes, the 8 here has to change
        // with it.
        seed("live-voice-blocks", 4, 2 | (8 << 4), *data);
    }
}

// ---------------------------------------------------------------- family waveforms

// Four bytes of the project file's length (big-endian), the project file, then its
// companion waveform file, both made by the reader tests' builders.
void familyWaveformSeed(char const* name, familytest::FamilyFile const& project,
                        familytest::CompanionFile const& companion) {
    // The length in front is what lets the target divide the rest between the two files. A project
    // of 300 bytes starts with 0, 0, 1, 0x2C. The companion needs no length of its own, as it runs
    // to the end.
    Bytes seed;
    UINT32 const n = static_cast<UINT32>(project.f.b.size());
    for (int shift = 24; shift >= 0; shift -= 8) seed.push_back(static_cast<UINT8>(n >> shift));
    seed.insert(seed.end(), project.f.b.begin(), project.f.b.end());
    seed.insert(seed.end(), companion.f.b.begin(), companion.f.b.end());
    save("fuzz_family_waveform", name, seed);
}

void familyWaveformSeeds() {
    using familytest::CompanionFile;
    using familytest::FamilyEntry;
    using familytest::FamilyFile;
    using familytest::Sample;
    {
        // One waveform of two samples: one sent in two pieces, one of the kind never sent.
        FamilyFile project;
        project.waveformChunks({FamilyEntry{"0001Wave", 0, 0x50, {}, 64}}, {0});
        CompanionFile companion({{Sample{familytest::counting(4100)}, Sample{familytest::counting(4), 0, 0x40}}});
        familyWaveformSeed("one-waveform", project, companion);
    }
    {
        // Two waveforms using the table's records the other way round, beside a voice.
        FamilyFile project;
        // The voice chunk is added before the waveform chunks, so the reader has to pass over
        // contents of another kind to reach the waveforms.
        project.chunks("NVC", {FamilyEntry{"Normal", 1, 0x100, familytest::voiceData(1, 2)}});
        project.waveformChunks({FamilyEntry{"0002WaveA", 1, 0x51, {}, 64}, FamilyEntry{"0003WaveB", 2, 0x52, {}, 64}},
                               {1, 0});
        CompanionFile companion({{Sample{familytest::counting(17)}},
                                 {Sample{familytest::counting(32), 1, 0}, Sample{familytest::counting(3)}}});
        familyWaveformSeed("two-waveforms", project, companion);
    }
    {
        // A table without its end record.
        FamilyFile project;
        project.waveformChunks({FamilyEntry{"0004Wave", 3, 0x53, {}, 64}}, {0});
        // The last argument leaves the end record out; the other two seeds use its default.
        CompanionFile companion({{Sample{familytest::counting(8)}}}, false);
        familyWaveformSeed("table-unended", project, companion);
    }
}

// ---------------------------------------------------------------- received MIDI

// What the instrument sends back is what the editor's send side makes of the same
// edits: the parameter changes of edits in voice and in multi state, written by the
// send updaters of a live model. Each seed: the state byte (0 voice, 1 multi), the
// voice-type byte (0x90 makes part 0 a drum voice), then MIDI bytes: the changes,
// or requests for their addresses, or channel messages.
class ReceiveSeedBridge : public CMA_tollan::SendMessageBridge {
public:
    // Commands of this kind are dropped. They are no MIDI bytes and could not stand in a seed that
    // the target reads as received MIDI.
    void sendTgCommand(UINT32, const unsigned char*) override {}
    void sendMIDIChannelMessage(Evt::MemoryHolder& m, UINT32) override { keep(m); }
    void sendMIDICommonMessage(Evt::MemoryHolder& m) override { keep(m); }
    // The messages in the order in which they were sent. receiveSeeds() empties the list before
    // the edits and writes it out after them.
    std::vector<Bytes> messages;

private:
    // The record's length word (message bytes + 4) and the message behind it.
    void keep(Evt::MemoryHolder& m) {
        // The word is copied with memcpy, so its place in the holder need not be aligned for a
        // UINT32.
        UINT32 length = 0;
        std::memcpy(&length, m.convertToPointer(CMA_tollan::SysExMessageBuffer::RecordHeaderOffset), 4);
        // The length counts its own four bytes, so a word of 14 means a 10-byte message. Values
        // under 4 are turned away, because the unsigned subtraction below would wrap to a huge
        // size.
        if (length < 4) return;
        UINT8 const* p = m.convertToPointer(CMA_tollan::SysExMessageBuffer::MessageOffset);
        messages.emplace_back(p, p + (length - 4));
    }
};

// One complete sending side: a live model whose edits pass through the send updaters and tools and
// end in the bridge as MIDI bytes. Members are constructed in the order they are declared, and the
// later ones take pointers or references to the earlier ones, so the order below must stay: the
// tools and the assistant after the bridge, and the updaters last.
struct ReceiveSeedSide {
    explicit ReceiveSeedSide(UINT32 state) : states(nullptr, nullptr, state) {
        // The assistant gets the tools here and not through its constructor. This has to happen
        // before the updaters are made, which are given both.
        assistant.setSendMessageTools(&tools);
        device.update(nullptr, UINT8{0}, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber);
        core.multi()->initialize(false);
        core.voice()->initialize();
        core.arpeggio()->initialize(false, false, true);
        // The updaters are created after the models have been initialised, so they meet a model
        // that is already in its starting state.
        sets = std::make_unique<CMA_tollan::SendUpdaterSets>(&assistant, &tools, &sysEx);
    }
    // The updaters hold pointers to the assistant, the tools and the message buffer, so they go
    // before any other member does.
    ~ReceiveSeedSide() { sets.reset(); }

    tollan_fuzz::FuzzServerManager ports;
    CMA_tollan::CoreModelServer core{ports.manager.get(),
                                     CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 4}, 1}};
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::DeviceIdManagementTool device{nullptr};
    CMA_tollan::GeneralStateManagementTool states;
    ReceiveSeedBridge bridge;
    CMA_tollan::RecevedMidiCtrlManagementTool received{16, 0};
    CMA_tollan::SendMessageTools tools{&bridge, &action, &received, &device};
    CMA_tollan::UpdaterAssistant assistant{group, action, &device, &states, &core, &bridge};
    CMA_tollan::SysExMessageBuffer sysEx{CMA_tollan::sysExHeaderFormatBulkDump, 128};
    std::unique_ptr<CMA_tollan::SendUpdaterSets> sets;
};

// The messages follow each other without lengths or separators. The reader has to find their
// borders from the status bytes, as on a real MIDI line.
void receiveSeed(char const* name, UINT8 state, UINT8 voiceType, std::vector<Bytes> const& messages) {
    Bytes seed = {state, voiceType};
    for (Bytes const& m : messages) seed.insert(seed.end(), m.begin(), m.end());
    save("fuzz_receive", name, seed);
}

// The same addresses asked for: F0 43 30 7F 03 aH aM aL F7.
std::vector<Bytes> receiveRequestsOf(std::vector<Bytes> const& changes) {
    // Takes the three address bytes of each change and puts them into a request. A change to 0D 00
    // 00 gives F0 43 30 7F 03 0D 00 00 F7. Messages under nine bytes are left out, since they are
    // too short to hold an address with a head before it and an end behind it. Two changes of one
    // address give two equal requests.
    std::vector<Bytes> requests;
    for (Bytes const& m : changes)
        if (m.size() >= 9) requests.push_back({0xF0, 0x43, 0x30, 0x7F, 0x03, m[5], m[6], m[7], 0xF7});
    return requests;
}

// ---------------------------------------------------------------- earlier editors

// Multi records of both kinds from the fixture generator, with and without an
// arpeggio part; rack voice file contents tiled by the target over a whole file.
void earlierSeeds() {
    for (bool keyboard : {true, false}) {
        // Both records start out equal and only the second is changed, so the pair differs in
        // nothing but the arpeggio settings. The plain one is also the base for the short document
        // below.
        earlier_fixture::MultiRecord plain(keyboard);
        earlier_fixture::MultiRecord arp(keyboard);
        arp.common(22) = 1;
        arp.part(6, 31) = 0x02 | 0x7C;
        arp.set14(arp.common(20), 300);
        arp.set14(arp.common(46), 300);
        arp.part(2, 1) = 7;
        arp.part(3, 3) = 17;
        for (auto const* record : {&plain, &arp}) {
            // The first byte is 0 or 1 for a record of either kind, and 2 or 3 in the seeds named
            // whole_short, where the same record stands for a whole document and is too short for
            // one.
            Bytes seed{UINT8(keyboard ? 0 : 1)};
            seed.insert(seed.end(), record->bytes.begin(), record->bytes.end());
            // The addresses are compared, not the contents, to tell which of the two records the
            // loop has reached.
            std::string name = std::string(keyboard ? "j4e" : "j3e") + (record == &arp ? "_arpeggio" : "_plain");
            save("fuzz_earlier_multi", name.c_str(), seed);
        }
        Bytes shortDoc{UINT8(keyboard ? 2 : 3)};
        shortDoc.insert(shortDoc.end(), plain.bytes.begin(), plain.bytes.end());
        save("fuzz_earlier_multi", keyboard ? "j4e_whole_short" : "j3e_whole_short", shortDoc);
    }
    earlier_fixture::EarlierBytes const file = earlier_fixture::rackVoiceFile();
    // One voice of bank A (952 bytes) tiled; then the file's first 4 KiB as it stands (refused).
    Bytes voice{1};
    // Cuts one voice out of the fixture, from the first bank's offset on and one voice long. The
    // leading 1 asks the target to tile it and the 0 further down to take the bytes as they are.
    voice.insert(voice.end(), file.begin() + CK9EToK7EConverter::kBankOffsets[0],
                 file.begin() + CK9EToK7EConverter::kBankOffsets[0] + CK9EToK7EConverter::kNormalVoiceSize);
    save("fuzz_rack_voices", "tiled_voice", voice);
    Bytes head{0};
    head.insert(head.end(), file.begin(), file.begin() + 4096);
    save("fuzz_rack_voices", "short_file", head);
}

// ---------------------------------------------------------------- library files

// Byte 0 the kind, byte 1 the shape (odd: padded or tiled by the target), then the file.
void librarySeed(char const* name, UINT8 kind, UINT8 shape, Bytes const& file) {
    // The kind and the shape are separate bytes, so one file can be saved under several kinds. An
    // odd shape means that the target extends the bytes, which keeps the seeds small while the
    // file it reads has its full size.
    Bytes seed{kind, shape};
    seed.insert(seed.end(), file.begin(), file.end());
    save("fuzz_library_lists", name, seed);
}

void libraryListSeeds() {
    tollan_fuzz::FuzzServer server;
    // The files are registered before container() runs, because saving a content needs its data.
    // Each type gets two of them, so the lists read from the library have more than one entry.
    dataFile(server, ContType_Voice, "3F0805-Voice.vce", Bytes(40, 0x11));
    dataFile(server, ContType_Voice, "3F2801-Voice.vce", Bytes(24, 0x12));
    dataFile(server, ContType_Multi, "0001-Multi.mlt", Bytes(24, 0x22));
    dataFile(server, ContType_Multi, "0007-Multi.mlt", Bytes(24, 0x23));
    Bytes const library = container(server, [](ProjectFile& pf) {
        pf.saveContentData(ContType_Voice, {info(0x3F0805, "Lib Voice", "3F0805-Voice.vce"),
                                            info(0x3F2801, "Lib Drum", "3F2801-Voice.vce")});
        pf.saveContentData(ContType_Multi,
                           {info(1, "Song One", "0001-Multi.mlt"), info(7, "Song Seven", "0007-Multi.mlt")});
    });
    // The same bytes under three kinds: the target reads them through a different path each time.
    librarySeed("q0e_library", 1, 0, library);
    librarySeed("q1e_library", 2, 0, library);
    librarySeed("q0v_library", 3, 0, library);
    librarySeed("q0a_empty", 3, 0, container(server, [](ProjectFile&) {}));
    // Comes after the last container() call, since the containers are built from these files. The
    // seeds that follow use the fixture builders and need none of them.
    File::remove((std::string(tollan_fuzz::FuzzServer::WorkFolder) + "*").c_str());

    // An earlier-generation voice library (kind 4, and padded as kind 5).
    familytest::FamilyFile project("B3162");
    project.chunks("NVC", {familytest::FamilyEntry{"Normal", 0x3F0803, 0x100, familytest::voiceData(1, 2)},
                           familytest::FamilyEntry{"Second", 0x3F0904, 0x101, familytest::voiceData(3, 4)}});
    librarySeed("k7e_voices", 4, 0, project.f.b);
    librarySeed("j4e_padded", 5, 1, project.f.b);
    // Rack voice files: one voice of the fixture tiled over the file (kind 6, and 7 with its tail).
    earlier_fixture::EarlierBytes const rack = earlier_fixture::rackVoiceFile();
    Bytes const voice(rack.begin() + CK9EToK7EConverter::kBankOffsets[0],
                      rack.begin() + CK9EToK7EConverter::kBankOffsets[0] + CK9EToK7EConverter::kNormalVoiceSize);
    librarySeed("k9e_tiled", 6, 1, voice);
    librarySeed("j3e_tiled", 7, 1, voice);
    // The first 4096 bytes with an even shape stay as they are, so the target sees a rack file
    // that is cut off.
    librarySeed("k9e_short", 6, 0, Bytes(rack.begin(), rack.begin() + 4096));
}

void receiveSeeds() {
    namespace cma = CMA_tollan;
    using Edit = std::function<void(cma::CoreModel&)>;
    // One group of edits and the state it is made in. The edit is a function so that it can run on
    // a fresh model; the state and the voice type also become the first two bytes of the seed.
    struct Family {
        char const* name;
        UINT8 state; // 0 voice, 1 multi
        UINT8 voiceType;
        Edit edit;
    };
    // The buffer starts as zeros and at most 31 characters are copied, so the name always ends in
    // a zero. Longer names are cut.
    auto nameOf = [](auto& leaf, char const* text) {
        char buffer[32] = {};
        std::strncpy(buffer, text, sizeof buffer - 1);
        leaf.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true);
    };
    std::vector<Family> const families = {
        {"voice-common", 0, 0,
         [&](cma::CoreModel& c) {
             c.voice(0)->common.param8.set(77, 23, true);
             c.voice(0)->common.param8.set(12, 40, true);
             nameOf(c.voice(0)->common.name, "Seed:Voice");
         }},
        {"voice-elements", 0, 0,
         [](cma::CoreModel& c) {
             c.voice(0)->elements[0].param8.set(90, 33, true);
             c.voice(0)->elements[3].param8.set(200, 54, true);
             c.voice(0)->elements[2].param8.set(0, 24, true);
             c.voice(0)->elements[7].param16.set(1000, 0, true);
         }},
        {"voice-effects", 0, 0,
         [](cma::CoreModel& c) {
             auto& a = c.voice(0)->insertion.blocks[0].param16;
             a.set(2, 0, true);
             a.set(0, 1, true);
             a.set(5000, 5, true);
             c.voice(0)->insertion.param8.set(0, 0, true);
             c.multi()->reverb.param16.set(1, 0, true);
             c.multi()->reverb.param16.set(1, 1, true);
             c.multi()->parts[0].eq.param8.set(20, 0, true);
             c.voice(0)->audition.param16.set(200, 0, true);
         }},
        {"voice-arpeggio", 0, 0,
         [](cma::CoreModel& c) {
             c.arpeggio()->common.param16.set(150, 0, true);
             c.arpeggio()->parts[0].param8.set(150, 26, true);
         }},
        {"drum-voice", 0, 0x90,
         [&](cma::CoreModel& c) {
             c.voice(0)->common.param8.set(66, 23, true);
             c.voice(0)->elements[5].param8.set(30, 6, true);
             c.voice(0)->elements[2].param16.set(250, 0, true);
             nameOf(c.voice(0)->common.name, "Seed Kit");
         }},
        {"system", 0, 0,
         [&](cma::CoreModel& c) {
             c.system()->system.param8.set(100, 0, true);
             c.system()->system.param8.set(1, 10, true);
             c.system()->system.param16.set(0x3A5, 0, true);
             c.system()->microTunings[7].param8.set(140, 0, true);
             nameOf(c.system()->quickSetups[1].name, "Live:1");
             c.system()->master.eq.param8.set(80, 4, true);
         }},
        {"multi-voice-part", 1, 0,
         [&](cma::CoreModel& c) {
             c.voice(3)->common.param8.set(77, 23, true);
             c.voice(14)->elements[7].param8.set(12, 33, true);
         }},
        {"multi-common", 1, 0,
         [&](cma::CoreModel& c) {
             nameOf(c.multi()->common.name, "Seed Multi");
             c.multi()->common.param8.set(100, 26, true);
             c.multi()->chorus.param16.set(2, 0, true);
             c.multi()->chorus.param16.set(0, 1, true);
             c.multi()->masterEq.param8.set(30, 5, true);
             c.arpeggio()->common.param8.set(130, 2, true);
         }},
        {"multi-parts", 1, 0,
         [](cma::CoreModel& c) {
             c.multi()->parts[7].param8.set(50, 11, true);
             c.multi()->parts[15].param8.set(70, 13, true);
             c.multi()->parts[0].param8.set(0, 26, true);
             c.multi()->parts[12].param8.set(1, 54, true);
             c.multi()->parts[9].voice.set(63, 0, true);
             c.multi()->parts[9].voice.set(8, 1, true);
             c.multi()->parts[9].voice.set(5, 2, true);
             c.multi()->parts[4].eq.param8.set(40, 5, true);
             c.multi()->audioInputParts[1].param8.set(50, 1, true);
             c.arpeggio()->parts[14].param16.set(30, 1, true);
         }},
        {"multi-operations", 1, 0,
         [](cma::CoreModel& c) {
             c.additional()->multi.parts[4].param8.set(1, 0, true);
             c.additional()->multi.param8.set(1, 7, true);
             c.additional()->asgnSw.parts[3].param8.set(1, 1, true);
             c.additional()->efSwitch.param8.set(0, 1, true);
             c.additional()->audition.param8.set(1, 0, true);
         }},
    };
    for (Family const& f : families) {
        // Each family gets a new sending side, so no edit depends on what an earlier family left
        // in the model. A value that is already set might otherwise not be sent again.
        ReceiveSeedSide side(f.state == 0 ? StmcSrv_tollan::StateTyp_GeneralVoice : StmcSrv_tollan::StateTyp_GeneralMulti);
        // 0x90 has bit 4 set and 0 has not, so this is true for the drum family alone. The voice
        // type has to be changed before the edits, which set elements of a drum voice.
        if (f.voiceType & 0x10) side.core.voice(0)->initialize(cma::VoiceParameterModel::VoiceType_Drum, false);
        // Drops whatever setting up the model and the drum voice may have sent, so that the seed
        // holds the messages of the edits and nothing else.
        side.bridge.messages.clear();
        f.edit(side.core);
        // Without messages the seed would be its two head bytes. The run stops instead, which
        // shows when edits no longer reach the send updaters.
        if (side.bridge.messages.empty()) {
            std::fprintf(stderr, "fuzz_seeds: the %s edits sent nothing\n", f.name);
            std::exit(1);
        }
        receiveSeed(f.name, f.state, f.voiceType, side.bridge.messages);
        // The second seed asks for the addresses the first one changes. Both come from the same
        // captured list, so new edits extend the two together.
        receiveSeed((std::string(f.name) + "-requests").c_str(), f.state, f.voiceType,
                    receiveRequestsOf(side.bridge.messages));
    }
    // Mode change, part-set control, a store and a favourite flag, as operations.
    receiveSeed("operations", 1, 0,
                {{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0D, 0x00, 0x00, 0x05, 0xF7},
                 {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x64, 0x03, 0x00, 0x02, 0xF7},
                 {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x00, 0x02, 0x08, 0x10, 0xF7},
                 {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x71, 0x09, 0x05, 0x01, 0xF7},
                 {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x00, 0xF7}});
    // Bank select and program change, controllers, pitch bend, after touch, continue.
    receiveSeed("channel", 1, 0,
                {{0xB0, 0x00, 0x3F, 0xB0, 0x20, 0x08, 0xC0, 0x05},
                 {0xB3, 0x07, 0x64, 0xB3, 0x0A, 0x20, 0xB3, 0x40, 0x7F},
                 {0xB1, 0x65, 0x00, 0xB1, 0x64, 0x00, 0xB1, 0x06, 0x0C},
                 {0xE2, 0x00, 0x50, 0xD1, 0x40, 0xFA, 0xFB}});
}

} // namespace

// ---------------------------------------------------------------- workspace

// The first byte of a workspace seed: little-endian (bit 0); the rest is what the
// window server's writer wrote.
void workspaceSeed(char const* name, UINT8 first, std::vector<NS_Workspace_tollan::Record> const& records,
                   bool end = true) {
    // The stream version is the one the reader uses too, so it needs no place in the seed; only
    // the byte order is chosen, by bit 0. The inner block ends the stream before its bytes are
    // copied.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(NS_Workspace_tollan::kStreamVersion);
        out.setByteOrder(first & 1 ? QDataStream::LittleEndian : QDataStream::BigEndian);
        for (auto const& record : records)
            NS_Workspace_tollan::writeRecord(out, record);
        if (end)
            NS_Workspace_tollan::writeEndRecord(out);
    }
    Bytes seed = {first};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    save("fuzz_workspace_reader", name, seed);
}

void workspaceSeeds() {
    const QString key = QStringLiteral("1;{95304b36-33f5-4803-b8d7-8dffc9e2c22b}");
    workspaceSeed("empty", 0, {});
    // The private data are 92 bytes, the length that fuzz_viewstate.cpp demands of a saved view
    // state.
    workspaceSeed("one-window", 0, {{key, QRect(10, 20, 1014, 679), QVariant(QByteArray(92, '\x01')), 0}});
    // The private data are a text, an integer, a floating-point number, a truth value and a 64-bit
    // integer in turn, and the second window has an empty rectangle.
    workspaceSeed("every-kind-little", 1,
                  {{key, QRect(0, 0, 300, 1), QVariant(QStringLiteral("view")), 2},
                   {QStringLiteral("2;{6a1d0c2e-0001-4b7a-9d3e-5f0a11c2d001}"), QRect(), QVariant(7), 0},
                   {QStringLiteral("3;{6a1d0c2e-0001-4b7a-9d3e-5f0a11c2d001}"), QRect(5, 5, 5, 5), QVariant(2.5), 4},
                   {QStringLiteral("4;x"), QRect(1, 1, 1, 1), QVariant(true), 0},
                   {QStringLiteral("5;x"), QRect(1, 1, 1, 1), QVariant(qlonglong(-1)), 0}});
    // The record itself is complete and carries no private data. The target demands that the
    // reader's answer about the end record agrees with the state of the stream, and here the bytes
    // simply stop.
    workspaceSeed("no-end-record", 0, {{key, QRect(1, 2, 3, 4), QVariant(), 0}}, false);
}

// ---------------------------------------------------------------- voice blocks

// Written by the voice block's writer, as the voice library copies and drags.
void voiceClipSeed(char const* name, NS_MainEditor_tollan::VoiceClipboard const& clip) {
    QByteArray const bytes = NS_MainEditor_tollan::encodeVoiceClipboard(clip);
    save("fuzz_voiceclip", name, Bytes(bytes.begin(), bytes.end()));
}

NS_MainEditor_tollan::VoiceClipboardRecord voiceClipRecord(UINT32 bank, UINT32 number, char const* name,
                                                           int dataLength) {
    // The data bytes are i * 7 + 1, so four bytes are 1, 8, 15, 22. With 40 bytes the values pass
    // 255 and wrap. A length of 0 leaves the data empty. The hole flag is left at its default; a
    // caller that wants a hole sets it afterwards.
    NS_MainEditor_tollan::VoiceClipboardRecord record;
    record.bank = bank;
    record.number = number;
    record.name = name;
    for (int i = 0; i < dataLength; ++i)
        record.data.append(char(i * 7 + 1));
    return record;
}

void voiceClipSeeds() {
    using NS_MainEditor_tollan::VoiceClipboard;
    VoiceClipboard one;
    one.source = 0x11223344;
    one.records.push_back(voiceClipRecord(9, 5, "3:0:MyPad", 4));
    voiceClipSeed("one-voice", one);

    VoiceClipboard drums;
    drums.source = 0x5A17C0DE;
    drums.wholeBank = 1;
    drums.drum = 1;
    for (UINT32 number = 0; number < 8; ++number)
        drums.records.push_back(voiceClipRecord(13, number, "8:1:Kit", 40));
    // The hole has an empty name, as the target requires of a hole in an accepted block. It takes
    // number 8, directly after the eight filled voices 0 to 7.
    NS_MainEditor_tollan::VoiceClipboardRecord hole = voiceClipRecord(13, 8, "", 0);
    hole.hole = true;
    drums.records.push_back(hole);
    voiceClipSeed("whole-drum-bank-with-hole", drums);

    VoiceClipboard mixed;
    mixed.source = 1;
    mixed.mixedBanks = 1;
    // The two records sit at the limits the target uses: voice 127 of bank 0 and voice 0 of bank
    // 15. The first record decides whether the users' check accepts a block, and this one is still
    // inside.
    mixed.records.push_back(voiceClipRecord(0, 127, "0:0:Init", 0));
    mixed.records.push_back(voiceClipRecord(15, 0, "2:5:Lead", 16));
    voiceClipSeed("mixed-banks", mixed);

    VoiceClipboard outside;
    outside.source = 2;
    // Bank 16 and voice 128 are each one past the limits 15 and 127. Even when
    // decodeVoiceClipboard() takes the block, the target expects readVoiceClipboard() to refuse it
    // and leave its result alone.
    outside.records.push_back(voiceClipRecord(16, 128, "9:9:Far", 2));
    voiceClipSeed("first-voice-out-of-range", outside);
}

// ---------------------------------------------------------------- arpeggio slots

// Written by the slot record's writer, as the arpeggiator page copies.
void arpSlotClipSeeds() {
    // 8191 and 8192 lie on the two sides of the border between the last preset and the user types.
    // The last row has negative numbers and the largest signed 32-bit value, so the record's
    // fields are tried outside their usual range as well.
    const struct {
        char const* name;
        NS_PartCommon_tollan::ArpeggioSlotRecord record;
    } seeds[] = {{"user-type", {8192, 100, 28}}, {"off", {0, 64, 64}}, {"last-preset", {8191, 0, 127}},
                 {"negative", {-1, -100, 2147483647}}};
    for (const auto& seed : seeds) {
        QByteArray const bytes = NS_PartCommon_tollan::writeArpeggioSlotRecord(seed.record);
        save("fuzz_arpslotclip", seed.name, Bytes(bytes.begin(), bytes.end()));
    }
}

// ---------------------------------------------------------------- import drags and catalogue texts

// Written by the drag record's writer, as the import list starts drags; the
// first four bytes are the receiving dialog's token.
void importDragSeed(char const* name, std::uint32_t receiver, QByteArray const& record) {
    // The receiver's token is copied in this machine's byte order. It is separate from the token
    // inside the record, so a drag from another dialog can be made by letting the two differ, as
    // "other-dialog" does with token + 1.
    Bytes seed(4);
    std::memcpy(seed.data(), &receiver, 4);
    seed.insert(seed.end(), record.begin(), record.end());
    save("fuzz_import_drag", name, seed);
}

void importDragSeeds() {
    namespace drag = NS_ImportDrag_tollan;
    std::uint32_t const token = 0x5EED1234u;
    importDragSeed("one-bank", token, drag::encode(token, drag::kKindBank, {3}));
    importDragSeed("three-voices", token, drag::encode(token, drag::kKindEntries, {4, 9, 17}));
    QList<std::int32_t> twenty;
    for (std::int32_t i = 0; i < 20; ++i) twenty.append(i * 3);
    importDragSeed("twenty-voices", token, drag::encode(token, drag::kKindEntries, twenty));
    importDragSeed("other-dialog", token + 1, drag::encode(token, drag::kKindEntries, {1}));
    QByteArray wraps = drag::encode(token, drag::kKindEntries, {1});
    // The record holds one entry, and its count at byte 8 is overwritten with 0x40000001. Four
    // bytes for each entry make 0x100000004, which in 32 bits is 4, just the size of the one entry
    // that is there. A size check has to be done in more than 32 bits to notice.
    std::int32_t const huge = 0x40000001;
    std::memcpy(wraps.data() + 8, &huge, 4);
    importDragSeed("count-wraps-in-32-bits", token, wraps);
}

// ---------------------------------------------------------------- page settings blocks

// Written by the part tree's page block writer, as a copy puts it on the clipboard.
void pageClipSeed(char const* name, NS_MainEditor_tollan::PageClipboard const& clip) {
    QByteArray const bytes = NS_MainEditor_tollan::encodePageClipboard(clip);
    save("fuzz_pageclip", name, Bytes(bytes.begin(), bytes.end()));
}

void pageClipSeeds() {
    using NS_MainEditor_tollan::PageClipboard;
    // Voice mode and voice type keep their defaults here, while the drum block below sets both.
    // The values mix numbers and a text, which the writer has to store differently.
    PageClipboard general;
    general.record.insert(QStringLiteral("FEkMultiPartParam8/kReceiveChannel"), SINT32(4));
    general.record.insert(QStringLiteral("FEkMultiPartParam8/kReverbSend"), SINT32(90));
    general.record.insert(QStringLiteral("FEkVoiceCommon/kName"), QStringLiteral("Warm Pad"));
    pageClipSeed("general-multi-mode", general);

    PageClipboard drum;
    drum.voiceMode = 1;
    drum.voiceType = 1;
    drum.record.insert(QStringLiteral("FCkVoiceElementParam8/kOutputSelect"), SINT32(-1));
    drum.record.insert(QStringLiteral("FDkSystemMicroTuning/kName"), QString());
    pageClipSeed("drum-voice-mode-empty-text", drum);

    PageClipboard many;
    // The number is padded to two digits, so the forty keys run from FE00 to FE39 and are all
    // different; equal keys would replace each other. The values go from -7 to 38993.
    for (int n = 0; n < 40; ++n)
        many.record.insert(QStringLiteral("FE%1kVoiceInsertionBlockParam16/kTypeIndex").arg(n, 2, 10, QLatin1Char('0')),
                           SINT32(n * 1000 - 7));
    pageClipSeed("forty-records", many);

    // The head of a real block, its count raised past what the bytes hold.
    QByteArray cut = NS_MainEditor_tollan::encodePageClipboard(general);
    // The count lies in bytes 8 to 11, lowest first. It becomes 9 while the block holds the three
    // records of the general one, so a reader that trusts the count runs out of bytes after the
    // third.
    cut[8] = 9;
    cut[9] = cut[10] = cut[11] = 0;
    save("fuzz_pageclip", "count-past-the-records", Bytes(cut.begin(), cut.end()));
}

// Catalogue texts as the core lists them from library files.
void catalogueTextSeeds() {
    // The texts vary the number of colons and what stands between them: none, one alone, an empty
    // last field, more fields than usual, and codes that are no plain numbers. A reader that
    // splits at colons meets each of these cases from the start.
    const struct {
        char const* name;
        char const* text;
    } seeds[] = {{"two-codes", "33:50:Warm Pad"}, {"equal-codes", "17:17:Bright Piano"},
                 {"name-only", "Just A Name"}, {"no-category", "256:256:Init Voice"},
                 {"empty-name", "12:0:"}, {"many-fields", "1:2:3:4:Last"}, {"colon-only", ":"},
                 {"not-a-number", "x1:-2:Name"}};
    // The length comes from strlen, so the closing zero is not part of the seed.
    for (const auto& seed : seeds) save("fuzz_catalogue_text", seed.name, Bytes(seed.text, seed.text + std::strlen(seed.text)));
}

// ---------------------------------------------------------------- picture packs

// Written by the build's packer, as the bundle holds them.
void picturePackSeed(char const* name, QList<std::pair<QString, QImage>> const& pictures) {
    // An empty result is the packer's refusal. A pack without pictures still has to give some
    // bytes, or the seed "none" would end the run here.
    QByteArray const bytes = NS_Utilities_tollan::buildPicturePack(pictures);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "fuzz_seeds: the packer refused %s\n", name);
        std::exit(1);
    }
    save("fuzz_picture_pack", name, Bytes(bytes.begin(), bytes.end()));
}

void picturePackSeeds() {
    // The two pictures differ in size, shape and pixel format, so a pack that mixes up their
    // entries does not give back the same pictures.
    QImage opaque(7, 5, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 200, 30));
    QImage seeThrough(3, 9, QImage::Format_ARGB32_Premultiplied);
    // This fill stores the pixel as given. In a premultiplied format no colour may exceed the
    // alpha value, and 40 is below 80, so the pixel is valid.
    seeThrough.fill(qRgba(0, 0, 40, 80));
    picturePackSeed("none", {});
    picturePackSeed("one-opaque", {{QStringLiteral(":/img/one.png"), opaque}});
    picturePackSeed("two-formats", {{QStringLiteral(":/img/panel/a.png"), opaque},
                                    {QStringLiteral(":/img/knob/b.png"), seeThrough}});
    // One picture under two names, as a pack of alike resources may list it.
    picturePackSeed("same-picture-twice", {{QStringLiteral(":/img/x.png"), seeThrough},
                                           {QStringLiteral(":/img/y.png"), seeThrough}});
}

// Answers 2 for a wrong call, before anything is written. The generators exit on their own when a
// seed cannot be made or saved, so the total at the end is reached only if none of them did.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Has to come before the generators, since save() builds its paths from it.
    root = argv[1];
    eventSeeds();
    configurationSeeds();
    containerSeeds();
    modelSeeds();
    waveSeeds();
    serverSeeds();
    streamSeeds();
    statemachineSeeds();
    transportSeeds();
    pasteSeeds();
    documentSeeds();
    converterSeeds();
    convertedSeeds();
    prefsSeeds();
    familyWaveformSeeds();
    contentDataSeeds();
    receiveSeeds();
    earlierSeeds();
    libraryListSeeds();
    workspaceSeeds();
    voiceClipSeeds();
    arpSlotClipSeeds();
    importDragSeeds();
    catalogueTextSeeds();
    pageClipSeeds();
    picturePackSeeds();
    std::printf("fuzz_seeds: %d seeds in %s\n", written, root.c_str());
    return 0;
}
