/*
 * Writes containers into byte buffers, checks their layout, and reads them back whole, patched or
 * cut short. A test makes small data files in the server's work directory, then hands
 * writeContainer a function that saves entries naming those files; their bytes are taken later,
 * when the container is written. openContainer parses the bytes and gives a result beside the file
 * object. Result 1 is success, also for a cancelled write, whose end shows only in the progress
 * the server collected. Writes in one test share that server, so progress is cleared where values
 * are counted.
 */
#include "ContainerTestSupport.h"

#include <algorithm>

using namespace ContSrv_tollan;

class ContainerFormat : public ContainerTest {};

TEST_F(ContainerFormat, EmptyMapIsTheHeaderAlone) {
    Bytes c;
    // With nothing saved there is no directory. The 64 bytes are 16 of magic, 16 of version, the
    // directory size at 32 and 28 bytes of 0xFF.
    ASSERT_EQ(writeContainer(c, [](PF&) {}), 1u);
    ASSERT_EQ(c.size(), 64u);
    EXPECT_EQ(text(c, 0, 16), std::string("VELKOR-QTLB\0\0\0\0\0", 16));
    EXPECT_EQ(text(c, 16, 16), std::string("2.0.0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(word(c, 32), 0u);
    for (std::size_t i = 36; i < 64; ++i) EXPECT_EQ(c[i], 0xFF) << i;
    auto o = openContainer(c);
    EXPECT_EQ(o.result, 1u);
    auto const& map = o.file->getChunkMap();
    // The two wave types are in the map even when the container has no directory records for them,
    // with empty entry lists.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.at(ContType_Waveform).entries.empty());
    EXPECT_TRUE(map.at(ContType_WaveImage).entries.empty());
}

TEST_F(ContainerFormat, DirectoryListsEntryThenDataChunks) {
    dataFile(ContType_Voice, "v", {1, 2, 3});
    dataFile(ContType_Waveform, "w", {4, 5});
    Bytes c;
    ASSERT_EQ(writeContainer(c,
                             [&](PF& pf) {
                                 // The waveform is saved first, yet the directory below starts
                                 // with the voice: the order of saving does not decide the order
                                 // of records.
                                 pf.saveContentData(ContType_Waveform, {info(1, "w", "w")});
                                 pf.saveContentData(ContType_Voice, {info(0x3F0800, "v", "v")});
                             }),
              1u);
    // Four records of 8 bytes, an identifier and an offset, make 32; the first chunk therefore
    // starts at 64 + 32 = 96.
    EXPECT_EQ(word(c, 32), 32u);
    EXPECT_EQ(text(c, 64, 4), "EVCE");
    EXPECT_EQ(word(c, 68), 96u);
    EXPECT_EQ(text(c, 72, 4), "EWFM");
    EXPECT_EQ(text(c, 80, 4), "DVCE");
    EXPECT_EQ(text(c, 88, 4), "DWFM");
    // Chunks follow each other without gaps, each where the directory says.
    for (std::size_t rec = 64; rec < 96; rec += 8) {
        UINT32 at = word(c, rec + 4);
        ASSERT_LT(at + 8u, c.size());
        EXPECT_EQ(text(c, at, 4), text(c, rec, 4));
    }
    // A chunk's size word leaves out the 8 bytes of its own identifier and size, so the next chunk
    // starts at offset + 8 + size.
    EXPECT_EQ(word(c, 76), word(c, 68) + 8 + word(c, 96 + 4));
    UINT32 lastData = word(c, 92);
    EXPECT_EQ(lastData + 8 + word(c, lastData + 4), c.size());
    // A waveform without its wave image does not read back.
    auto o = openContainer(c);
    EXPECT_EQ(o.result, 35u);
}

TEST_F(ContainerFormat, EntryRecordLayout) {
    dataFile(ContType_Voice, "3F8000-Voice.vce", Bytes(10, 0xAA));
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        auto v = info(0x3F8000, "abc", "3F8000-Voice.vce", {"0001-Waveform.wfm"});
        v.favoriteFlag = 0x101;
        pf.saveContentData(ContType_Voice, {v});
    });
    std::size_t chunk = 64 + 16;
    EXPECT_EQ(text(c, chunk, 4), "EVCE");
    // The record body is 21 fixed bytes and then the NUL-terminated names: 4 bytes for "abc", 17
    // for the file name and 18 for the related one, 60 in all. The 23 is those 21 and the
    // terminators of the first two names.
    UINT32 b = 23 + 3 + 16 + 18;
    // 12 bytes of chunk header, 8 of record header and the 60 of the body, less the 8 that the
    // size word does not count: 72.
    EXPECT_EQ(word(c, chunk + 4), 12 + 8 + b - 8);
    EXPECT_EQ(word(c, chunk + 8), 1u);
    std::size_t e = chunk + 12;
    EXPECT_EQ(text(c, e, 4), "Entr");
    EXPECT_EQ(word(c, e + 4), b);
    EXPECT_EQ((c[e + 8] << 8) | c[e + 9], int(getuid() & 0xFFFF));
    EXPECT_EQ(word(c, e + 12), 10u); // data size
    EXPECT_EQ(word(c, e + 16), 0u);  // carried word
    // Counted from the start of the data chunk, so 12 skips its identifier, size and count.
    // Reading turns it into an offset in the container, d + 12 below.
    EXPECT_EQ(word(c, e + 20), 12u); // first record of the data chunk
    EXPECT_EQ(word(c, e + 24), 0x3F8000u);
    EXPECT_EQ(c[e + 28], 1);
    // \000 uses up its three octal digits, so the 3 after it stays a character. The literal is
    // split before 0001 because those zeros would otherwise join the escape.
    EXPECT_EQ(text(c, e + 29, b - 21), std::string("abc\0003F8000-Voice.vce\0" "0001-Waveform.wfm\0", b - 21));
    std::size_t d = e + 8 + b;
    EXPECT_EQ(text(c, d, 4), "DVCE");
    EXPECT_EQ(word(c, d + 8), 1u);
    EXPECT_EQ(text(c, d + 12, 4), "Data");
    EXPECT_EQ(word(c, d + 16), 10u);
    EXPECT_EQ(c[d + 20], 0xAA);
    EXPECT_EQ(c.size(), d + 20 + 10);

    auto o = openContainer(c);
    ASSERT_EQ(o.result, 1u);
    PF::EntryList list;
    ASSERT_EQ(o.file->getEntryList(list, ContType_Voice, ContentNumber_All), 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].contentName, "abc");
    EXPECT_EQ(list[0].favoriteFlag, 1);
    EXPECT_EQ(list[0].dataSize, 10u);
    EXPECT_EQ(list[0].dataOffset, d + 12);
    EXPECT_EQ(list[0].relatedFiles, std::vector<std::string>{"0001-Waveform.wfm"});
    EXPECT_EQ(o.file->seekToData(list[0]), 1u);
}

