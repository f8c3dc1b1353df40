/*
 * Checks what the server answers about its contents: lists of opened projects, renames, keybank
 * lists, sizes and sequencer figures, along with its number and path helpers. The event tests
 * build a request, send it through the fixture's client and compare the reply slot by slot; the
 * others call the server directly. Data files are put in place before the request that looks at
 * them. A refused event is still delivered, so sending returns 1 and the refusal shows only in the
 * reply.
 */
#include "ServerConfigurationTestSupport.h"

#include "contents/server/WaveformFile.h"

#include <unistd.h>

using namespace upkeeptest;

namespace {

using ContentLists = UpkeepFixture;

// Copies the reply from its first byte whatever the read position, so no rewind is needed, unlike
// with replyWords.
std::vector<UINT32> words(MemoryHolder& h) {
    std::vector<UINT32> out(h.getSize() / 4);
    std::memcpy(out.data(), h.getPointer(), out.size() * 4);
    return out;
}

TEST_F(ContentLists, ContentsListEntriesAndEndMark) {
    ProjectFile::EntryList entries(1);
    entries[0].contentNumber = 7;
    entries[0].contentName = "Abcde";
    entries[0].ownerUserId = 0x1234;
    entries[0].ownerGroupId = 0x5678;
    entries[0].dataSize = 300;
    entries[0].dataOffset = 64;
    MemoryHolder reply(64);
    Server::encodeContentsList(reply, entries);
    std::vector<UINT32> w = words(reply);
    // Number, name length, name, user id, group id, size and offset, then the end mark. The five
    // letters are padded to 8 bytes and fill two slots, which makes nine in all.
    ASSERT_EQ(w.size(), 9u);
    EXPECT_EQ(w[0], 7u);
    EXPECT_EQ(w[1], 5u);
    // The name starts at byte 8, after the number and the length.
    EXPECT_EQ(std::memcmp(reply.getPointer() + 8, "Abcde", 5), 0);
    // The owner ids are 16-bit values in 32-bit slots, so only the low half is compared.
    EXPECT_EQ(w[4] & 0xFFFF, 0x1234u);
    EXPECT_EQ(w[5] & 0xFFFF, 0x5678u);
    EXPECT_EQ(w[6], 300u);
    EXPECT_EQ(w[7], 64u);
    EXPECT_EQ(w[8], 0xFFFFFFFFu);
}

TEST_F(ContentLists, ContentsListOfAProjectNeverOpenedIsOnlyTheEndMark) {
    // This reply has no result slot: an unknown project and a request without fields both look
    // like an empty list.
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsList, {42, ContType_Voice}), (std::vector<UINT32>{0xFFFFFFFF}));
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsList, {}), (std::vector<UINT32>{0xFFFFFFFF}));
}

