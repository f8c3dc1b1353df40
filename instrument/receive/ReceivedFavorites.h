#pragma once
// Favourite marks the instrument reports under address high 71: the mid byte names
// the voice bank, the low byte the program, the one data byte the flag (0 to 3).
// Each bank has its own node at the mid level of the receive tree; the node takes
// the low byte itself and sets the flag of the matching voice content in the
// content work area, which also writes the favourites file. No request is answered.
#include "instrument/receive/ReceiveBases.h"
#include "tollan_types.h"

namespace CMA_tollan {

class ReceiveFvrtOperateNormalVoicePre1 : public SysExMidBase {
public:
    // Flags above this are no flags.
    static constexpr UINT32 FavoriteFlagMax = 3;

    ReceiveFvrtOperateNormalVoicePre1();
    ~ReceiveFvrtOperateNormalVoicePre1() override;

    // Bank of the class, low byte as program, data[0] as flag; 15 without a data byte.
    UINT32 parameterChange(ReceiveAssistant* assistant, const UINT8* address, const UINT8* data,
                           UINT32 dataSize) override;
    // Nothing to answer: 1.
    UINT32 request(ReceiveAssistant* assistant, const UINT8* address, UINT32 addressSize) override;

    // Sets the flag of the voice content of the bank (a row of the voice bank table)
    // and program; a bank or program the table does not have, or a flag above 3, is
    // ignored. Always 1.
    UINT32 setContentFavoriteFlag(ReceiveAssistant* assistant, UINT32 bank, UINT32 program, UINT32 flag);

    UINT32 getBankIndex() const { return bank_; }

protected:
    explicit ReceiveFvrtOperateNormalVoicePre1(UINT32 bank);

    // Hands the flag to the assistant's content work area (content type voice, the
    // favourites file saved); its answer is not looked at.
    virtual void storeContentFavoriteFlag(ReceiveAssistant* assistant, UINT32 contentNumber, UINT32 flag);

private:
    UINT32 bank_;
};

// The other banks: only the row of the voice bank table differs.

// mid 01.
class ReceiveFvrtOperateNormalVoicePre2 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre2() : ReceiveFvrtOperateNormalVoicePre1(1) {}
    ~ReceiveFvrtOperateNormalVoicePre2() override;
};

// mid 02.
class ReceiveFvrtOperateNormalVoicePre3 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre3() : ReceiveFvrtOperateNormalVoicePre1(2) {}
    ~ReceiveFvrtOperateNormalVoicePre3() override;
};

// mid 03.
class ReceiveFvrtOperateNormalVoicePre4 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre4() : ReceiveFvrtOperateNormalVoicePre1(3) {}
    ~ReceiveFvrtOperateNormalVoicePre4() override;
};

// mid 04.
class ReceiveFvrtOperateNormalVoicePre5 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre5() : ReceiveFvrtOperateNormalVoicePre1(4) {}
    ~ReceiveFvrtOperateNormalVoicePre5() override;
};

// mid 05.
class ReceiveFvrtOperateNormalVoicePre6 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre6() : ReceiveFvrtOperateNormalVoicePre1(5) {}
    ~ReceiveFvrtOperateNormalVoicePre6() override;
};

// mid 06.
class ReceiveFvrtOperateNormalVoicePre7 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre7() : ReceiveFvrtOperateNormalVoicePre1(6) {}
    ~ReceiveFvrtOperateNormalVoicePre7() override;
};

// mid 07.
class ReceiveFvrtOperateNormalVoicePre8 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoicePre8() : ReceiveFvrtOperateNormalVoicePre1(7) {}
    ~ReceiveFvrtOperateNormalVoicePre8() override;
};

// mid 09.
class ReceiveFvrtOperateNormalVoiceGm : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoiceGm() : ReceiveFvrtOperateNormalVoicePre1(11) {}
    ~ReceiveFvrtOperateNormalVoiceGm() override;
};

// mid 0A.
class ReceiveFvrtOperateNormalVoiceUser1 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoiceUser1() : ReceiveFvrtOperateNormalVoicePre1(8) {}
    ~ReceiveFvrtOperateNormalVoiceUser1() override;
};

// mid 0B.
class ReceiveFvrtOperateNormalVoiceUser2 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoiceUser2() : ReceiveFvrtOperateNormalVoicePre1(9) {}
    ~ReceiveFvrtOperateNormalVoiceUser2() override;
};

// mid 0C.
class ReceiveFvrtOperateNormalVoiceUser3 : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateNormalVoiceUser3() : ReceiveFvrtOperateNormalVoicePre1(10) {}
    ~ReceiveFvrtOperateNormalVoiceUser3() override;
};

// mid 20.
class ReceiveFvrtOperateDrumVoicePre : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateDrumVoicePre() : ReceiveFvrtOperateNormalVoicePre1(13) {}
    ~ReceiveFvrtOperateDrumVoicePre() override;
};

// mid 21.
class ReceiveFvrtOperateDrumVoiceGm : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateDrumVoiceGm() : ReceiveFvrtOperateNormalVoicePre1(12) {}
    ~ReceiveFvrtOperateDrumVoiceGm() override;
};

// mid 28.
class ReceiveFvrtOperateDrumVoiceUser : public ReceiveFvrtOperateNormalVoicePre1 {
public:
    ReceiveFvrtOperateDrumVoiceUser() : ReceiveFvrtOperateNormalVoicePre1(14) {}
    ~ReceiveFvrtOperateDrumVoiceUser() override;
};

} // namespace CMA_tollan
