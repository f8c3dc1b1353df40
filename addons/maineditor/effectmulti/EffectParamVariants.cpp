/*
 * Turns the common effect panel into five concrete ones by giving each its pictures, its block
 * address and its add-on table. All five constructors go through effectParamSetUp, which sets the
 * pictures, binds the addresses and registers the add-ons with the base class. The two insertion
 * panels can later be moved to another block, or part and block, and then rebind themselves
 * through the memory interface with immediate refresh switched on. They also override
 * assignAddOnServer, so an embedded page follows the same block. The chorus and reverb panels can
 * swap between two sets of pictures.
 */
#include "addons/maineditor/effectmulti/EffectParamVariants.h"

#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QPixmap>

namespace {

// The modelled effects' add-ons, by their class ids.
constexpr Z_GUID kEffectParamFlanger(0x0642D776, 0xAA2E, 0x4A3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18, 0x6E);
constexpr Z_GUID kEffectParamPhaserMono(0x0B6364F7, 0x5001, 0x444B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A, 0x3B);
constexpr Z_GUID kEffectParamPhaserStereo(0xD577377B, 0x3003, 0x49BB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD, 0xA7);
constexpr Z_GUID kEffectParamComp300(0x571AC43B, 0xF1E4, 0x483F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46, 0x7F);
constexpr Z_GUID kEffectParamWahAuto(0x92CFD0B7, 0x155C, 0x4524, 0x8E, 0xBC, 0x03, 0x84, 0xBC, 0xA4, 0x41, 0xA8);
constexpr Z_GUID kEffectParamWahTouch(0x6FF672DD, 0x60B1, 0x4C8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37, 0x38);
constexpr Z_GUID kEffectParamWahPedal(0x6F3D7A35, 0x134B, 0x4086, 0x93, 0xBA, 0x5F, 0xB9, 0xE9, 0xC0, 0xB6, 0x58);
constexpr Z_GUID kEffectParamEq500(0x6CF6426E, 0x4B07, 0x453C, 0xAF, 0x0D, 0xF3, 0x64, 0x44, 0x04, 0x9E, 0x2F);
constexpr Z_GUID kEffectParamReverbHall(0xB0C4803F, 0xA6D3, 0x4503, 0xB7, 0xED, 0x5E, 0xA1, 0x8B, 0x21, 0xEA, 0x4A);
constexpr Z_GUID kEffectParamReverbRoom(0xFE6DE772, 0x986C, 0x4181, 0xAE, 0xC5, 0x97, 0x73, 0xAA, 0x39, 0xEA, 0x08);

// Type numbers and commands hold only for their own kind of block, while the class id is shared.
// The flanger is type 17 with command 1 here, type 17 with command 3 for the audio input and type
// 16 with command 2 for the chorus.
constexpr EffectParamAddOnRow kEffectParamPartInsertionAddOns[] = {
    {17, kEffectParamFlanger, 1},  {21, kEffectParamPhaserMono, 1}, {22, kEffectParamPhaserStereo, 1},
    {32, kEffectParamComp300, 1},  {35, kEffectParamWahAuto, 1},    {36, kEffectParamWahTouch, 1},
    {37, kEffectParamWahPedal, 1}, {48, kEffectParamEq500, 1},
};
// The same types and class ids as in the part table, but the command is no fixed offset from it:
// the first three rows use 3, the others 2.
constexpr EffectParamAddOnRow kEffectParamADInsertionAddOns[] = {
    {17, kEffectParamFlanger, 3},  {21, kEffectParamPhaserMono, 3}, {22, kEffectParamPhaserStereo, 3},
    {32, kEffectParamComp300, 2},  {35, kEffectParamWahAuto, 2},    {36, kEffectParamWahTouch, 2},
    {37, kEffectParamWahPedal, 2}, {48, kEffectParamEq500, 2},
};
// The two phasers are types 19 and 20 here, against 21 and 22 in the insertion tables, so rows
// cannot be copied between tables unchanged.
constexpr EffectParamAddOnRow kEffectParamChorusAddOns[] = {
    {16, kEffectParamFlanger, 2}, {19, kEffectParamPhaserMono, 2}, {20, kEffectParamPhaserStereo, 2}};
constexpr EffectParamAddOnRow kEffectParamReverbAddOns[] = {
    {1, kEffectParamReverbHall, 1}, {4, kEffectParamReverbRoom, 1}};
// The same add-on as type 32 of the insertion tables, here under type 2 and with a command of its
// own.
constexpr EffectParamAddOnRow kEffectParamMasterAddOns[] = {{2, kEffectParamComp300, 3}};

const char* const kEffectParamPartPanel = ":/img/editor/nbqe_bak_efc_detail_par_com.png";
const char* const kEffectParamPartKnobs = ":/img/editor/nbqe_bak_efc_detail_par_knob.png";
const char* const kEffectParamMultiPanel = ":/img/editor/nbqe_bak_efc_detail_mul_com.png";
const char* const kEffectParamMultiKnobs = ":/img/editor/nbqe_bak_efc_detail_mul_knob.png";
const char* const kEffectParamTitleA = ":/img/editor/nbqe_bar_efc_ins_a.png";
const char* const kEffectParamTitleB = ":/img/editor/nbqe_bar_efc_ins_b.png";

// The forms decode the same pictures: one decoded copy serves both.
QPixmap effectParamImage(const char* path)
{
    return NS_Utilities_tollan::sharedPicture(QString::fromLatin1(path));
}

void effectParamSetUp(EffectParamSuperClass& panel, const char* background, const char* knobs, const char* title,
                      const char* block, std::span<const EffectParamAddOnRow> addOns)
{
    // A null background or knob path clears that picture with an empty pixmap, whereas a null
    // title leaves the title label as the form made it.
    panel.setBackgroundPixmap(background ? effectParamImage(background) : QPixmap());
    panel.effectParamBackground->setBackgroundPixmap(knobs ? effectParamImage(knobs) : QPixmap());
    if (title)
        panel.effectTitleLabel->setBackgroundPixmap(effectParamImage(title));
    panel.setNamedBlock(QString::fromLatin1(block));
    // Should a table list a type twice, the first row wins, because registerAddOnEditor does not
    // replace an entry.
    for (const EffectParamAddOnRow& row : addOns)
        panel.registerAddOnEditor(row.type, row.classId, row.command);
}

void effectParamSetPartLayout(EffectParamSuperClass& panel, bool partLayout)
{
    // Only the two pictures change; the title, the block address and the add-ons stay as set up.
    panel.setBackgroundPixmap(effectParamImage(partLayout ? kEffectParamPartPanel : kEffectParamMultiPanel));
    panel.effectParamBackground->setBackgroundPixmap(
        effectParamImage(partLayout ? kEffectParamPartKnobs : kEffectParamMultiKnobs));
}

// The title bar of insertion A or B; any other block keeps the picture.
void effectParamInsertionTitle(EffectParamSuperClass& panel, int block)
{
    // Before the first binding the block is -1, which matches neither case.
    if (block == 0)
        panel.effectTitleLabel->setBackgroundPixmap(effectParamImage(kEffectParamTitleA));
    else if (block == 1)
        panel.effectTitleLabel->setBackgroundPixmap(effectParamImage(kEffectParamTitleB));
}

} // namespace

