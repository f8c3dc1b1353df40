#pragma once
// The panel's view of its host: parameter changes and model properties go out
// through it, and the panel's bitmaps, matrix menus and text edits get their
// platform back-ends from it.
#include "include/tollan_types.h"

class ZBitmapImp;
class ZMatrixMenuImp;
class ZTextEditImp;

class ZEditorWrapper {
public:
    virtual ~ZEditorWrapper() = default;

    // A request from the panel to the model.
    virtual bool effectRequest(SINT32 code, void* data) = 0;
    // Reads a model property (the ids of ZEffect::getProperty) into `out`.
    virtual bool getEffectProperty(SINT32 id, void* out) = 0;
    // The panel set parameter `index` to a normalised value.
    virtual void changeParameter(SINT32 index, float value) = 0;
    // The panel's size was set.
    virtual void sizeChanged(SINT32 width, SINT32 height) = 0;
    // A request that panes and the panel pass on unchanged; typed rather than
    // variadic so that a pass-through cannot misread its arguments.
    virtual void hostRequest(SINT32 code, void* data) = 0;
    // Platform back-ends; the caller owns what it gets (null when none can be made).
    virtual ZBitmapImp* createBitmapImp(SINT32 id) = 0;
    virtual ZMatrixMenuImp* createMatrixMenuImp() = 0;
    virtual ZTextEditImp* createTextEditImp() = 0;
};
