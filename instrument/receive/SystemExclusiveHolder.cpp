/*
 * Builds the tree that routes a received parameter message by its address, and starts each lookup
 * in it. The constructor runs the builders once; each makes a node for one or more high bytes,
 * fills the nodes below it and gives it to insert, which stores it in map_. Most mid nodes are
 * filled by registration functions, which scan address tables and add a handler for each row that
 * fits the node's scan key. Afterwards a change or request only picks the node of address[0] and
 * passes the message down.
 */
#include "instrument/receive/SystemExclusiveHolder.h"

#include "instrument/receive/ReceivedFavorites.h"
#include "instrument/receive/ReceivedOperations.h"
#include "instrument/receive/ReceivedParameterHandlers.h"

#include <initializer_list>

namespace CMA_tollan {

namespace {

using HolderRegistration = void (SystemExclusiveHolder::*)(MIDIBase*, UINT8, UINT8);

// One handler of the class for entry index of the table, when the entry belongs to
// the node and its low byte is still free.
template <class Handler, std::size_t N>
void holderLane(MIDIBase* node, UINT8 high, UINT8 mid, const SysExAddressTable<N>& table, UINT32 index, UINT8 size) {
    // Each registration runs over its whole table, so most calls can end here: rows of another
    // high or mid byte are passed over. A low byte already taken is passed over too, so the
    // handler registered first keeps it.
    if (!SystemExclusiveHolder::checkSysExTable(node, high, mid, table, index)) return;
    // The handler sits under the row's low byte but is given the row's index, which it uses as its
    // leaf number. Moving a row within its table therefore changes which leaf the address writes.
    node->add(table[index][2], std::make_unique<Handler>(index, size));
}

// A mid node filled by the registration functions, in order, with one scan key.
std::unique_ptr<SysExMidBase> holderMidNode(SystemExclusiveHolder& holder, UINT8 scanHigh, UINT8 scanMid,
                                            std::initializer_list<HolderRegistration> registrations) {
    // The scan key picks table rows and need not be the place where the node is later hung. The
    // node for mids 0x30 to 0x37, for instance, is filled with key 0x00, 0x00.
    auto node = std::make_unique<SysExMidBase>();
    // The order of the list matters when two registrations want the same low byte, since the first
    // one wins. The functions are called on a holder still under construction, so they must rely
    // on nothing but their arguments and the tables.
    for (HolderRegistration r : registrations) (holder.*r)(node.get(), scanHigh, scanMid);
    return node;
}

// A mid node of operation handlers, one object per low byte.
template <class Handler> std::unique_ptr<SysExMidBase> holderOperations(std::initializer_list<UINT8> lows) {
    auto node = std::make_unique<SysExMidBase>();
    // Each low byte gets an object of its own, built without arguments. Where a class is used for
    // several low bytes, its objects are told apart only by the address they receive.
    for (UINT8 low : lows) node->add(low, std::make_unique<Handler>());
    return node;
}

} // namespace

SystemExclusiveHolder::SystemExclusiveHolder(GeneralStateManagementTool* generalState)
    : generalState_(generalState) {
    // The builders may run in any order as long as their high bytes differ; for a repeated high
    // byte, insert keeps the node that came first.
    newSystem();
    // The mode and part handlers hang directly under the high byte, with no mid or low nodes
    // between, so they receive the message whatever its other two address bytes are.
    insert(0x0A, std::make_unique<ReceiveModeChange>(generalState_));
    insert(0x0D, std::make_unique<ReceivePartSetControl>());
    newNormalVoiceCommon();
    newNormalVoiceElement1();
    newNormalVoiceElement2();
    newDrumVoiceCommon();
    newDrumVoiceElement();
    newMultiCommon();
    newMultiPart();
    newMultiPartAdditional();
    newMultiAudioInPart();
    newEditorCmmunication();
}

SystemExclusiveHolder::~SystemExclusiveHolder() {
    // map_ owns the nodes through unique_ptr, so clearing it destroys the whole tree.
    // generalState_ is a plain pointer and is not deleted here.
    map_.clear();
}

// Takes ownership in every case: a node refused because it is null or its high byte is taken is
// destroyed when the call returns. Builders must therefore finish filling a node before they hand
// it over.
void SystemExclusiveHolder::insert(UINT8 high, std::unique_ptr<MIDIBase> node) {
    if (!node || map_.count(high)) return;
    map_.emplace(high, std::move(node));
}

// The pointer is only lent and stays valid while map_ keeps the node. Null means that no builder
// covers this high byte.
MIDIBase* SystemExclusiveHolder::top(UINT8 high) const {
    auto it = map_.find(high);
    return it == map_.end() ? nullptr : it->second.get();
}

// Splits the message for the tree: the address is passed whole, since handlers still read its mid
// and low bytes, and the data pointer starts just after it.
UINT32 SystemExclusiveHolder::receivedParameterChange(ReceiveAssistant* assistant, const UINT8* address,
                                                      UINT32 size) {
    // This test also protects the subtraction below: size is unsigned, so a message shorter than
    // the address would otherwise give a huge data length.
    if (!address || size < SysExAddressSize) return ReceiveResult_NotHandled;
    MIDIBase* node = top(address[0]);
    if (!node) return ReceiveResult_NotHandled;
    // A message of exactly SysExAddressSize bytes gets through with a data length of 0, which
    // leaves it to the handlers to test the length before they read data.
    return node->parameterChange(assistant, address, address + SysExAddressSize, size - SysExAddressSize);
}

// A request carries no value, so the node gets the address with the full size, not the reduced one
// that parameterChange gets.
UINT32 SystemExclusiveHolder::receivedRequest(ReceiveAssistant* assistant, const UINT8* address, UINT32 size) {
    if (!address || size < SysExAddressSize) return ReceiveResult_NotHandled;
    MIDIBase* node = top(address[0]);
    if (!node) return ReceiveResult_NotHandled;
    return node->request(assistant, address, size);
}

// ---- builders ----

void SystemExclusiveHolder::newSystem() {
    // The high node is a local until the last line, so map_ gets it only when all its mids are in
    // place.
    auto high = std::make_unique<SysExHigh>();
    high->add(0x00, holderMidNode(*this, 0x00, 0x00,
                                  {&SystemExclusiveHolder::syspmCommonParam8, &SystemExclusiveHolder::syspmCommonParam16}));
    high->add(0x05, holderMidNode(*this, 0x00, 0x05, {&SystemExclusiveHolder::syspmSeqSetupParam8}));
    high->add(0x20, holderMidNode(*this, 0x00, 0x20, {&SystemExclusiveHolder::syspmMasterEqParam8}));
    // The 16-bit registration comes first here, so it would keep a low byte that both tables name.
    // The multi node for master effects lists them the other way round.
    high->add(0x21, holderMidNode(*this, 0x00, 0x21,
                                  {&SystemExclusiveHolder::syspmMasterEffParam16,
                                   &SystemExclusiveHolder::syspmMasterEffParam8}));
    // One node is hung under eight mids, so all eight share the same handler objects and only
    // address[1] tells them apart. Such handlers must not keep anything that belongs to one mid.
    high->addRun(0x30, 0x37, holderMidNode(*this, 0x00, 0x00, {&SystemExclusiveHolder::syspmMicroTuningParam8}));
    high->add(0x41, holderMidNode(*this, 0x00, 0x00, {&SystemExclusiveHolder::syspmPartAudioInParam8}));
    high->addRun(0x50, 0x57, holderMidNode(*this, 0x00, 0x00, {&SystemExclusiveHolder::syspmMicroTuningName}));
    // Three mids share this node, each with the 8 name positions and the 4 parameters that follow
    // them in the list.
    high->addRun(0x60, 0x62, holderMidNode(*this, 0x00, 0x00,
                                           {&SystemExclusiveHolder::syspmQuickSetupName,
                                            &SystemExclusiveHolder::syspmQuickSetupParam8}));
    insert(0x00, std::move(high));
}

namespace {

// The voice common node of a high byte (0x40 normal, 0x46 drum): the mids both
// voice types share.
void holderVoiceCommonMids(SystemExclusiveHolder& holder, SysExHighBase& high, UINT8 scanHigh) {
    // Four registrations fill this one mid, with the name first. They come from different tables,
    // and for this reason the test for a free low byte matters here.
    high.add(0x00, holderMidNode(holder, scanHigh, 0x00,
                                 {&SystemExclusiveHolder::vcepmCommonName, &SystemExclusiveHolder::vcepmCommonParam8,
                                  &SystemExclusiveHolder::vcepmInsEfParam8,
                                  &SystemExclusiveHolder::mltpmPartEqParam8}));
    // The multi registrations are used for voices as well: with a voice scan key only rows of the
    // voice tables fit, and these create the ForVoiceMode handlers.
    high.add(0x01, holderMidNode(holder, scanHigh, 0x01,
                                 {&SystemExclusiveHolder::mltpmReverbParam8,
                                  &SystemExclusiveHolder::mltpmReverbParam16}));
    high.add(0x02, holderMidNode(holder, scanHigh, 0x02,
                                 {&SystemExclusiveHolder::mltpmChorusParam8,
                                  &SystemExclusiveHolder::mltpmChorusParam16}));
    // Blocks A and B have the same 21 leaves, but each has its own mid, so their low bytes cannot
    // collide.
    high.add(0x03, holderMidNode(holder, scanHigh, 0x03, {&SystemExclusiveHolder::vcepmInsAParam16}));
    high.add(0x04, holderMidNode(holder, scanHigh, 0x04, {&SystemExclusiveHolder::vcepmInsBParam16}));
    high.add(0x07, holderMidNode(holder, scanHigh, 0x07,
                                 {&SystemExclusiveHolder::vcepmAuditionParam8,
                                  &SystemExclusiveHolder::vcepmAuditionParam16}));
    // In a voice the common and part arpeggio leaves share one mid, so all four registrations fill
    // the same node.
    high.add(0x30, holderMidNode(holder, scanHigh, 0x30,
                                 {&SystemExclusiveHolder::arppmCommonParam8, &SystemExclusiveHolder::arppmCommonParam16,
                                  &SystemExclusiveHolder::arppmPartParam8, &SystemExclusiveHolder::arppmPartParam16}));
}

} // namespace

void SystemExclusiveHolder::newNormalVoiceCommon() {
    auto high = std::make_unique<SysExHighNormalVoice>();
    holderVoiceCommonMids(*this, *high, 0x40);
    // The same registration as for mid 0x00, now with key 0x06: it adds only the common rows whose
    // address has that mid. The drum voice does the same with mid 0x08.
    high->add(0x06, holderMidNode(*this, 0x40, 0x06, {&SystemExclusiveHolder::vcepmCommonParam8}));
    insert(0x40, std::move(high));
}

void SystemExclusiveHolder::newNormalVoiceElement1() {
    auto high = std::make_unique<SysExHighNormalVoice>();
    // Elements 0 to 7 share one node, and the element handlers take the element number from
    // address[1]. The key's mid stays 0x00 for the whole run, so the table has to list its rows
    // under mid 0x00 only.
    high->addRun(0x00, 0x07, holderMidNode(*this, 0x41, 0x00,
                                           {&SystemExclusiveHolder::vcepmElementParam8,
                                            &SystemExclusiveHolder::vcepmElementParam16}));
    insert(0x41, std::move(high));
}

void SystemExclusiveHolder::newNormalVoiceElement2() {
    auto high = std::make_unique<SysExHighNormalVoice>();
    // Same mids and handler classes as high byte 0x41. The leaves differ because key 0x42 selects
    // other rows of the same element tables.
    high->addRun(0x00, 0x07, holderMidNode(*this, 0x42, 0x00,
                                           {&SystemExclusiveHolder::vcepmElementParam8,
                                            &SystemExclusiveHolder::vcepmElementParam16}));
    insert(0x42, std::move(high));
}

void SystemExclusiveHolder::newDrumVoiceCommon() {
    auto high = std::make_unique<SysExHighDrumVoice>();
    holderVoiceCommonMids(*this, *high, 0x46);
    // Must follow the shared mids only in the sense that both go into the same high node; 0x08 is
    // not among the mids that holderVoiceCommonMids adds.
    high->add(0x08, holderMidNode(*this, 0x46, 0x08, {&SystemExclusiveHolder::vcepmCommonParam8}));
    insert(0x46, std::move(high));
}

void SystemExclusiveHolder::newDrumVoiceElement() {
    auto high = std::make_unique<SysExHighDrumVoice>();
    // 0x48 is 72, so the run covers 73 mids, one for each drum key from 0 to 72. A key that the
    // voice does not have is dropped later, in receivedVoiceElement.
    high->addRun(0x00, 0x48, holderMidNode(*this, 0x47, 0x00,
                                           {&SystemExclusiveHolder::vcepmElementParam8,
                                            &SystemExclusiveHolder::vcepmElementParam16}));
    insert(0x47, std::move(high));
}

void SystemExclusiveHolder::newMultiCommon() {
    auto high = std::make_unique<SysExHighMulti>();
    // Some part parameters are reached through the common mid as well, so the part registration
    // runs here with key 0x36 and again with key 0x37 for the part node.
    high->add(0x00, holderMidNode(*this, 0x36, 0x00,
                                  {&SystemExclusiveHolder::mltpmCommonName, &SystemExclusiveHolder::mltpmCommonParam8,
                                   &SystemExclusiveHolder::mltpmPartParam8}));
    high->add(0x01, holderMidNode(*this, 0x36, 0x01,
                                  {&SystemExclusiveHolder::mltpmReverbParam8,
                                   &SystemExclusiveHolder::mltpmReverbParam16}));
    high->add(0x02, holderMidNode(*this, 0x36, 0x02,
                                  {&SystemExclusiveHolder::mltpmChorusParam8,
                                   &SystemExclusiveHolder::mltpmChorusParam16}));
    high->add(0x10, holderMidNode(*this, 0x36, 0x10, {&SystemExclusiveHolder::mltpmMasterEqParam8}));
    high->add(0x11, holderMidNode(*this, 0x36, 0x11,
                                  {&SystemExclusiveHolder::mltpmMasterEffParam8,
                                   &SystemExclusiveHolder::mltpmMasterEffParam16}));
    // Uses the same four registrations as the voices. Key 0x36 fits the multi tables, so the
    // handlers created are the plain ones and not those for voice mode.
    high->add(0x30, holderMidNode(*this, 0x36, 0x30,
                                  {&SystemExclusiveHolder::arppmCommonParam8, &SystemExclusiveHolder::arppmCommonParam16,
                                   &SystemExclusiveHolder::arppmPartParam8, &SystemExclusiveHolder::arppmPartParam16}));
    insert(0x36, std::move(high));
}

void SystemExclusiveHolder::newMultiPart() {
    auto high = std::make_unique<SysExHighMulti>();
    // Sixteen mids, 0 to 15, share this node. The voice selection, the part parameters and the
    // part EQ all draw on the low bytes of the same node.
    high->addRun(0x00, 0x0F, holderMidNode(*this, 0x37, 0x00,
                                           {&SystemExclusiveHolder::mltpmPartVoice,
                                            &SystemExclusiveHolder::mltpmPartParam8,
                                            &SystemExclusiveHolder::mltpmPartEqParam8}));
    insert(0x37, std::move(high));
}

void SystemExclusiveHolder::newMultiPartAdditional() {
    auto high = std::make_unique<SysExHighMulti>();
    // The arpeggio part leaves have a high byte of their own here, with one mid for each of
    // sixteen parts.
    high->addRun(0x00, 0x0F, holderMidNode(*this, 0x38, 0x00,
                                           {&SystemExclusiveHolder::arppmPartParam8,
                                            &SystemExclusiveHolder::arppmPartParam16}));
    insert(0x38, std::move(high));
}

void SystemExclusiveHolder::newMultiAudioInPart() {
    auto high = std::make_unique<SysExHighMulti>();
    // The node hangs under mid 0x41 but is filled with key mid 0x00, so the mid in the table rows
    // is not the mid a message has to carry.
    high->add(0x41, holderMidNode(*this, 0x39, 0x00, {&SystemExclusiveHolder::mltpmPartAudioInParam8}));
    insert(0x39, std::move(high));
}

// Builds the operation nodes under 0x64, 0x65, 0x70 and 0x71. No tables are scanned: the addresses
// are written out here, so a new operation is added by naming its mid and low byte.
void SystemExclusiveHolder::newEditorCmmunication() {
    auto multi = std::make_unique<SysExHighMulti>();
    multi->add(0x00, holderOperations<ReceiveMultiOperateMute>({0x00}));
    multi->add(0x01, holderOperations<ReceiveMultiOperateSolo>({0x00}));
    multi->add(0x02, holderOperations<ReceiveMultiOperateSetup>({0x00}));
    multi->add(0x03, holderOperations<ReceiveMultiOperateSelectedPart>({0x00}));
    insert(0x64, std::move(multi));

    auto voice = std::make_unique<SysExHighVoice>();
    // Three objects of one class, so the handler has to read address[2] to know which of the three
    // was addressed.
    voice->add(0x00, holderOperations<ReceiveVoiceOperateVoiceChange>({0x00, 0x01, 0x02}));
    insert(0x65, std::move(voice));

    auto general = std::make_unique<SysExHigh>();
    {
        // Built by hand because holderOperations fills a node with a single class, while each low
        // byte here has a different one. The numbers in between, such as 0x01 and 0x02, are left
        // without a handler.
        auto node = std::make_unique<SysExMidBase>();
        node->add(0x00, std::make_unique<ReceiveGeneralOperateStoreInformationMessage>());
        node->add(0x03, std::make_unique<ReceiveGeneralOperateCopyMixVoice>());
        node->add(0x04, std::make_unique<ReceiveGeneralOperateChangeMix>());
        node->add(0x07, std::make_unique<ReceiveGeneralOperateStoreSystem>());
        node->add(0x08, std::make_unique<ReceiveGeneralOperateStoreMultiCurrent>());
        general->add(0x00, std::move(node));
    }
    {
        auto node = std::make_unique<SysExMidBase>();
        node->add(0x00, std::make_unique<ReceiveGeneralOperateQuickSetupNumber>());
        node->add(0x01, std::make_unique<ReceiveGeneralOperateVNetMonitorSetup>());
        general->add(0x02, std::move(node));
    }
    general->add(0x03, holderOperations<ReceiveGeneralOperateFxBypassSw>({0x00}));
    general->add(0x04, holderOperations<ReceiveGeneralOperateAuditionSw>({0x00}));
    general->add(0x05, holderOperations<ReceiveGeneralOperateAsgnFuncSw>({0x00}));
    general->add(0x07, holderOperations<ReceiveFavoriteOperateTempoIntExt>({0x00}));
    insert(0x70, std::move(general));

    // These handlers take the place of mid nodes, so the low byte is not resolved by the tree and
    // reaches them in the address. Gaps in the mids, such as 0x08, have no handler.
    auto favorites = std::make_unique<SysExHigh>();
    favorites->add(0x00, std::make_unique<ReceiveFvrtOperateNormalVoicePre1>());
    favorites->add(0x01, std::make_unique<ReceiveFvrtOperateNormalVoicePre2>());
    favorites->add(0x02, std::make_unique<ReceiveFvrtOperateNormalVoicePre3>());
    favorites->add(0x03, std::make_unique<ReceiveFvrtOperateNormalVoicePre4>());
    favorites->add(0x04, std::make_unique<ReceiveFvrtOperateNormalVoicePre5>());
    favorites->add(0x05, std::make_unique<ReceiveFvrtOperateNormalVoicePre6>());
    favorites->add(0x06, std::make_unique<ReceiveFvrtOperateNormalVoicePre7>());
    favorites->add(0x07, std::make_unique<ReceiveFvrtOperateNormalVoicePre8>());
    favorites->add(0x09, std::make_unique<ReceiveFvrtOperateNormalVoiceGm>());
    favorites->add(0x0A, std::make_unique<ReceiveFvrtOperateNormalVoiceUser1>());
    favorites->add(0x0B, std::make_unique<ReceiveFvrtOperateNormalVoiceUser2>());
    favorites->add(0x0C, std::make_unique<ReceiveFvrtOperateNormalVoiceUser3>());
    favorites->add(0x20, std::make_unique<ReceiveFvrtOperateDrumVoicePre>());
    favorites->add(0x21, std::make_unique<ReceiveFvrtOperateDrumVoiceGm>());
    favorites->add(0x28, std::make_unique<ReceiveFvrtOperateDrumVoiceUser>());
    insert(0x71, std::move(favorites));
}

// ---- registration ----
// Each scans its tables index by index, the lanes of an index in order.

void SystemExclusiveHolder::syspmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // The row number links three things: the address row, the row of the spec table that gives the
    // byte count, and the leaf the handler writes. The two tables must therefore keep the same
    // order, and the bound has to follow their length.
    for (UINT32 i = 0; i < 48; ++i)
        holderLane<RecevedSystemParam8>(node, high, mid, sysExSystemParam8Table, i,
                                        sysExByteCountAt(sysExSpecSystemParam8Table, i));
}
void SystemExclusiveHolder::syspmCommonParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 1; ++i)
        holderLane<RecevedSystemParam16>(node, high, mid, sysExSystemParam16Table, i,
                                         sysExByteCountAt(sysExSpecSystemParam16Table, i));
}
void SystemExclusiveHolder::syspmSeqSetupParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 2; ++i)
        holderLane<RecevedSystemSeqSetupParam8>(node, high, mid, sysExSystemSeqSetupParam8Table, i,
                                                sysExByteCountAt(sysExSpecSeqSetupParam8Table, i));
}
void SystemExclusiveHolder::syspmMasterEqParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // The system and multi master EQ have address tables and handler classes of their own but read
    // their byte counts from the same spec table, so a changed count affects both.
    for (UINT32 i = 0; i < 18; ++i)
        holderLane<RecevedSystemMasterEqParam8>(node, high, mid, sysExVoiceMasterEqParam8Table, i,
                                                sysExByteCountAt(sysExSpecMasterEqParam8Table, i));
}
void SystemExclusiveHolder::syspmMasterEffParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 21; ++i)
        holderLane<RecevedSystemMasterEffParam16>(node, high, mid, sysExVoiceMasterEffectParam16Table, i,
                                                  sysExByteCountAt(sysExSpecMasterEffectParam16Table, i));
}
void SystemExclusiveHolder::syspmMasterEffParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 1; ++i)
        holderLane<RecevedSystemMasterEffParam8>(node, high, mid, sysExVoiceMasterEffectParam8Table, i,
                                                 sysExByteCountAt(sysExSpecMasterEffectParam8Table, i));
}
void SystemExclusiveHolder::syspmMicroTuningParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 12; ++i)
        holderLane<RecevedSystemMicroTuningParam8>(node, high, mid, sysExSystemMicroTuningParam8Table, i,
                                                   sysExByteCountAt(sysExSpecMicroTuningParam8Table, i));
}
void SystemExclusiveHolder::syspmPartAudioInParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // The byte counts come from the spec table that the multi audio part uses too, as both have
    // the same 8 leaves.
    for (UINT32 i = 0; i < 8; ++i)
        holderLane<RecevedSystemAudioInPartParam8>(node, high, mid, sysExVoiceAudioPartParam8Table, i,
                                                   sysExByteCountAt(sysExSpecMultiAudioPartParam8Table, i));
}
void SystemExclusiveHolder::syspmMicroTuningName(MIDIBase* node, UINT8 high, UINT8 mid) {
    // For names the index is the character position and each character is one data byte, so the
    // size is a plain 1 and no spec table is asked.
    for (UINT32 i = 0; i < 20; ++i) holderLane<RecevedMicroTuningName>(node, high, mid, sysExMicroTuningNameTable, i, 1);
}
void SystemExclusiveHolder::syspmQuickSetupName(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 8; ++i) holderLane<RecevedQuickSetupName>(node, high, mid, sysExQuickSetupNameTable, i, 1);
}
void SystemExclusiveHolder::syspmQuickSetupParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 4; ++i)
        holderLane<RecevedSystemQuickSetupParam8>(node, high, mid, sysExSystemQuickSetupParam8Table, i,
                                                  sysExByteCountAt(sysExSpecQuickSetupParam8Table, i));
}