// A container written from two arpeggios, put on disk, opened with event 20 and listed
// with event 21.
TEST_F(ContentLists, ContentsListOfAnOpenedProject) {
    std::string first = enter(ContType_Arpeggio, 1, "First");
    std::string third = enter(ContType_Arpeggio, 3, "Third arp");
    // The second content is larger than the 4096 bytes the buffer is made with, so the container
    // is also tested with a buffer that has to grow.
    std::string const firstData = "one", thirdData(4100, 'c');
    writeLayer(work + "arpeggio/" + first, firstData);
    writeLayer(work + "arpeggio/" + third, thirdData);
    std::vector<_ContentInfo> records;
    ASSERT_EQ(server->getContentInfoList(ContType_Arpeggio, records), 1u);
    Data buffer(OpenMode_Write, 4096);
    {
        // The container works on buffer, so it gets its own block: it is flushed and gone before
        // the bytes are copied out below.
        _ContSrvResult made = 0;
        ProjectFile container(&buffer, OpenMode_Write, server.get(), 77, made);
        ASSERT_EQ(made, 1u);
        ASSERT_EQ(container.saveContentData(ContType_Arpeggio, records), 1u);
        ASSERT_EQ(container.flush(), 1u);
    }
    std::string const bytes(reinterpret_cast<char const*>(buffer.getPointer()), buffer.getSize());
    std::string const path = dir / "user/contents/storage/list.Q0A";
    writeDisk(path, bytes);
    // Makes the server parse the bytes just written to disk. It applies only to paths that count
    // as project files, so the file's ending matters too.
    server->readContainersFromDisk = true;

    MemoryHolder open(EvtSrv_tollan::EventPayloadSizeDefault), opened(EvtSrv_tollan::EventPayloadSizeDefault);
    Convertor::encode(open, path);
    ASSERT_EQ(send(EvtTyp_OpenProject, open, &opened), 1u);
    std::vector<UINT32> openReply = words(opened);
    // The reply to opening is the result and then the id by which later events name the project.
    ASSERT_EQ(openReply.size(), 2u);
    ASSERT_EQ(openReply[0], 1u);
    UINT32 const project = openReply[1];

    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    ASSERT_EQ(request(EvtTyp_RequestContentsList, {project, ContType_Arpeggio}, &reply), 1u);
    std::string const got(reinterpret_cast<char const*>(reply.getPointer()), reply.getSize());
    std::size_t at = 0;
    // Reads the next slot and moves on by 4 even past the end, where it gives 0xDEADBEEF. A short
    // reply thus fails the comparisons without reading outside the text.
    auto word = [&] {
        UINT32 v = 0xDEADBEEF;
        if (at + 4 <= got.size()) std::memcpy(&v, got.data() + at, 4);
        at += 4;
        return v;
    };
    // For the 16-bit ids: two bytes are read, but the whole slot of four is passed over.
    auto half = [&] {
        UINT16 v = 0xDEAD;
        if (at + 4 <= got.size()) std::memcpy(&v, got.data() + at, 2);
        at += 4;
        return v;
    };
    struct Expected {
        UINT32 number;
        std::string name, data;
    };
    for (Expected const& e : {Expected{1, "First", firstData}, Expected{3, "Third arp", thirdData}}) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(word(), e.number);
        UINT32 length = word();
        // Fatal on a mismatch, since every later position depends on this length.
        ASSERT_EQ(length, e.name.size());
        EXPECT_EQ(got.substr(at, length), e.name);
        // Skips the name with its padding to a multiple of 4: 5 characters take 8 bytes, 9 take
        // 12.
        at += (length + 3) & ~3u;
        // The container was written by this process, so the owner is its own user and group, cut
        // to 16 bits.
        EXPECT_EQ(half(), static_cast<UINT16>(getuid()));
        EXPECT_EQ(half(), static_cast<UINT16>(getgid()));
        UINT32 size = word();
        EXPECT_EQ(size, e.data.size());
        // The sum below is formed in 64 bits so that a huge offset cannot wrap round and pass; the
        // substr calls after it then stay inside the file.
        UINT32 offset = word();
        // The offset points at the content's data record inside the container file:
        // "Data", its size big-endian, then the bytes.
        ASSERT_LE(UINT64(offset) + 8 + size, bytes.size());
        EXPECT_EQ(bytes.substr(offset, 4), "Data");
        // Highest byte first: the 4100 bytes of the second content, 0x1004, are stored as 00 00 10
        // 04.
        std::string sizeWord = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        EXPECT_EQ(bytes.substr(offset + 4, 4), sizeWord);
        EXPECT_EQ(bytes.substr(offset + 8, size), e.data);
    }
    EXPECT_EQ(word(), 0xFFFFFFFFu);
    // Nothing may follow the end mark.
    EXPECT_EQ(at, got.size());

    // A type the project lacks, and the project once closed: only the end mark.
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsList, {project, ContType_Voice}), (std::vector<UINT32>{0xFFFFFFFF}));
    EXPECT_EQ(replyWords(EvtTyp_CloseProject, {project}), (std::vector<UINT32>{1}));
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsList, {project, ContType_Arpeggio}),
              (std::vector<UINT32>{0xFFFFFFFF}));
}

