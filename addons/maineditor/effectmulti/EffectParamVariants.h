#pragma once
// The five detail panels: each fixes the block it edits, its pictures and the
// effect-editor add-ons that model its effect types. User-interface thread only.
#include "addons/maineditor/effectmulti/EffectParamSuperClass.h"

#include "include/Z_GUID.h"

#include <span>

// One row of a panel's add-on table: the effect type, the add-on's class id
// and the command that makes its page for this kind of block.
struct EffectParamAddOnRow {
    int type;
    Z_GUID classId;
    int command;
};

class EffectParamPartInsertion : public EffectParamSuperClass {
public:
    explicit EffectParamPartInsertion(QWidget* parent);
    // Binds the panel to a part and its insertion block (0 = A, 1 = B).
    void setPartBlock(int part, int block);
    void assignAddOnServer() override;
    static std::span<const EffectParamAddOnRow> addOnTable();

    int part = -1;
    int block = -1;
};

class EffectParamADInsertion : public EffectParamSuperClass {
public:
    explicit EffectParamADInsertion(QWidget* parent);
    void setBlock(int block);
    void assignAddOnServer() override;
    static std::span<const EffectParamAddOnRow> addOnTable();

    int block = -1;
};

class EffectParamChorus : public EffectParamSuperClass {
public:
    explicit EffectParamChorus(QWidget* parent);
    // The part pictures (true) or the multi pictures (false).
    void setPartLayout(bool partLayout);
    static std::span<const EffectParamAddOnRow> addOnTable();
};

class EffectParamReverb : public EffectParamSuperClass {
public:
    explicit EffectParamReverb(QWidget* parent);
    void setPartLayout(bool partLayout);
    static std::span<const EffectParamAddOnRow> addOnTable();
};

class EffectParamMaster : public EffectParamSuperClass {
public:
    explicit EffectParamMaster(QWidget* parent);
    static std::span<const EffectParamAddOnRow> addOnTable();
};