// ---- part insertion ----

EffectParamPartInsertion::EffectParamPartInsertion(QWidget* parent)
    : EffectParamSuperClass(parent)
{
    // addOnTable() is static, so calling it in the constructor involves no virtual dispatch. The
    // span it returns points to a constant array that lives as long as the program.
    effectParamSetUp(*this, kEffectParamPartPanel, kEffectParamPartKnobs, kEffectParamTitleA,
                     "FCkVoiceInsertionBlockParam16", addOnTable());
}

std::span<const EffectParamAddOnRow> EffectParamPartInsertion::addOnTable()
{
    return kEffectParamPartInsertionAddOns;
}

void EffectParamPartInsertion::setPartBlock(int newPart, int newBlock)
{
    // Both members start at -1, so the first call with a real part and block always gets past this
    // test.
    if (newPart == part && newBlock == block)
        return;
    // The title depends on the block alone: going from part 3, block 1 to part 4, block 1 leaves
    // title B in place.
    if (newBlock != block) {
        block = newBlock;
        effectParamInsertionTitle(*this, newBlock);
    }
    // Part and block are both stored before the binding, because a refresh during it can reach
    // assignAddOnServer, which reads them.
    part = newPart;
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) {
        // A type change that arrives during the binding then refreshes the panel at once, not
        // after the timer's delay. The flag is cleared straight afterwards, so later changes are
        // gathered by the timer again.
        setImmediateRefresh(true);
        core->MAPI_assignServerPartBlock(this, part, block);
        setImmediateRefresh(false);
    }
}