TEST_F(ContentLists, RenameSetsTheNameAndRewritesOnlyWhenAsked) {
    enter(ContType_Multi, 1, "Old");
    // Sends type, number, name and a one-byte flag, and returns the single result slot of the
    // reply.
    auto rename = [&](UINT32 type, UINT32 number, std::string const& name, UINT32 flag) {
        MemoryHolder payload(256), reply(64);
        Convertor::encode(payload, type);
        Convertor::encode(payload, number);
        Convertor::encode(payload, name);
        Convertor::encode(payload, static_cast<UINT8>(flag));
        EXPECT_EQ(send(EvtTyp_RenameContent, payload, &reply), 1u);
        reply.rewind();
        UINT32 r = 0;
        Convertor::decode(reply, r);
        EXPECT_EQ(reply.getSize(), 4u);
        return r;
    };
    // With flag 1 the model, the file and the clients all follow; the name is cut to 31 characters
    // on the way.
    EXPECT_EQ(rename(ContType_Multi, 1, std::string(40, 'x'), 1), 1u);
    EXPECT_EQ(nameOf(ContType_Multi, 1), std::string(31, 'x'));
    EXPECT_EQ(updates(), (std::vector<UINT32>{1}));
    // An empty slot gets an entry with a fresh data file name; flag 0 leaves the file.
    EXPECT_EQ(rename(ContType_Multi, 2, "New", 0), 1u);
    EXPECT_EQ(nameOf(ContType_Multi, 2), "New");
    std::string file;
    EXPECT_EQ(server->getFilename(ContType_Multi, 2, file), 1u);
    EXPECT_EQ(file, "002-Template.mlt");
    // The model now holds two multis, but the file still has only the first, and the count of
    // notifications has not moved either.
    EXPECT_EQ(readConfig(work + "template.cfg").size(), 1u);
    EXPECT_EQ(updates().size(), 1u);
    // Nothing of that number, and a request cut short.
    EXPECT_EQ(rename(ContType_Multi, 9, "No", 1), 15u);
    EXPECT_EQ(rename(ContType_Voice, 0x3F9999, "No", 1), 15u);
    MemoryHolder cut(64), reply(64);
    Convertor::encode(cut, UINT32(ContType_Multi));
    Convertor::encode(cut, UINT32(1));
    Convertor::encode(cut, UINT32(1000)); // a text longer than the request
    // The event is delivered as usual; only the result in the reply tells that the name could not
    // be read.
    EXPECT_EQ(send(EvtTyp_RenameContent, cut, &reply), 1u);
    reply.rewind();
    UINT32 r = 0;
    Convertor::decode(reply, r);
    EXPECT_EQ(r, 15u);
}

// A waveform of the given keybanks in the model and the content file layer.
void writeWaveform(std::string const& path, std::vector<WaveformData::Keybank> const& keybanks,
                   UINT32 pitchTable = 0, UINT32 claimed = 0) {
    WaveformData w;
    for (auto const& kb : keybanks)
        w.addKeybank(kb);
    w.setPitchOffsetTableNumber(pitchTable);
    // Set after the keybanks are added, so the header can claim more than the data holds, such as
    // 3 with one present. 0 keeps the true count.
    if (claimed) w.setKeybankSum(claimed);
    File::remove(path.c_str());
    File::setFile(path.c_str(), w.getPointer(), w.getSize());
}