TEST_F(ContainerFormat, ProgressForFourTypes) {
    for (auto t : {ContType_Multi, ContType_Voice, ContType_Arpeggio, ContType_Performance})
        dataFile(t, "f", {1});
    Bytes c;
    ASSERT_EQ(writeContainer(c,
                             [&](PF& pf) {
                                 for (auto t : {ContType_Multi, ContType_Voice, ContType_Arpeggio, ContType_Performance})
                                     pf.saveContentData(t, {info(1, "n", "f")});
                             }),
              1u);
    // Four types make steps of 100, and the first report comes at the second step, which leaves
    // nine values up to 1000.
    EXPECT_EQ(server.values(), (std::vector<UINT32>{200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    for (auto const& p : server.progress) {
        EXPECT_EQ(p.port, 3u);
        EXPECT_EQ(p.job, 5u);
        EXPECT_EQ(p.result, 1u);
    }
}

TEST_F(ContainerFormat, CancelEndsWithCancelValue) {
    for (auto t : {ContType_Multi, ContType_Voice, ContType_Arpeggio, ContType_Performance})
        dataFile(t, "f", {1});
    for (UINT32 at : {200u, 300u, 400u, 600u}) {
        server.progress.clear();
        server.cancelAt = at;
        Bytes c;
        EXPECT_EQ(writeContainer(c,
                                 [&](PF& pf) {
                                     for (auto t : {ContType_Multi, ContType_Voice, ContType_Arpeggio,
                                                    ContType_Performance})
                                         pf.saveContentData(t, {info(1, "n", "f")});
                                 }),
                  1u);
        ASSERT_FALSE(server.progress.empty());
        EXPECT_EQ(server.progress.back().value, ProgressValue_CancelEnd) << at;
        EXPECT_EQ(server.progress.back().result, 1u);
        // The reports up to the cancelling value, then the end value: for 400 these are 200, 300,
        // 400 and the cancel end, 1 + 300 / 100 = 4.
        EXPECT_EQ(server.values().size(), 1 + (at - 100) / 100) << at;
        // The end of the job clears its cancel mark.
        EXPECT_FALSE(server.getCancelFlag(5));
    }
}

TEST_F(ContainerFormat, ModelDataWrittenByTheBaseFailsWith44) {
    dataFile(_ContType(23), "m", {1, 2});
    Bytes c;
    EXPECT_EQ(writeContainer(c, [&](PF& pf) { pf.saveContentData(_ContType(23), {info(1, "m", "m")}); }), 44u);
    EXPECT_EQ(server.progress.back().value, ProgressValue_ErrorEnd);
    EXPECT_EQ(server.progress.back().result, 44u);
}

TEST_F(ContainerFormat, VersionsAndMagic) {
    Bytes c;
    writeContainer(c, [](PF&) {});
    struct Row {
        char const* version;
        _ContSrvResult result;
        UINT32 formatVersion;
    };
    // The format version is a scale of its own: 1.0.0 is 0, 1.0.1 is 1 and 2.0.0 is 2. The text
    // must match whole, so 2.0 is refused though a known version begins with it.
    Row const rows[] = {{"2.0.0", 1, 2}, {"1.0.1", 1, 1}, {"1.0.0", 1, 0}, {"1.0.2", 35, 0}, {"2.0", 35, 0}};
    for (auto const& row : rows) {
        Bytes v = c;
        // The copy below brings no terminator, so the old text has to go first: 2.0 laid over
        // 2.0.0 would still read 2.0.0.
        std::memset(v.data() + 16, 0, 16);
        std::memcpy(v.data() + 16, row.version, std::strlen(row.version));
        auto o = openContainer(v);
        EXPECT_EQ(o.result, row.result) << row.version;
        if (row.result == 1) {
            EXPECT_EQ(o.file->getFormatVersion(), row.formatVersion);
        }
    }
    // The magic is 11 characters with its NUL at index 11. A change in the padding at 13 passes,
    // while one at the terminator is refused like one in the text.
    Bytes tail = c;
    tail[13] = 'x';
    EXPECT_EQ(openContainer(tail).result, 1u);
    for (std::size_t at : {0u, 5u, 10u, 11u}) {
        Bytes bad = c;
        bad[at] = 'q';
        EXPECT_EQ(openContainer(bad).result, 35u) << at;
    }
}

TEST_F(ContainerFormat, ReadErrors) {
    dataFile(ContType_Voice, "v", {1, 2, 3});
    Bytes c;
    // With one type the directory holds the entry record at 64 and the data record at 72, so
    // word(c, 68) is where the entry chunk starts.
    writeContainer(c, [&](PF& pf) { pf.saveContentData(ContType_Voice, {info(1, "v", "v")}); });
    // Short header.
    EXPECT_EQ(openContainer(Bytes(c.begin(), c.begin() + 63)).result, 42u);
    // Directory offset outside the content.
    Bytes far = c;
    setWord(far, 68, 100000);
    EXPECT_EQ(openContainer(far).result, 43u);
    // Entry chunk that does not carry its type's identifier.
    Bytes wrong = c;
    wrong[word(c, 68) + 1] = 'X';
    EXPECT_EQ(openContainer(wrong).result, 35u);
    // Entry marker.
    Bytes marker = c;
    marker[word(c, 68) + 12] = 'e';
    EXPECT_EQ(openContainer(marker).result, 35u);
    // A count no chunk can hold is refused before anything is allocated.
    Bytes count = c;
    setWord(count, word(c, 68) + 8, 0xFFFFFFFF);
    EXPECT_EQ(openContainer(count).result, 35u);
    // Directory larger than the container.
    Bytes dir = c;
    // Added to the 64 bytes of the header in 32-bit arithmetic, this size would wrap round to 48
    // and seem to fit.
    setWord(dir, 32, 0xFFFFFFF0);
    EXPECT_EQ(openContainer(dir).result, 42u);
    // A data size that runs past the end is refused when the data is sought.
    Bytes size = c;
    // 12 bytes of chunk header, then 12 into the record, past its marker, size and owner, to the
    // data size. Opening still succeeds, as this size is held against the container only when the
    // data is wanted.
    setWord(size, word(c, 68) + 12 + 12, 1000);
    auto o = openContainer(size);
    ASSERT_EQ(o.result, 1u);
    PF::EntryList list;
    o.file->getEntryList(list, ContType_Voice, ContentNumber_All);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(o.file->seekToData(list[0]), 35u);
    EXPECT_EQ(o.file->extractDataFile(ContType_Voice, list[0]), 35u);
}

TEST_F(ContainerFormat, UnknownDirectoryRecordsAndHalfTypes) {
    dataFile(ContType_Voice, "v", {1});
    dataFile(ContType_Multi, "m", {2});
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        pf.saveContentData(ContType_Voice, {info(1, "v", "v")});
        pf.saveContentData(ContType_Multi, {info(1, "m", "m")});
    });
    // Directory: EMLT EVCE DMLT DVCE. Rename EMLT to an unknown id, so multis keep only "D".
    Bytes patched = c;
    std::memcpy(patched.data() + 64, "QQQQ", 4);
    // The unknown record does not fail the opening. Multis are missing from the map because a data
    // chunk without its entry chunk makes no type; voices are unaffected.
    auto o = openContainer(patched);
    ASSERT_EQ(o.result, 1u);
    EXPECT_EQ(o.file->getChunkMap().count(ContType_Multi), 0u);
    EXPECT_EQ(o.file->getChunkMap().count(ContType_Voice), 1u);
}

TEST_F(ContainerFormat, EmptyRelatedNamesAreDropped) {
    dataFile(ContType_Voice, "v", {1});
    Bytes c;
    writeContainer(c, [&](PF& pf) { pf.saveContentData(ContType_Voice, {info(1, "v", "v", {"", "x", ""})}); });
    auto o = openContainer(c);
    ASSERT_EQ(o.result, 1u);
    PF::EntryList list;
    o.file->getEntryList(list, ContType_Voice, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].relatedFiles, std::vector<std::string>{"x"});
}