void SystemExclusiveHolder::mltpmCommonName(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 20; ++i) holderLane<RecevedMultiCommonName>(node, high, mid, sysExMultiNameTable, i, 1);
}
void SystemExclusiveHolder::mltpmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 41; ++i)
        holderLane<RecevedMultiCommonParam8>(node, high, mid, sysExMultiCommonParam8Table, i,
                                             sysExByteCountAt(sysExSpecMultiCommonParam8Table, i));
}
void SystemExclusiveHolder::mltpmPartVoice(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 3; ++i)
        holderLane<RecevedMultiPartVoice>(node, high, mid, sysExMultiPartVoiceTable, i,
                                          sysExByteCountAt(sysExSpecMultiPartVoiceTable, i));
}
void SystemExclusiveHolder::mltpmPartParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Run for two nodes, keys 0x36 and 0x37. Each time all 55 rows are scanned, and only those
    // that fit the key become handlers.
    for (UINT32 i = 0; i < 55; ++i)
        holderLane<RecevedMultiPartParam8>(node, high, mid, sysExMultiPartParam8Table, i,
                                           sysExByteCountAt(sysExSpecMultiPartParam8Table, i));
}
void SystemExclusiveHolder::mltpmPartAudioInParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 8; ++i)
        holderLane<RecevedMultiAudioInPartParam8>(node, high, mid, sysExMultiAudioPartParam8Table, i,
                                                  sysExByteCountAt(sysExSpecMultiAudioPartParam8Table, i));
}
void SystemExclusiveHolder::mltpmMasterEqParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 18; ++i)
        holderLane<RecevedMultiMasterEqParam8>(node, high, mid, sysExMultiMasterEqParam8Table, i,
                                               sysExByteCountAt(sysExSpecMasterEqParam8Table, i));
}
void SystemExclusiveHolder::mltpmMasterEffParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 1; ++i)
        holderLane<RecevedMultiMasterEffParam8>(node, high, mid, sysExMultiMasterEffectParam8Table, i,
                                                sysExByteCountAt(sysExSpecMasterEffectParam8Table, i));
}
void SystemExclusiveHolder::mltpmMasterEffParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 21; ++i)
        holderLane<RecevedMultiMasterEffParam16>(node, high, mid, sysExMultiMasterEffectParam16Table, i,
                                                 sysExByteCountAt(sysExSpecMasterEffectParam16Table, i));
}
void SystemExclusiveHolder::mltpmReverbParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 2; ++i) {
        // The byte count is looked up once per leaf because the three address tables describe the
        // same leaf for normal voice, drum voice and multi.
        UINT8 const size = sysExByteCountAt(sysExSpecMultiReverbParam8Table, i);
        // Normal and drum rows create the same class, since both address the reverb in voice mode;
        // only the multi row creates the other one. For a given key, the rows that fit decide
        // which class the node ends up with.
        holderLane<RecevedMultiReverbParam8ForVoiceMode>(node, high, mid, sysExNormalVoiceReverbParam8Table, i, size);
        holderLane<RecevedMultiReverbParam8ForVoiceMode>(node, high, mid, sysExDrumVoiceReverbParam8Table, i, size);
        holderLane<RecevedMultiReverbParam8>(node, high, mid, sysExMultiReverbParam8Table, i, size);
    }
}
void SystemExclusiveHolder::mltpmReverbParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 21; ++i) {
        // Leaf 1, the effect type, needs a spec count of two bytes if changeEffect16 is to write
        // both leaf 0 and leaf 1 from one message.
        UINT8 const size = sysExByteCountAt(sysExSpecMultiReverbParam16Table, i);
        holderLane<RecevedMultiReverbParam16ForVoiceMode>(node, high, mid, sysExNormalVoiceReverbParam16Table, i,
                                                          size);
        holderLane<RecevedMultiReverbParam16ForVoiceMode>(node, high, mid, sysExDrumVoiceReverbParam16Table, i, size);
        holderLane<RecevedMultiReverbParam16>(node, high, mid, sysExMultiReverbParam16Table, i, size);
    }
}
void SystemExclusiveHolder::mltpmChorusParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Follows the reverb pattern with 3 leaves instead of 2: for each leaf the normal, drum and
    // multi rows are tried in that order.
    for (UINT32 i = 0; i < 3; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecMultiChorusParam8Table, i);
        holderLane<RecevedMultiChorusParam8ForVoiceMode>(node, high, mid, sysExNormalVoiceChorusParam8Table, i, size);
        holderLane<RecevedMultiChorusParam8ForVoiceMode>(node, high, mid, sysExDrumVoiceChorusParam8Table, i, size);
        holderLane<RecevedMultiChorusParam8>(node, high, mid, sysExMultiChorusParam8Table, i, size);
    }
}
void SystemExclusiveHolder::mltpmChorusParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 21; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecMultiChorusParam16Table, i);
        holderLane<RecevedMultiChorusParam16ForVoiceMode>(node, high, mid, sysExNormalVoiceChorusParam16Table, i,
                                                          size);
        holderLane<RecevedMultiChorusParam16ForVoiceMode>(node, high, mid, sysExDrumVoiceChorusParam16Table, i, size);
        holderLane<RecevedMultiChorusParam16>(node, high, mid, sysExMultiChorusParam16Table, i, size);
    }
}
void SystemExclusiveHolder::mltpmPartEqParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Scanned for keys 0x40 and 0x46 at mid 0x00 and for key 0x37. In the voice nodes it comes
    // last in the list, so it gets only low bytes that the name, common and insertion rows left
    // free.
    for (UINT32 i = 0; i < 7; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecMultiPartEqParam8Table, i);
        holderLane<RecevedMultiPartEqParam8ForVoiceMode>(node, high, mid, sysExNormalVoicePartEqParam8Table, i, size);
        holderLane<RecevedMultiPartEqParam8ForVoiceMode>(node, high, mid, sysExDrumVoicePartEqParam8Table, i, size);
        holderLane<RecevedMultiPartEqParam8>(node, high, mid, sysExMultiPartEqParam8Table, i, size);
    }
}