TEST_F(ContentLists, KeybankListFields) {
    std::string file = enter(ContType_Waveform, 1, "Wave");
    WaveformData::Keybank kb{};
    kb.noteLow = 1;
    kb.noteHigh = 2;
    kb.velocityLow = 3;
    kb.velocityHigh = 4;
    kb.reserved6[0] = 2; // second flag only
    kb.centerNote = 9;
    kb.sampleBlockCount = 12;
    kb.sampleRate = 44100;
    kb.sampleLength = 777;
    writeWaveform(work + "waveform/" + file, {kb}, 5);
    auto w = replyWords(EvtTyp_RequestKeybankList, {1});
    // Three header slots, the result, the keybank count and the pitch table number, then ten slots
    // for each keybank.
    ASSERT_EQ(w.size(), 13u);
    EXPECT_EQ(w[0], 1u);
    EXPECT_EQ(w[1] & 0xFFFF, 1u);
    EXPECT_EQ(w[2] & 0xFFFF, 5u);
    std::vector<UINT32> fields;
    // Slots 9 and 10 hold the sample rate and sample length at full width; the rest are bytes and
    // are masked. Masked as well, 44100 would shrink to 68.
    for (std::size_t i = 3; i < w.size(); ++i)
        fields.push_back(i == 9 || i == 10 ? w[i] : (w[i] & 0xFF));
    // The last two values are bits 0 and 1 of reserved6[0]: the 2 set above gives 0 and 1.
    EXPECT_EQ(fields, (std::vector<UINT32>{1, 2, 3, 4, 9, 12, 44100, 777, 0, 1}));
}

TEST_F(ContentLists, KeybankListEdgeCases) {
    std::string file = enter(ContType_Waveform, 2, "Empty");
    // A waveform without keybanks is still a success, and its pitch table number is reported.
    writeWaveform(work + "waveform/" + file, {}, 3);
    auto w = replyWords(EvtTyp_RequestKeybankList, {2});
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], 1u);
    EXPECT_EQ(w[1] & 0xFFFF, 0u);
    EXPECT_EQ(w[2] & 0xFFFF, 3u);
    // An empty slot answers the model's 27; waveform 0 and numbers past the table 15.
    w = replyWords(EvtTyp_RequestKeybankList, {7});
    // A failure keeps the three header slots, so a client can read the result at the same place.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], 27u);
    for (UINT32 n : {0u, 500u}) {
        w = replyWords(EvtTyp_RequestKeybankList, {n});
        ASSERT_EQ(w.size(), 3u) << n;
        EXPECT_EQ(w[0], 15u) << n;
    }
    // An entry without a data file answers the data file's failure.
    enter(ContType_Waveform, 3, "NoFile");
    w = replyWords(EvtTyp_RequestKeybankList, {3});
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], 61u);
    // A count larger than the records present lists only those present.
    std::string claimed = enter(ContType_Waveform, 4, "Claims");
    writeWaveform(work + "waveform/" + claimed, {WaveformData::Keybank{}}, 0, 3);
    w = replyWords(EvtTyp_RequestKeybankList, {4});
    ASSERT_GE(w.size(), 3u);
    // The count has to match the records that follow at ten slots each: a reply of 13 slots must
    // say 1, not the claimed 3.
    EXPECT_EQ(w[1] & 0xFFFF, (w.size() - 3) / 10);
}

TEST_F(ContentLists, ContentsSizeAgainstCapacity) {
    // The slots are result, used size and capacity, in units of 1024 bytes. With no files the
    // result is 15, while the capacity is still reported.
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsSize, {ContType_Arpeggio}), (std::vector<UINT32>{15, 0, 1024}));
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsSize, {ContType_System}), (std::vector<UINT32>{15, 0, 0}));
    dir.writeFile("user/contents/current/song/000-Song.sng", 3000 * 1024);
    // The file takes 3000 units, but the reported size stops at the capacity of 1024.
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsSize, {ContType_Song}), (std::vector<UINT32>{1, 1024, 1024}));
    // Patterns count the songs' size too.
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsSize, {ContType_Pattern}), (std::vector<UINT32>{1, 1024, 1024}));
    dir.writeFile("user/contents/current/arpeggio/001-Arpeggio.arp", 2000);
    // 2000 bytes are counted as 2 units, so a started unit counts as a whole one. The large song
    // does not count towards arpeggios.
    EXPECT_EQ(replyWords(EvtTyp_RequestContentsSize, {ContType_Arpeggio}), (std::vector<UINT32>{1, 2, 1024}));
}

