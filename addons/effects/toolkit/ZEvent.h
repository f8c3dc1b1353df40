#pragma once
// One input moment as the panel sees it: mouse position, buttons, modifiers,
// time and cursor control, behind a platform back-end. The origin lets every
// pane read and set positions in its own coordinate space.
#include "addons/effects/toolkit/ZGeometry.h"

// Button bits.
inline constexpr SINT32 kButtonLeft = 1;
inline constexpr SINT32 kButtonMiddle = 2;
inline constexpr SINT32 kButtonRight = 4;
// Set by a pane's press entry when the press is a double click.
inline constexpr SINT32 kButtonDoubleClick = 8;

// Modifier bits.
inline constexpr SINT32 kModifierShift = 1;
inline constexpr SINT32 kModifierControl = 2;
inline constexpr SINT32 kModifierAlt = 4;
inline constexpr SINT32 kModifierMeta = 8;

// Key codes passed with key events; 0 for any other key.
enum ZKeyCode : SINT32 {
    kKeyNone = 0,
    kKeyBackspace = 1,
    kKeyClear = 2,
    kKeyDelete = 3,
    kKeyEnd = 4,
    kKeyEnter = 5,
    kKeyEscape = 6,
    kKeyHelp = 7,
    kKeyHome = 8,
    kKeyInsert = 9,
    kKeyPageDown = 10,
    kKeyPageUp = 11,
    kKeyReturn = 12,
    kKeySpace = 13,
    kKeyTab = 14,
    kKeyLeft = 15,
    kKeyUp = 16,
    kKeyRight = 17,
    kKeyDown = 18,
    kKeyDigit0 = 19, // digits 0..9 are 19..28
    kKeyDigit9 = 28,
    kKeyEquals = 29,
    kKeyPlus = 30,
    kKeyMinus = 31,
    kKeyMultiply = 32,
    kKeyDivide = 33,
    kKeyPeriod = 34,
    kKeyComma = 35,
    kKeyF1 = 36, // F1..F16 are 36..51
    kKeyF16 = 51,
};

// Double-click interval used when neither the event nor its back-end says otherwise.
inline constexpr SINT32 kDefaultDoubleClickTime = 200;

// A pointer shape. Shape 0 is the standard arrow; other values are the back-end's.
struct ZCursor {
    SINT32 shape = 0;
};

// Platform input state. Positions are in panel coordinates.
class ZEventImp {
public:
    virtual ~ZEventImp();
    virtual void getEventPosition(ZPoint& out) const = 0;
    virtual SINT32 getButtons() const = 0;
    virtual SINT32 getModifiers() const = 0;
    virtual UINT32 getElapsedTime() const = 0;
    virtual SINT32 getDoubleClickTime() const = 0;
    virtual void resetCursor() = 0;
    virtual void setCursor(const ZCursor& cursor) = 0;
    virtual void showCursor() = 0;
    virtual void hideCursor() = 0;
    virtual void setMousePosition(const ZPoint& point) = 0;
    virtual void getMousePosition(ZPoint& out) const = 0;
};

class ZEvent {
public:
    // The back-end is not owned and must outlive the event.
    explicit ZEvent(ZEventImp* imp);
    virtual ~ZEvent();

    ZEvent(const ZEvent&) = delete;
    ZEvent& operator=(const ZEvent&) = delete;

    virtual ZEventImp* getImp() const;
    virtual void setOrigin(const ZPoint& origin);
    virtual void getOrigin(ZPoint& out) const;
    virtual void pointToLocal(ZPoint& point) const;
    virtual void pointToGlobal(ZPoint& point) const;
    virtual void rectToLocal(ZRect& rect) const;
    virtual void rectToGlobal(ZRect& rect) const;
    virtual void getEventPosition(ZPoint& out) const;
    virtual SINT32 getButtons() const;
    virtual SINT32 getModifiers() const;
    virtual UINT32 getElapsedTime() const;
    // A non-zero override wins over the back-end's interval.
    virtual void setDoubleClickTime(SINT32 milliseconds);
    virtual SINT32 getDoubleClickTime() const;
    virtual void resetCursor();
    // Null resets to the standard cursor.
    virtual void setCursor(const ZCursor* cursor);
    virtual void showCursor();
    virtual void hideCursor();
    // The point is in the event's current (local) space.
    virtual void setMousePosition(const ZPoint& point);
    virtual void getMousePosition(ZPoint& out) const;

private:
    ZEventImp* m_imp;
    ZPoint m_origin;
    SINT32 m_doubleClickTime = 0;
};

// Saves an event's origin; restores it when the scope ends.
class ZEventStateSt {
public:
    explicit ZEventStateSt(ZEvent& event);
    ~ZEventStateSt();

    ZEventStateSt(const ZEventStateSt&) = delete;
    ZEventStateSt& operator=(const ZEventStateSt&) = delete;

private:
    ZEvent& m_event;
    ZPoint m_origin;
};