void SystemExclusiveHolder::vcepmCommonName(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 20; ++i) {
        // Normal and drum voices share one handler class, because the handler finds its voice
        // through the assistant and needs nothing from the high byte.
        holderLane<RecevedVoiceCommonName>(node, high, mid, sysExNormalVoiceNameTable, i, 1);
        holderLane<RecevedVoiceCommonName>(node, high, mid, sysExDrumVoiceNameTable, i, 1);
    }
}
void SystemExclusiveHolder::vcepmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Runs four times during construction: at mid 0x00 for both voice types, at 0x06 for the
    // normal voice and at 0x08 for the drum voice. The index stays the leaf number in all of them,
    // so the destination test on index_ holds for each.
    for (UINT32 i = 0; i < 93; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecVoiceCommonParam8Table, i);
        holderLane<RecevedVoiceCommonParam8>(node, high, mid, sysExNormalVoiceCommonParam8Table, i, size);
        holderLane<RecevedVoiceCommonParam8>(node, high, mid, sysExDrumVoiceCommonParam8Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmInsEfParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 1; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecInsParam8Table, i);
        holderLane<RecevedVoiceInsertionParam8>(node, high, mid, sysExNormalVoiceInsParam8Table, i, size);
        holderLane<RecevedVoiceInsertionParam8>(node, high, mid, sysExDrumVoiceInsParam8Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmInsAParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    // A and B keep separate handler classes because the block number is fixed inside the class;
    // the index gives only the leaf, 0 to 20.
    for (UINT32 i = 0; i < 21; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecMultiInsAParam16Table, i);
        holderLane<RecevedVoiceInsertionAParam16>(node, high, mid, sysExNormalVoiceInsAParam16Table, i, size);
        holderLane<RecevedVoiceInsertionAParam16>(node, high, mid, sysExDrumVoiceInsAParam16Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmInsBParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 21; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecMultiInsBParam16Table, i);
        holderLane<RecevedVoiceInsertionBParam16>(node, high, mid, sysExNormalVoiceInsBParam16Table, i, size);
        holderLane<RecevedVoiceInsertionBParam16>(node, high, mid, sysExDrumVoiceInsBParam16Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmElementParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Runs for keys 0x41, 0x42 and 0x47, trying 136 leaves in two tables each time, which makes
    // 272 tries for a node. The two box switches need a spec count of two bytes, as their handler
    // reads data[1].
    for (UINT32 i = 0; i < 136; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecVoiceElementParam8Table, i);
        holderLane<RecevedVoiceElementParam8>(node, high, mid, sysExNormalVoiceElementParam8Table, i, size);
        holderLane<RecevedVoiceElementParam8>(node, high, mid, sysExDrumVoiceElementParam8Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmElementParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    // There is a single 16-bit leaf, and it shares the node with the 8-bit ones, which are
    // registered before it and would keep a low byte that both name.
    for (UINT32 i = 0; i < 1; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecVoiceElementParam16Table, i);
        holderLane<RecevedVoiceElementParam16>(node, high, mid, sysExNormalVoiceElementParam16Table, i, size);
        holderLane<RecevedVoiceElementParam16>(node, high, mid, sysExDrumVoiceElementParam16Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmAuditionParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 2; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecVoiceAuditionParam8Table, i);
        holderLane<RecevedVoiceAuditionParam8>(node, high, mid, sysExNormalVoiceAuditionParam8Table, i, size);
        holderLane<RecevedVoiceAuditionParam8>(node, high, mid, sysExDrumVoiceAuditionParam8Table, i, size);
    }
}
void SystemExclusiveHolder::vcepmAuditionParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 1; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecVoiceAuditionParam16Table, i);
        holderLane<RecevedVoiceAuditionParam16>(node, high, mid, sysExNormalVoiceAuditionParam16Table, i, size);
        holderLane<RecevedVoiceAuditionParam16>(node, high, mid, sysExDrumVoiceAuditionParam16Table, i, size);
    }
}