TEST_F(ContentLists, SequencerMemoryCheckIn32Bits) {
    // The two files store 700 + 300 = 1000 units, which leaves 24 of the 1024 free.
    dir.writeFile("user/contents/current/song/000-Song.sng", 700 * 1024);
    dir.writeFile("user/contents/current/pattern/000-Pattern.ptn", 300 * 1024);
    struct Row {
        _ContType type;
        UINT32 added, result;
    };
    // The sum is taken in 32 bits. Adding 0u - 100 gives 900, which fits; adding 0u - 2000 gives
    // 4294966296, far over the limit, hence 28.
    Row const rows[] = {
        {ContType_Song, 0, 1},
        {ContType_Pattern, 24, 1},   // exactly the 1024 of the shared memory
        {ContType_Song, 25, 28},
        {ContType_Arpeggio, 25, 28}, // the same 1024
        {ContType_Multi, 25, 1},     // a larger capacity of its own
        {ContType_System, 0, 28},    // no capacity at all
        {ContType_Song, 0u - 100, 1}, // a size taken off by its two's complement
        {ContType_Song, 0u - 2000, 28}, // more taken off than stored wraps round
    };
    for (auto const& row : rows)
        EXPECT_EQ(server->checkSequencerMemorySize(row.type, row.added), row.result)
            << row.type << " " << row.added;
}

TEST_F(ContentLists, CurrentNumberAndSequencerVoiceSum) {
    EXPECT_EQ(replyWords(EvtTyp_SetCurrentMultiNumber, {ContType_Pattern, 2}), (std::vector<UINT32>{1}));
    // Starts at 0, so a value that get leaves untouched would fail the check below.
    UINT32 sampleOffset = 0;
    server->getModel()->voiceOffset.get(sampleOffset, 1, false);
    EXPECT_NE(sampleOffset, 0u);
    for (UINT32 type : {0u, 4u, 5u, 9u})
        EXPECT_EQ(replyWords(EvtTyp_SetCurrentMultiNumber, {type, 0}), (std::vector<UINT32>{15})) << type;
    // The number is missing from the request, which is refused like a wrong type.
    EXPECT_EQ(replyWords(EvtTyp_SetCurrentMultiNumber, {ContType_Song}), (std::vector<UINT32>{15}));

    enter(ContType_Voice, 0x3F8000, "s1");
    enter(ContType_Voice, 0x3FC001, "s2");
    enter(ContType_Voice, 0x3F8080, "m1");
    enter(ContType_Voice, 0x3F0800, "bank");
    // After the result come two for s1 and s2, whose numbers end below 0x80, and one for m1, which
    // ends in 0x80. The bank voice is in neither count.
    EXPECT_EQ(replyWords(EvtTyp_GetSequencerVoiceSum, {}), (std::vector<UINT32>{1, 2, 1}));
}