TEST_F(ContainerFormat, NamesThatLeaveTheDirectoryAreRefused) {
    dataFile(ContType_Voice, "xxv", {1});
    Bytes c;
    writeContainer(c, [&](PF& pf) { pf.saveContentData(ContType_Voice, {info(1, "n", "xxv", {"rrr"})}); });
    // Gives the offset of the first match. The names looked for are three bytes long, so a patch
    // of three bytes leaves the sizes and offsets as they were.
    auto find = [&](std::string const& s) {
        return std::search(c.begin(), c.end(), s.begin(), s.end()) - c.begin();
    };
    Bytes file = c;
    std::memcpy(file.data() + find("xxv"), "../", 3);
    EXPECT_EQ(openContainer(file).result, 35u);
    Bytes related = c;
    // Three bytes take the NUL along, which makes the related name exactly "..".
    std::memcpy(related.data() + find("rrr"), "..", 3);
    EXPECT_EQ(openContainer(related).result, 35u);
    // Names handed in for saving are checked the same way.
    Bytes d;
    writeContainer(d, [&](PF& pf) {
        // Refused entries do not make the save fail: it answers 1 and passes over them, and with
        // none left the type gets no place in the map.
        EXPECT_EQ(pf.saveContentData(ContType_Voice, {info(1, "n", "../xxv"), info(2, "n", ""), info(3, "n", "..")}),
                  1u);
        EXPECT_EQ(pf.getChunkMap().count(ContType_Voice), 0u);
    });
}