void SystemExclusiveHolder::arppmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Voice and multi arpeggios need different classes, so the key has to fit rows of one kind:
    // 0x40 and 0x46 give the voice mode handlers, 0x36 the plain ones.
    for (UINT32 i = 0; i < 7; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecArpCommonParam8Table, i);
        holderLane<RecevedArpeggioCommonParam8ForVoiceMode>(node, high, mid, sysExNormalVoiceArpCommonParam8Table, i,
                                                            size);
        holderLane<RecevedArpeggioCommonParam8ForVoiceMode>(node, high, mid, sysExDrumVoiceArpCommonParam8Table, i,
                                                            size);
        holderLane<RecevedArpeggioCommonParam8>(node, high, mid, sysExMultiArpCommonParam8Table, i, size);
    }
}
void SystemExclusiveHolder::arppmCommonParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    for (UINT32 i = 0; i < 1; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecArpCommonParam16Table, i);
        holderLane<RecevedArpeggioCommonParam16ForVoiceMode>(node, high, mid, sysExNormalVoiceArpCommonParam16Table,
                                                             i, size);
        holderLane<RecevedArpeggioCommonParam16ForVoiceMode>(node, high, mid, sysExDrumVoiceArpCommonParam16Table, i,
                                                             size);
        holderLane<RecevedArpeggioCommonParam16>(node, high, mid, sysExMultiArpCommonParam16Table, i, size);
    }
}
void SystemExclusiveHolder::arppmPartParam8(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Also runs for key 0x38, the multi part node, besides the three nodes at mid 0x30. An index
    // thus becomes a handler in whichever of these nodes its row's address fits.
    for (UINT32 i = 0; i < 36; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecArpPartParam8Table, i);
        holderLane<RecevedArpeggioPartParam8ForVoiceMode>(node, high, mid, sysExNormalVoiceArpPartParam8Table, i,
                                                          size);
        holderLane<RecevedArpeggioPartParam8ForVoiceMode>(node, high, mid, sysExDrumVoiceArpPartParam8Table, i, size);
        holderLane<RecevedArpeggioPartParam8>(node, high, mid, sysExMultiArpPartParam8Table, i, size);
    }
}
void SystemExclusiveHolder::arppmPartParam16(MIDIBase* node, UINT8 high, UINT8 mid) {
    // Index 0 here and index 0 of the 8-bit table are different leaves. The handler class decides
    // which block the index counts in, so a row must not be moved from one table to the other.
    for (UINT32 i = 0; i < 5; ++i) {
        UINT8 const size = sysExByteCountAt(sysExSpecArpPartParam16Table, i);
        holderLane<RecevedArpeggioPartParam16ForVoiceMode>(node, high, mid, sysExNormalVoiceArpPartParam16Table, i,
                                                           size);
        holderLane<RecevedArpeggioPartParam16ForVoiceMode>(node, high, mid, sysExDrumVoiceArpPartParam16Table, i,
                                                           size);
        holderLane<RecevedArpeggioPartParam16>(node, high, mid, sysExMultiArpPartParam16Table, i, size);
    }
}

} // namespace CMA_tollan