TEST_F(ContentLists, BankArithmetic) {
    struct Row {
        _ContType type;
        UINT32 bank, index, number;
    };
    // A voice bank has its own base to which the index is added: 0x3F0900 + 5 for bank 2.
    // Performances count straight through at 128 a bank, so bank 2 with index 3 is 128 + 3 = 131.
    // An index past the end becomes the last one: 500 gives 127, or 0x7F. A type without such
    // banks, or an unknown bank, gives the void number.
    Row const rows[] = {
        {ContType_Voice, ContentNumber_Bank2, 5, 0x3F0905},
        {ContType_Performance, ContentNumber_Bank3, 0, 256},
        {ContType_Performance, ContentNumber_Bank2, 3, 131},
        {ContType_Arpeggio, ContentNumber_Bank1, 0, ContentNumber_Void},
        {ContType_Voice, ContentNumber_BankDrum, 31, 0x3F281F},
        {ContType_Voice, ContentNumber_BankDrum, 32, 0x3F281F}, // past the bank: its last program
        {ContType_Voice, ContentNumber_Bank1, 500, 0x3F087F},
        {ContType_Performance, ContentNumber_BankDrum, 0, ContentNumber_Void},
        {ContType_Voice, 7, 0, ContentNumber_Void},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Server::getUserProgramNumber(row.type, row.bank, row.index), row.number)
            << row.type << " " << row.bank << " " << row.index;
    EXPECT_EQ(Server::getUserBankSize(ContType_Voice, ContentNumber_BankDrum), 32u);
    EXPECT_EQ(Server::getUserBankSize(ContType_Performance, ContentNumber_Bank1), 128u);
    EXPECT_EQ(Server::getUserBankSize(ContType_Song, ContentNumber_Bank1), 0u);
    // The void number counts as single; only the marks for everything or for a whole bank do not.
    EXPECT_TRUE(Server::isSingleContentNumber(ContentNumber_Void));
    EXPECT_TRUE(Server::isSingleContentNumber(0));
    for (UINT32 n : {ContentNumber_All, ContentNumber_Bank1, ContentNumber_Bank2, ContentNumber_Bank3,
                     ContentNumber_BankDrum})
        EXPECT_FALSE(Server::isSingleContentNumber(n)) << n;
}

TEST_F(ContentLists, IdsSampleVoiceNumbersAndExtensions) {
    UINT32 const first = server->getVoiceContentNumber(0x3F3200);
    enter(ContType_Voice, first, "used");
    UINT32 id = server->getContentId(ContType_Voice, first);
    ASSERT_NE(id, ModelPartId_Void);
    // A voice number has no id until something is entered there, whereas a multi's id is its slot
    // and exists for an empty one too.
    EXPECT_EQ(server->getContentId(ContType_Voice, first + 1), ModelPartId_Void);
    EXPECT_EQ(server->getContentId(ContType_Multi, 3), 3u);
    UINT32 free = 0;
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(free), 1u);
    // The search gives the first free number, right after the one in use.
    EXPECT_EQ(free, first + 1);
    // Fills the other 127 numbers; with the one entered above, all 128 are taken.
    for (UINT32 k = 0x3F3201; k <= 0x3F327F; ++k)
        enter(ContType_Voice, server->getVoiceContentNumber(k), "v");
    // With none free the result is 40, and the number given is the last of the range.
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(free), 40u);
    EXPECT_EQ(free, server->getVoiceContentNumber(0x3F327F));

    std::string path = "/a/b.c/file";
    Server::changeFileExtension(path, ".x");
    // Everything from the last dot to the end is replaced, wherever that dot stands; a path
    // without a dot stays as it is.
    EXPECT_EQ(path, "/a/b.x");
    path = "/a/001-Song.sng";
    Server::changeFileExtension(path, ".smt");
    EXPECT_EQ(path, "/a/001-Song.smt");
    path = "noext";
    Server::changeFileExtension(path, ".smt");
    EXPECT_EQ(path, "noext");
}

TEST_F(ContentLists, ContentInfoListByType) {
    enter(ContType_Pattern, 3, "P");
    std::vector<_ContentInfo> list;
    EXPECT_EQ(server->getContentInfoList(ContType_Pattern, list), 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].contentNumber, 3u);
    list.clear();
    EXPECT_EQ(server->getContentInfoList(ContType_Voice, list), 1u);
    // Voices list all 416 user slots although none was entered; patterns list only the filled one.
    EXPECT_EQ(list.size(), 3u * 128 + 32);
    for (UINT32 type : {0u, 9u, 13u})
        EXPECT_EQ(server->getContentInfoList(static_cast<_ContType>(type), list), 15u) << type;
}

} // namespace