TEST_F(ContainerFormat, WaveformAndWaveImageCountsMustAgree) {
    WaveformData w;
    WaveformData::Keybank kb{};
    kb.sampleLength = 5;
    kb.waveId[0] = 2;
    w.addKeybank(kb);
    Bytes wf(w.getPointer(), w.getPointer() + w.getSize());
    for (int i = 1; i <= 3; ++i) dataFile(ContType_Waveform, "w" + std::to_string(i), wf);
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        pf.saveContentData(ContType_Waveform, {info(1, "a", "w1"), info(2, "b", "w2"), info(3, "c", "w3")});
        pf.saveContentData(ContType_WaveImage, {info(1, "a", "i1"), info(2, "b", "i2")});
    });
    EXPECT_EQ(openContainer(c).result, 35u);
}

TEST_F(ContainerFormat, DamagedContainersNeverCrash) {
    WaveformData w;
    WaveformData::Keybank kb{};
    kb.sampleLength = 300;
    kb.waveId[0] = 4;
    w.addKeybank(kb);
    dataFile(ContType_Waveform, "w", Bytes(w.getPointer(), w.getPointer() + w.getSize()));
    dataFile(ContType_Voice, "v", Bytes(50, 3));
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        pf.saveContentData(ContType_Waveform, {info(1, "w", "w")});
        pf.saveContentData(ContType_WaveImage, {info(1, "w", "i")});
        pf.saveContentData(ContType_Voice, {info(0x3F0800, "v", "v", {"0001-Waveform.wfm"})});
    });
    ASSERT_EQ(openContainer(c).result, 1u);
    // A server takes a while to build; each serves a batch of tries, well below
    // its capacities, so every try still reaches the extraction.
    std::unique_ptr<TestServer> other;
    unsigned tries = 0;
    auto tryAll = [&](Bytes const& bytes) {
        if (tries++ % 50 == 0) {
            // The old server goes before the new one is built; the assignment alone would have
            // both alive at once. The container object of an earlier try no longer uses it, as it
            // ended with its call.
            other.reset();
            other = std::make_unique<TestServer>();
            other->setWorkDirectory(path("out/").c_str());
        }
        auto o = openContainer(bytes, *other);
        // A refusal is a good outcome here. What gets past the opening goes on into extraction,
        // whose results are ignored, since the test asks only that the calls return.
        if (o.result != 1) return;
        PF::EntryList voices, waves, images;
        o.file->getEntryList(voices, ContType_Voice, ContentNumber_All);
        o.file->getEntryList(waves, ContType_Waveform, ContentNumber_All);
        o.file->getEntryList(images, ContType_WaveImage, ContentNumber_All);
        o.file->loadVoiceData(voices, {});
        o.file->loadWaveData(waves, images);
    };
    // Below 64 bytes the header is incomplete and the result is known. Longer cuts can end in
    // different ways, so the next loop leaves the result open.
    for (std::size_t cut = 0; cut < 64; ++cut) EXPECT_EQ(openContainer(Bytes(c.begin(), c.begin() + cut)).result, 42u);
    for (std::size_t cut = 0; cut < c.size(); ++cut) tryAll(Bytes(c.begin(), c.begin() + cut));
    for (std::size_t at = 0; at < c.size(); ++at) {
        // The lowest and highest byte values and the highest positive signed one push sizes,
        // counts and offsets towards their limits. Each position takes its turn, so markers, names
        // and padding are hit as well.
        for (UINT8 v : {UINT8(0x00), UINT8(0xFF), UINT8(0x7F)}) {
            Bytes damaged = c;
            damaged[at] = v;
            tryAll(damaged);
        }
    }
}