void EffectParamPartInsertion::assignAddOnServer()
{
    // Replaces the base binding, which passes -1 for all three numbers, so the page edits the same
    // part and block as the panel around it. Without a page there is nothing to bind.
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI());
    if (core && addOnPage())
        core->MAPI_assignServerPartBlock(addOnPage(), part, block);
}

// ---- audio input insertion ----

EffectParamADInsertion::EffectParamADInsertion(QWidget* parent)
    : EffectParamSuperClass(parent)
{
    effectParamSetUp(*this, kEffectParamMultiPanel, kEffectParamMultiKnobs, kEffectParamTitleA,
                     "FDkMultiInsertionBlockParam16", addOnTable());
}

std::span<const EffectParamAddOnRow> EffectParamADInsertion::addOnTable()
{
    return kEffectParamADInsertionAddOns;
}

void EffectParamADInsertion::setBlock(int newBlock)
{
    // The first call with block 0 or 1 gets past this test, as the member starts at -1.
    if (newBlock == block)
        return;
    // Stored ahead of the binding for the same reason as in the part panel: a refresh during it
    // may bind the page to this number.
    block = newBlock;
    effectParamInsertionTitle(*this, newBlock);
    if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI())) {
        // Makes a type change caused by the new block show at once, as in setPartBlock.
        setImmediateRefresh(true);
        core->MAPI_assignServerBlock(this, block);
        setImmediateRefresh(false);
    }
}

void EffectParamADInsertion::assignAddOnServer()
{
    // The audio input has no part number, so the page is bound by its block alone.
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memAPI());
    if (core && addOnPage())
        core->MAPI_assignServerBlock(addOnPage(), block);
}

// ---- chorus, reverb, master ----

EffectParamChorus::EffectParamChorus(QWidget* parent)
    : EffectParamSuperClass(parent)
{
    // Starts with the multi pictures; setPartLayout(true) changes to the part ones. The address
    // begins with a fixed instance, 00, and this class has no method to move it to another block.
    effectParamSetUp(*this, kEffectParamMultiPanel, kEffectParamMultiKnobs, ":/img/editor/nbqe_bar_efc_cho.png",
                     "00kMultiChorusParam16", addOnTable());
}

std::span<const EffectParamAddOnRow> EffectParamChorus::addOnTable()
{
    return kEffectParamChorusAddOns;
}

void EffectParamChorus::setPartLayout(bool partLayout)
{
    effectParamSetPartLayout(*this, partLayout);
}

EffectParamReverb::EffectParamReverb(QWidget* parent)
    : EffectParamSuperClass(parent)
{
    // Set up like the chorus panel, with its own title bar, block address and table.
    effectParamSetUp(*this, kEffectParamMultiPanel, kEffectParamMultiKnobs, ":/img/editor/nbqe_bar_efc_rev.png",
                     "00kMultiReverbParam16", addOnTable());
}

std::span<const EffectParamAddOnRow> EffectParamReverb::addOnTable()
{
    return kEffectParamReverbAddOns;
}

void EffectParamReverb::setPartLayout(bool partLayout)
{
    effectParamSetPartLayout(*this, partLayout);
}

EffectParamMaster::EffectParamMaster(QWidget* parent)
    : EffectParamSuperClass(parent)
{
    // The knobs on the light knob picture, as on the other panels: the values'
    // and names' inks are chosen for it, not for the page's dark ground.
    effectParamSetUp(*this, nullptr, kEffectParamMultiKnobs, nullptr, "00kMultiMasterEffectParam16", addOnTable());
    // The panel itself has no background picture, so the add-on page's surroundings get one here.
    effectAddOnBackground->setBackgroundPixmap(effectParamImage(":/img/editor/nbqe_bak_efc_detail_mul_qrt.png"));
}

std::span<const EffectParamAddOnRow> EffectParamMaster::addOnTable()
{
    // One row only: any type other than 2 is shown on the knobs.
    return kEffectParamMasterAddOns;
}
