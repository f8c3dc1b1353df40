/*
 * Reads and writes big-endian values at the cursor of a memory holder, and on top of that edits a
 * waveform image: a 4-byte header with the keybank count, then 68-byte keybank records back to
 * back. Payload positions are shifted by EventHeaderSize before a seek, since the holder's offsets
 * include its header. Keybank methods seek first and then transfer one record at the cursor. The
 * stored count decides which indexes exist, so it changes only after the records are in place.
 */
#include "contents/files/Data.h"

#include <cstring>

namespace ContSrv_tollan {

using EvtSrv_tollan::EventHeaderSize;
using EvtSrv_tollan::MemoryEndianDefault;

Data::Data(UINT32 mode, UINT32 size) : MemoryHolder(MemoryEndianDefault, size), openMode_(mode) {
    // DataFile::openData fills these bytes through getPointer() and not through write(), so the
    // size has to be set here. In write mode it is capacity only.
    if (mode != OpenMode_Write) setUsed(size);
}

Data::Data(UINT32 mode, UINT8 const* bytes, UINT32 size)
    : MemoryHolder(MemoryEndianDefault, bytes, size), openMode_(mode) {}

Data::~Data() = default;

UINT32 Data::read(UINT8* dst, UINT32 n) {
    UINT32 k = n < getRestSize() ? n : getRestSize();
    if (k == 0) return 0;
    std::memcpy(dst, convertToPointer(tell()), k);
    seek(static_cast<SINT32>(k), 1);
    return k;
}

// Takes whole values only: with 5 bytes left and n = 4 it returns 2, moves the cursor 4 bytes and
// leaves the odd byte unread. Bytes 0x12 0x34 give 0x1234 whatever the machine's byte order.
UINT32 Data::read(UINT16* dst, UINT32 n) {
    UINT32 k = getRestSize() / 2;
    if (n < k) k = n;
    UINT8 const* p = convertToPointer(tell());
    for (UINT32 i = 0; i < k; ++i) dst[i] = static_cast<UINT16>((p[2 * i] << 8) | p[2 * i + 1]);
    if (k) seek(static_cast<SINT32>(2 * k), 1);
    return k;
}

UINT32 Data::read(UINT32* dst, UINT32 n) {
    UINT32 k = getRestSize() / 4;
    if (n < k) k = n;
    UINT8 const* p = convertToPointer(tell());
    for (UINT32 i = 0; i < k; ++i, p += 4)
        dst[i] = (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
    if (k) seek(static_cast<SINT32>(4 * k), 1);
    return k;
}

UINT32 Data::read(UINT32* dst) { return read(dst, 1); }

UINT32 Data::write(UINT32 value) { return write(&value, 1); }

UINT32 Data::write(UINT8 const* src, UINT32 n) {
    if (!writable() || n == 0) return 0;
    // The source may lie in our own storage, which the reservation can move.
    UINT8 const* base = getHeaderPointer();
    if (src >= base && src < base + getCapacity()) {
        std::vector<UINT8> copy(src, src + n);
        std::memcpy(convertToPointer(currentOffset(n)), copy.data(), n);
    } else {
        std::memcpy(convertToPointer(currentOffset(n)), src, n);
    }
    return n;
}

UINT32 Data::write(char const* text, UINT32 n) {
    if (n == 0 || !text) return 0;
    if (n == 0xFFFFFFFFu) n = static_cast<UINT32>(std::strlen(text)) + 1;
    return write(reinterpret_cast<UINT8 const*>(text), n);
}

UINT32 Data::write(UINT16 const* src, UINT32 n) {
    if (!writable() || n == 0) return 0;
    // The reservation also moves the cursor past the new bytes, so no seek follows. The result
    // counts values, not bytes.
    UINT8* p = convertToPointer(currentOffset(2 * n));
    for (UINT32 i = 0; i < n; ++i) {
        p[2 * i] = static_cast<UINT8>(src[i] >> 8);
        p[2 * i + 1] = static_cast<UINT8>(src[i]);
    }
    return n;
}

UINT32 Data::write(UINT32 const* src, UINT32 n) {
    if (!writable() || n == 0) return 0;
    UINT8* p = convertToPointer(currentOffset(4 * n));
    for (UINT32 i = 0; i < n; ++i, p += 4) {
        p[0] = static_cast<UINT8>(src[i] >> 24);
        p[1] = static_cast<UINT8>(src[i] >> 16);
        p[2] = static_cast<UINT8>(src[i] >> 8);
        p[3] = static_cast<UINT8>(src[i]);
    }
    return n;
}

// Seven bits a byte, highest group first, with 0x80 set on all but the last byte. 300 splits into
// the groups 0x2C and 0x02 and is written as 0x82 0x2C; 0 still takes one byte because the loop
// runs before it tests. A 32-bit value needs at most 5 groups, which sizes both arrays.
UINT32 Data::writeVarData(UINT32 value) {
    UINT8 groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<UINT8>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    UINT8 bytes[5];
    for (int i = 0; i < n; ++i) {
        bytes[i] = groups[n - 1 - i];
        if (i != n - 1) bytes[i] |= 0x80;
    }
    return write(bytes, static_cast<UINT32>(n));
}

char const* Data::getStringPointer() {
    UINT32 at = tell();
    UINT32 rest = getRestSize();
    void const* nul = std::memchr(convertToPointer(at), 0, rest);
    if (nul) {
        UINT32 length = static_cast<UINT32>(static_cast<UINT8 const*>(nul) - convertToPointer(at));
        seek(static_cast<SINT32>(length + 1), 1);
        return reinterpret_cast<char const*>(convertToPointer(at));
    }
    // No NUL in the content: the text is the rest, terminated just past the content
    // (outside it) so that no reader runs beyond the buffer.
    UINT32 end = getSizeIncludeHeader();
    seek(0, 2);
    // The NUL needs a byte past the content. Without spare capacity, or with shared storage, one
    // byte is reserved first; setCurrentOffset(end) then moves back so that the NUL does not count
    // as content.
    if (getCapacity() <= end || isShared()) {
        currentOffset(1);
        setCurrentOffset(end);
    }
    *convertToPointer(end) = 0;
    // Looked up again from the offset, because the reservation may have moved the storage.
    return reinterpret_cast<char const*>(convertToPointer(at));
}

bool Data::getString(std::string& text) {
    UINT32 at = tell();
    UINT32 rest = getRestSize();
    char const* p = reinterpret_cast<char const*>(convertToPointer(at));
    void const* nul = std::memchr(p, 0, rest);
    UINT32 length = nul ? static_cast<UINT32>(static_cast<char const*>(nul) - p) : rest;
    text.assign(p, length);
    seek(static_cast<SINT32>(nul ? length + 1 : length), 1);
    return nul != nullptr;
}

// ---------------------------------------------------------------- WaveformData

WaveformData::WaveformData() : Data(OpenMode_Write, 996) { writeInitializedCommon(); }

WaveformData::WaveformData(UINT32 mode, UINT32 size) : Data(mode, size) {
    if (mode == OpenMode_Write || (mode == OpenMode_ReadWrite && size == 0)) writeInitializedCommon();
}

_ContSrvResult WaveformData::seekCommon(UINT32 offset) {
    // Added in 64 bits so that a large offset cannot wrap to a small one; what does not fit the
    // signed seek is refused.
    UINT64 at = UINT64(offset) + EventHeaderSize;
    if (at > 0x7FFFFFFFu || seek(static_cast<SINT32>(at), 0) != 0) return ContSrvResult_SeekFailed;
    return ContSrvResult_Success;
}

_ContSrvResult WaveformData::writeCommon(Common const& common) {
    UINT8 bytes[CommonSize];
    std::memcpy(bytes, &common, CommonSize);
    return write(bytes, CommonSize) == CommonSize ? ContSrvResult_Success : ContSrvResult_WriteRefused;
}

_ContSrvResult WaveformData::writeInitializedCommon() {
    _ContSrvResult r = seekCommon(0);
    if (r != ContSrvResult_Success) return r;
    return writeCommon(Common{0, 0});
}

// Gives 0 when the content is too short for the field, so an empty image counts as having no
// keybanks. The cursor is not used.
UINT16 WaveformData::commonField(UINT32 offset) {
    if (getSize() < offset + 2) return 0;
    UINT16 v;
    std::memcpy(&v, getPointer() + offset, 2);
    return v;
}

_ContSrvResult WaveformData::setCommonField(UINT32 offset, UINT16 value) {
    _ContSrvResult r = seekCommon(offset);
    if (r != ContSrvResult_Success) return r;
    std::memcpy(convertToPointer(currentOffset(2)), &value, 2);
    return ContSrvResult_Success;
}

UINT32 WaveformData::getKeybankSum() { return commonField(0); }

_ContSrvResult WaveformData::setKeybankSum(UINT32 n) { return setCommonField(0, static_cast<UINT16>(n)); }

UINT32 WaveformData::getPitchOffsetTableNumber() { return commonField(2); }

_ContSrvResult WaveformData::setPitchOffsetTableNumber(UINT32 n) {
    return setCommonField(2, static_cast<UINT16>(n));
}

_ContSrvResult WaveformData::incrementKeybankSum() {
    UINT32 n = getKeybankSum();
    // 255 may still become 256, which is KeybankMax; 256 is refused.
    if (n > 255) return ContSrvResult_KeybankOverflow;
    return setKeybankSum(n + 1);
}

_ContSrvResult WaveformData::decrementKeybankSum() {
    UINT32 n = getKeybankSum();
    if (n == 0) return ContSrvResult_NotAvailable;
    return setKeybankSum(n - 1);
}

UINT32 WaveformData::getFreeKeybankSum() {
    UINT32 n = getKeybankSum();
    return n > KeybankMax ? 0 : KeybankMax - n;
}

// The count must be set first: 2 keybanks give 4 + 2 * 68 = 140 bytes.
void WaveformData::adjustMemorySize() { setUsed(CommonSize + KeybankSize * getKeybankSum()); }

_ContSrvResult WaveformData::seekKeybank(UINT32 index) {
    if (index >= getKeybankSum()) return ContSrvResult_OutOfRange;
    return seekCommon(CommonSize + KeybankSize * index);
}

_ContSrvResult WaveformData::seekKeybankEnd() { return seekCommon(CommonSize + KeybankSize * getKeybankSum()); }

_ContSrvResult WaveformData::seekKeybankWritePoint(UINT32 index) {
    return index == getKeybankSum() ? seekKeybankEnd() : seekKeybank(index);
}

_ContSrvResult WaveformData::writeKeybank(Keybank const& keybank) {
    UINT8 bytes[KeybankSize];
    std::memcpy(bytes, &keybank, KeybankSize);
    return write(bytes, KeybankSize) == KeybankSize ? ContSrvResult_Success : ContSrvResult_WriteRefused;
}

_ContSrvResult WaveformData::getKeybank(Keybank& keybank, UINT32 index) {
    _ContSrvResult r = seekKeybank(index);
    if (r != ContSrvResult_Success) return r;
    // Read into a local first, so the caller's keybank is unchanged on failure.
    UINT8 bytes[KeybankSize] = {};
    // A count larger than the record holds must not read past its end.
    if (read(bytes, KeybankSize) != KeybankSize) return ContSrvResult_BadFormat;
    std::memcpy(&keybank, bytes, KeybankSize);
    return ContSrvResult_Success;
}

_ContSrvResult WaveformData::setKeybank(Keybank const& keybank, UINT32 index) {
    _ContSrvResult r = seekKeybank(index);
    if (r != ContSrvResult_Success) return r;
    return writeKeybank(keybank);
}

_ContSrvResult WaveformData::addKeybank(Keybank const& keybank) {
    if (getKeybankSum() > 255) return ContSrvResult_OutOfRange;
    // The record is written before the count goes up, so a failed write leaves the old number of
    // keybanks.
    _ContSrvResult r = seekKeybankEnd();
    if (r == ContSrvResult_Success) r = writeKeybank(keybank);
    if (r == ContSrvResult_Success) r = incrementKeybankSum();
    return r;
}

// The list ends with n entries whatever could be read: the first failure stops the loop, the
// remaining entries stay zeroed, and the result is still Success.
_ContSrvResult WaveformData::getKeybanks(std::vector<Keybank>& list, UINT32 first, UINT32 n) {
    list.assign(n, Keybank{});
    for (UINT32 j = 0; j < n; ++j)
        if (getKeybank(list[j], first + j) != ContSrvResult_Success) break;
    return ContSrvResult_Success;
}

// Overwrites existing keybanks and appends past the end, reading the count afresh for each entry.
// With 3 keybanks, first = 2 and a list of 3, index 2 is overwritten and 3 and 4 are appended,
// leaving 5.
_ContSrvResult WaveformData::setKeybanks(UINT32 first, std::vector<Keybank> const& list) {
    if (list.empty() || first > getKeybankSum()) return ContSrvResult_OutOfRange;
    _ContSrvResult r = ContSrvResult_Success;
    for (UINT32 j = 0; j < list.size(); ++j) {
        UINT32 index = first + j;
        if (index < getKeybankSum()) {
            r = setKeybank(list[j], index);
            if (r != ContSrvResult_Success) return r;
        } else {
            r = addKeybank(list[j]);
        }
    }
    return r;
}

_ContSrvResult WaveformData::copyKeybanks(UINT32 to, UINT32 from, UINT32 n) {
    if (n == 0) return ContSrvResult_Success;
    // All records are read before one is written, so overlapping ranges cannot overwrite their own
    // source.
    std::vector<Keybank> list;
    _ContSrvResult r = getKeybanks(list, from, n);
    if (r != ContSrvResult_Success) return r;
    return setKeybanks(to, list);
}

_ContSrvResult WaveformData::insertKeybank(Keybank const& keybank, UINT32 index) {
    UINT32 count = getKeybankSum();
    if (count > 255) return ContSrvResult_OutOfRange;
    if (index == count) {
        _ContSrvResult r = seekKeybankEnd();
        if (r == ContSrvResult_Success) r = writeKeybank(keybank);
        if (r == ContSrvResult_Success) r = incrementKeybankSum();
        return r;
    }
    if (index > count) return ContSrvResult_OutOfRange;
    // With 3 keybanks and index 1, keybanks 1 and 2 move to 2 and 3. The last one lands past the
    // end and is appended by setKeybanks, which already raises the count to 4, so this branch must
    // not increment it.
    _ContSrvResult r = copyKeybanks(index + 1, index, count - index);
    if (r == ContSrvResult_Success) r = seekKeybankWritePoint(index);
    if (r == ContSrvResult_Success) r = writeKeybank(keybank);
    return r;
}

_ContSrvResult WaveformData::removeKeybank(UINT32 index) {
    UINT32 count = getKeybankSum();
    if (index >= count) return ContSrvResult_OutOfRange;
    // Closes the gap: with 4 keybanks and index 1, keybanks 2 and 3 move to 1 and 2. The count
    // then drops to 3 before adjustMemorySize uses it to cut the content to 208 bytes. Removing
    // the last keybank copies nothing.
    _ContSrvResult r = copyKeybanks(index, index + 1, count - index - 1);
    if (r == ContSrvResult_Success) r = decrementKeybankSum();
    if (r == ContSrvResult_Success) adjustMemorySize();
    return r;
}

} // namespace ContSrv_tollan