TEST_F(ContainerFormat, DataFileThatChangedBeforeWritingFails) {
    struct Row {
        bool remove;
        _ContSrvResult result;
    };
    for (auto row : {Row{false, 35}, Row{true, 61}}) {
        dataFile(ContType_Voice, "v", Bytes(10, 1));
        Bytes c;
        _ContSrvResult r = writeContainer(c, [&](PF& pf) {
            // Saved while the file has 10 bytes, so the change that follows falls between saving
            // and writing.
            pf.saveContentData(ContType_Voice, {info(1, "v", "v")});
            std::string dir;
            server.getWorkDirectory(dir, ContType_Voice);
            File::remove((dir + "v").c_str());
            if (!row.remove) dataFile(ContType_Voice, "v", Bytes(5, 1));
        });
        EXPECT_EQ(r, row.result);
        EXPECT_EQ(server.progress.back().value, ProgressValue_ErrorEnd);
        EXPECT_EQ(server.progress.back().result, row.result);
    }
}

// A data file rewritten through a buffer opened before saving is still the same
// file: the container takes it as it is when written.
TEST_F(ContainerFormat, DataFileRewrittenInPlaceAfterSavingIsWrittenAsItIsNow) {
    struct Row {
        char const* what;
        Bytes content;
        _ContSrvResult result;
    };
    std::string dir;
    server.getWorkDirectory(dir, ContType_Voice);
    // Only the size is held to what it was at saving: 5 bytes in place of 10 fail, while 10 other
    // bytes succeed and are the ones written.
    for (Row const& row : {Row{"shorter", Bytes(5, 3), 35}, Row{"other bytes", Bytes(10, 3), 1}}) {
        SCOPED_TRACE(row.what);
        server.progress.clear();
        dataFile(ContType_Voice, "v", Bytes(10, 1));
        DataFile rewrite((dir + "v").c_str(), OpenMode_ReadWrite);
        auto data = rewrite.openData();
        ASSERT_TRUE(data);
        Bytes c;
        _ContSrvResult r = writeContainer(c, [&](PF& pf) {
            pf.saveContentData(ContType_Voice, {info(1, "v", "v")});
            data->clear();
            data->write(row.content.data(), static_cast<UINT32>(row.content.size()));
            // A failed ASSERT leaves only this function, not the test, so the checks after the
            // write still run.
            ASSERT_EQ(rewrite.closeData(std::move(data)), 1u);
        });
        EXPECT_EQ(r, row.result);
        EXPECT_EQ(server.progress.back().result, row.result);
        if (row.result == 1) {
            ASSERT_GE(c.size(), 10u);
            EXPECT_EQ(Bytes(c.end() - 10, c.end()), row.content);
        } else {
            EXPECT_EQ(server.progress.back().value, ProgressValue_ErrorEnd);
        }
        File::remove((dir + "v").c_str());
    }
}

