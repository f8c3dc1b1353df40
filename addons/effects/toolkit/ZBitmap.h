#pragma once
// A panel image (a skin part, an animation strip, a bitmap font) behind a
// platform back-end. The panel editor caches bitmaps by id and owns them.
#include "addons/effects/toolkit/ZGeometry.h"

#include <memory>

class ZBitmapImp {
public:
    virtual ~ZBitmapImp();
    virtual SINT32 getId() const = 0;
    virtual SINT32 getWidth() const = 0;
    virtual SINT32 getHeight() const = 0;
};

class ZBitmap {
public:
    // Takes the back-end, which may be null (no image for the id): such a
    // bitmap keeps the id it was made for, measures 0 x 0 and draws nothing.
    explicit ZBitmap(std::unique_ptr<ZBitmapImp> imp, SINT32 id = -1);
    virtual ~ZBitmap();

    ZBitmap(const ZBitmap&) = delete;
    ZBitmap& operator=(const ZBitmap&) = delete;

    virtual ZBitmapImp* getImp() const;
    // Also switches keyed drawing on.
    virtual void setKeyColour(const ZColour& colour);
    virtual void getKeyColour(ZColour& out) const;
    virtual void setKeyColourUsed(bool used);
    virtual bool isKeyColourUsed() const;
    virtual SINT32 getId() const;
    virtual SINT32 getWidth() const;
    virtual SINT32 getHeight() const;

private:
    std::unique_ptr<ZBitmapImp> m_imp;
    ZColour m_keyColour = kDefaultKeyColour;
    bool m_keyColourUsed = false;
    SINT32 m_id;
};