// The entry chunk comes out the same however the buffer stood before, and one that
// must be refused (a name with an embedded NUL cannot match its record's size)
// leaves nothing of itself: in a fresh buffer, over more older bytes than the
// container takes, over fewer, and in a buffer shared with another holder, which
// keeps its own bytes.
TEST_F(ContainerFormat, EntryChunkIsTheSameWhereverItIsWritten) {
    dataFile(ContType_Voice, "a", Bytes(10, 1));
    auto saveNamed = [&](std::string const& name) {
        return [name](PF& pf) { pf.saveContentData(ContType_Voice, {info(1, name, "a", {"r"})}); };
    };
    // The explicit length keeps the part after the NUL. At three bytes the name is as long as
    // "A-B", so both writes reckon the same chunk offsets and their directories can be compared.
    std::string const nulName("A\0B", 3);
    Bytes full, refused;
    ASSERT_EQ(writeContainer(full, saveNamed("A-B")), 1u);
    ASSERT_EQ(writeContainer(refused, saveNamed(nulName)), 44u);
    EXPECT_EQ(server.progress.back().value, ProgressValue_ErrorEnd);
    // The header and the directory alone, as in the complete container.
    ASSERT_EQ(refused.size(), 80u);
    EXPECT_TRUE(std::equal(refused.begin(), refused.end(), full.begin()));
    // The record's owner: the running process's user and group.
    EXPECT_EQ((full[92 + 8] << 8) | full[92 + 9], int(getuid() & 0xFFFF));
    EXPECT_EQ((full[92 + 10] << 8) | full[92 + 11], int(getgid() & 0xFFFF));

    struct Row {
        char const* what;
        UINT32 earlier; // bytes of 0xEE the buffer held, its cursor at their start
        bool shared;
    };
    // The complete container takes 159 bytes: 80, then 12 + 8 + 29 for the entry chunk and 12 + 8
    // + 10 for the data chunk. So 400 older bytes reach past it and 100 do not, while the refused
    // write's 80 bytes end short of both.
    Row const rows[] = {
        {"fresh", 0, false},
        {"over more older bytes", 400, false},
        {"over fewer older bytes", 100, false},
        {"shared with another holder", 400, true},
    };
    for (Row const& row : rows) {
        for (bool withNul : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (withNul ? ", refused" : ", complete"));
            Data buffer(OpenMode_Write, 4096);
            if (row.earlier) {
                Bytes old(row.earlier, 0xEE);
                buffer.write(old.data(), row.earlier);
                buffer.rewind();
            }
            // This second holder exists before the write, so the writer has to part from the
            // shared bytes instead of changing them under it.
            std::unique_ptr<Data> other = row.shared ? std::make_unique<Data>(buffer) : nullptr;
            _ContSrvResult r = 0;
            _ContSrvResult written;
            {
                PF pf(&buffer, OpenMode_Write, &server, 5, r);
                saveNamed(withNul ? nulName : std::string("A-B"))(pf);
                written = pf.flush();
            }
            Bytes const& expected = withNul ? refused : full;
            EXPECT_EQ(written, withNul ? 44u : 1u);
            // Writing over older bytes does not shorten the buffer: the refused 80 over 100 leave
            // 100, and the last 20 of them are still 0xEE.
            ASSERT_EQ(buffer.getSize(), std::max<std::size_t>(expected.size(), row.earlier));
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.getPointer()));
            for (std::size_t at = expected.size(); at < buffer.getSize(); ++at)
                ASSERT_EQ(buffer.getPointer()[at], 0xEE) << at;
            if (other) {
                ASSERT_EQ(other->getSize(), row.earlier);
                for (UINT32 at = 0; at < row.earlier; ++at) ASSERT_EQ(other->getPointer()[at], 0xEE) << at;
            }
        }
    }
}

TEST_F(ContainerFormat, WriteThatStopsEarlyEndsWhereItStopped) {
    dataFile(ContType_Voice, "a", Bytes(10, 1));
    dataFile(ContType_Voice, "b", Bytes(10, 2));
    auto saveBoth = [&](PF& pf) { pf.saveContentData(ContType_Voice, {info(1, "A", "a"), info(2, "B", "b")}); };
    Bytes full;
    ASSERT_EQ(writeContainer(full, saveBoth), 1u);
    std::size_t const entryChunk = word(full, 68);
    std::size_t const dataChunk = word(full, 76);
    ASSERT_EQ(entryChunk, 80u);
    // Each data record is 8 bytes of marker and size and the file's 10, so the data chunk takes 12
    // + 36 = 48 bytes.
    ASSERT_EQ(dataChunk + 12 + 2 * (8 + 10), full.size());

    // One type: progress steps of 1000 / 7, and a cancel takes effect at the next look.
    struct Row {
        char const* what;
        UINT32 cancelAt;
        bool removeB;
        bool shrinkB;
        _ContSrvResult result;
        std::size_t size;
    };
    // A step is 1000 / 7 = 142, so 284, 426, 568 and 710 are steps two to five. When the second
    // file fails, the chunk header, the first record and the second record's own 8 bytes are
    // already written, so just its 10 data bytes are missing.
    Row const rows[] = {
        {"cancelled before the header", 284, false, false, 1, 0},
        {"cancelled after the directory", 426, false, false, 1, entryChunk},
        {"cancelled after the entry chunk", 568, false, false, 1, dataChunk},
        {"cancelled in the data chunk", 710, false, false, 1, dataChunk + 12},
        {"second data file gone", 0, true, false, 61, full.size() - 10},
        {"second data file shorter", 0, false, true, 35, full.size() - 10},
    };
    for (Row const& row : rows) {
        server.progress.clear();
        server.cancelAt = row.cancelAt;
        Bytes c;
        _ContSrvResult r = writeContainer(c, [&](PF& pf) {
            saveBoth(pf);
            std::string dir;
            server.getWorkDirectory(dir, ContType_Voice);
            if (row.removeB || row.shrinkB) File::remove((dir + "b").c_str());
            if (row.shrinkB) dataFile(ContType_Voice, "b", Bytes(5, 2));
        });
        EXPECT_EQ(r, row.result) << row.what;
        ASSERT_EQ(c.size(), row.size) << row.what;
        EXPECT_TRUE(std::equal(c.begin(), c.end(), full.begin())) << row.what;
        std::string dir;
        server.getWorkDirectory(dir, ContType_Voice);
        // Puts back what the row changed, since the next one starts from two files of 10 bytes.
        File::remove((dir + "b").c_str());
        dataFile(ContType_Voice, "b", Bytes(10, 2));
    }
}

// The container's buffer is reserved uncleared for the writes that fill it: on
// every way out, the reserved bytes past where writing stopped read zero, even in a
// buffer that held other bytes before, a later reservation reads zero, and the
// content is the same prefix.
TEST_F(ContainerFormat, StoppedWriteLeavesZerosPastItsEnd) {
    dataFile(ContType_Voice, "a", Bytes(10, 1));
    dataFile(ContType_Voice, "b", Bytes(10, 2));
    auto saveBoth = [&](PF& pf) { pf.saveContentData(ContType_Voice, {info(1, "A", "a"), info(2, "B", "b")}); };
    Bytes full;
    ASSERT_EQ(writeContainer(full, saveBoth), 1u);

    struct Row {
        char const* what;
        UINT32 capacity;  // of the fresh buffer
        UINT32 earlier;   // bytes of 0xEE written and cleared before
        UINT32 cancelAt;  // 0: not cancelled
        bool removeB;
        _ContSrvResult result;
    };
    // A capacity of 16 forces the buffer to grow, while after 8000 bytes of use the container fits
    // into space that has been filled before.
    Row const rows[] = {
        {"grown, complete", 16, 0, 0, false, 1},
        {"grown, cancelled after the entry chunk", 16, 0, 568, false, 1},
        {"grown, second data file gone", 16, 0, 0, true, 61},
        {"used before, complete", 996, 8000, 0, false, 1},
        {"used before, cancelled after the directory", 996, 8000, 426, false, 1},
        {"used before, cancelled in the data chunk", 996, 8000, 710, false, 1},
        {"used before, second data file gone", 996, 8000, 0, true, 61},
    };
    std::string dir;
    server.getWorkDirectory(dir, ContType_Voice);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        server.progress.clear();
        server.cancelAt = row.cancelAt;
        Data buffer(OpenMode_Write, row.capacity);
        if (row.earlier) {
            // Reserves 8000 bytes and fills them before the buffer is emptied. Old bytes that stay
            // behind in the storage would show up in the count of nonzero bytes below.
            std::memset(buffer.currentPointer(row.earlier), 0xEE, row.earlier);
            buffer.clear();
        }
        _ContSrvResult r = 0;
        _ContSrvResult written;
        {
            PF pf(&buffer, OpenMode_Write, &server, 5, r);
            saveBoth(pf);
            // Gone after saving: the container is sized for it, then fails on it.
            if (row.removeB) File::remove((dir + "b").c_str());
            written = pf.flush();
        }
        EXPECT_EQ(written, row.result);
        // Keeps the comparison below inside full: a stopped write is shorter, a complete one
        // equally long.
        ASSERT_LE(buffer.getSize(), full.size());
        if (row.cancelAt == 0 && !row.removeB) {
            EXPECT_EQ(buffer.getSize(), full.size());
        }
        EXPECT_TRUE(std::equal(buffer.getPointer(), buffer.getPointer() + buffer.getSize(), full.begin()));
        // What the whole container would have taken and was left unwritten.
        UINT32 nonZero = 0;
        // These offsets start at the event header, as getSizeIncludeHeader() does, while
        // full.size() is content alone, so the header's size is added. For a complete container
        // the loop below has nothing to look at.
        UINT32 const reservedEnd = EvtSrv_tollan::EventHeaderSize + static_cast<UINT32>(full.size());
        for (UINT32 at = buffer.getSizeIncludeHeader(); at < reservedEnd; ++at)
            nonZero += *buffer.convertToPointer(at) != 0;
        EXPECT_EQ(nonZero, 0u);
        // Beyond the container's end a used buffer may still hold its earlier bytes, so only the
        // fresh ones are checked up to their capacity.
        if (!row.earlier) {
            for (UINT32 at = reservedEnd; at < buffer.getCapacity(); ++at) {
                ASSERT_EQ(*buffer.convertToPointer(at), 0) << at;
            }
        }
        // A later reservation reads zero too.
        UINT32 const more = buffer.getCapacity() + 100;
        buffer.seek(0, 2);
        // The request is 100 bytes more than the whole capacity, so the present space cannot meet
        // it.
        UINT32 const at = buffer.currentOffset(more);
        for (UINT32 i = 0; i < more; ++i) ASSERT_EQ(*buffer.convertToPointer(at + i), 0) << i;
        if (row.removeB) dataFile(ContType_Voice, "b", Bytes(10, 2));
    }
}
