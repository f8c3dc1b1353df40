/*
 * Lets toolkit code run without a window and gives a test two views of the outcome: text lines to
 * compare in order, or pixels to sample. A drawing call ends in one of the canvas fakes, which
 * recognises a source canvas by dynamic_cast, so a copy needs source and target of the same kind.
 * A recording canvas and the layers made from it append to one log, which the test owns and must
 * keep alive. The image canvas instead keeps its own clip, colour and stack of saved states. The
 * event fake is driven through public fields, which its getters read at the moment of the call.
 */
#pragma once
// Stand-ins for the toolkit's platform back-ends: a canvas back-end that records
// every call in surface coordinates, one that paints into a QImage, an event
// back-end with settable state, and a bitmap back-end of a given size.
#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZEvent.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

namespace toolkit_test {

// The four numbers are edges, not a corner and a size: a 5 by 5 rectangle at (10,20) prints as
// "(10,20,15,25)". Tests compare this text exactly, so a change of format breaks their expected
// logs.
inline std::string text(const ZRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

inline std::string text(const ZPoint& p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

class FakeBitmapImp : public ZBitmapImp {
public:
    FakeBitmapImp(SINT32 id, SINT32 width, SINT32 height, QColor colour = Qt::blue)
        : m_id(id), m_image(width, height, QImage::Format_ARGB32) {
        // A QImage built from a size starts with uninitialised pixels; the fill makes later pixel
        // checks repeatable.
        m_image.fill(colour);
    }
    SINT32 getId() const override { return m_id; }
    SINT32 getWidth() const override { return m_image.width(); }
    SINT32 getHeight() const override { return m_image.height(); }
    // Gives write access, so a test can paint detail over the solid fill;
    // ImageCanvasImp::drawBitmap reads its source pixels from here.
    QImage& image() { return m_image; }

private:
    SINT32 m_id;
    QImage m_image;
};

// Records calls as text, in surface coordinates, into a log shared with the
// off-screen back-ends it makes (named "off1", "off2", ...).
class RecordingCanvasImp : public ZCanvasImp {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive this object and the layers
    // it creates.
    RecordingCanvasImp(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name)) {}

    std::unique_ptr<ZCanvasImp> createOffscreen(const ZRect& size) override {
        // The counter belongs to this object: its first layer is "off1" and its second "off2", but
        // a layer that makes a layer of its own starts again at "off1".
        const std::string made = "off" + std::to_string(++m_made);
        // Logged under the creator's name; the size survives only in this entry, as the new
        // back-end has no surface.
        put("createOffscreen " + text(size) + " -> " + made);
        return std::make_unique<RecordingCanvasImp>(m_log, made);
    }
    void saveState() override { put("saveState"); }
    void restoreState() override { put("restoreState"); }
    void setClipRect(const ZRect& r) override { put("clip " + text(r)); }
    void clearClip() override { put("clearClip"); }
    void setColour(const ZColour& c) override {
        put("colour " + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue));
    }
    void setLineWidth(SINT32 w) override { put("lineWidth " + std::to_string(w)); }
    void setLineStyle(SINT32 s) override { put("lineStyle " + std::to_string(s)); }
    void moveTo(const ZPoint& p) override { put("moveTo " + text(p)); }
    void lineTo(const ZPoint& p) override { put("lineTo " + text(p)); }
    void frameRect(const ZRect& r) override { put("frameRect " + text(r)); }
    void fillRect(const ZRect& r) override { put("fillRect " + text(r)); }
    void drawPolyline(const ZPoint* points, SINT32 count) override { put("polyline" + list(points, count)); }
    void fillPolygon(const ZPoint* points, SINT32 count) override { put("polygon" + list(points, count)); }
    void setFont(SINT32 a, SINT32 b) override { put("font " + std::to_string(a) + "," + std::to_string(b)); }
    // The two queries add different amounts, so a test can tell which one was reached: code 10
    // gives 11 here and 12 from the other. Neither writes to the log.
    SINT32 backendQuery1(SINT32 code, void*) override { return code + 1; }
    SINT32 backendQuery2(SINT32 code, void*) override { return code + 2; }
    // The text must not be null, since a std::string is built from it. The alignment flags are
    // logged as one combined number.
    void drawText(const char* t, const ZRect& r, SINT32 a) override {
        put("text '" + std::string(t) + "' " + text(r) + " " + std::to_string(a));
    }
    void copyCanvas(ZCanvasImp* s, const ZRect& r, const ZPoint& p) override {
        put("copy " + nameOf(s) + " " + text(r) + " " + text(p));
    }
    void copyCanvasKeyed(ZCanvasImp* s, const ZRect& r, const ZPoint& p, const ZColour& k) override {
        put("copyKeyed " + nameOf(s) + " " + text(r) + " " + text(p) + " " + std::to_string(k.red) + "," +
            std::to_string(k.green) + "," + std::to_string(k.blue));
    }
    void copyCanvasBlended(ZCanvasImp* s, const ZRect& r, const ZPoint& p, UINT8 a) override {
        // std::to_string has no overload for a byte, so the value is promoted to int and 128 is
        // logged as "128", not as a character.
        put("copyBlended " + nameOf(s) + " " + text(r) + " " + text(p) + " " + std::to_string(a));
    }
    void drawBitmap(ZBitmapImp* b, const ZRect& r, const ZPoint& p) override {
        put("bitmap " + std::to_string(b->getId()) + " " + text(r) + " " + text(p));
    }
    // The key colour is left out of the entry, so a log comparison shows that the keyed path was
    // taken but not with which key.
    void drawBitmapKeyed(ZBitmapImp* b, const ZRect& r, const ZPoint& p, const ZColour&) override {
        put("bitmapKeyed " + std::to_string(b->getId()) + " " + text(r) + " " + text(p));
    }
    void drawBitmapBlended(ZBitmapImp* b, const ZRect& r, const ZPoint& p, UINT8 a) override {
        put("bitmapBlended " + std::to_string(b->getId()) + " " + text(r) + " " + text(p) + " " +
            std::to_string(a));
    }

    const std::string& name() const { return m_name; }

private:
    // A null pointer or another kind of back-end fails the cast and is logged as "?" instead of
    // crashing the test.
    static std::string nameOf(ZCanvasImp* imp) {
        auto* recording = dynamic_cast<RecordingCanvasImp*>(imp);
        return recording != nullptr ? recording->m_name : std::string("?");
    }
    // Each point brings its own leading space, so callers add no separator; a count of zero or
    // less gives an empty string.
    static std::string list(const ZPoint* points, SINT32 count) {
        std::string out;
        for (SINT32 i = 0; i < count; ++i) {
            out += " " + text(points[i]);
        }
        return out;
    }
    void put(const std::string& entry) { m_log.push_back(m_name + ": " + entry); }

    std::vector<std::string>& m_log;
    std::string m_name;
    SINT32 m_made = 0;
};

// Paints into a QImage: enough of a surface to check which pixels a drawing
// pass reaches (fills, copies between surfaces, bitmaps, clipping).
class ImageCanvasImp : public ZCanvasImp {
public:
    ImageCanvasImp(SINT32 width, SINT32 height) : m_image(width, height, QImage::Format_ARGB32) {
        // Starts fully transparent, so a pixel that no call reached can be told from one painted
        // in an opaque colour, black included.
        m_image.fill(Qt::transparent);
    }

    // Only the size counts: the new surface has its corner at (0,0), whatever the left and top of
    // the rectangle.
    std::unique_ptr<ZCanvasImp> createOffscreen(const ZRect& size) override {
        return std::make_unique<ImageCanvasImp>(size.width(), size.height());
    }
    // Saving also resets: the code that follows starts unclipped and in black, not with the
    // caller's settings. The old m_clip value may stay, because it is ignored while m_clipOn is
    // false.
    void saveState() override {
        m_states.push_back(State{m_clipOn, m_clip, m_colour});
        m_clipOn = false;
        m_colour = QColor(0, 0, 0);
    }
    void restoreState() override {
        // A restore without a matching save changes nothing; back() on an empty vector would be
        // undefined.
        if (m_states.empty()) {
            return;
        }
        m_clipOn = m_states.back().clipOn;
        m_clip = m_states.back().clip;
        m_colour = m_states.back().colour;
        m_states.pop_back();
    }
    // Replaces the previous clip rather than intersecting with it.
    void setClipRect(const ZRect& r) override {
        m_clipOn = true;
        m_clip = QRect(r.left, r.top, r.width(), r.height());
    }
    void clearClip() override { m_clipOn = false; }
    void setColour(const ZColour& c) override { m_colour = QColor(c.red, c.green, c.blue); }
    // The empty overrides in this class leave the image untouched, so pixel checks say nothing
    // about lines, frames, polygons or text; use the recording back-end for those.
    void setLineWidth(SINT32) override {}
    void setLineStyle(SINT32) override {}
    void moveTo(const ZPoint&) override {}
    void lineTo(const ZPoint&) override {}
    void frameRect(const ZRect&) override {}
    void fillRect(const ZRect& r) override {
        // Each call makes its own painter, which ends when the call returns and leaves the image
        // free to be read or painted again. A new painter has no clip, so the stored one is
        // applied every time.
        QPainter painter(&m_image);
        clip(painter);
        painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), m_colour);
    }
    void drawPolyline(const ZPoint*, SINT32) override {}
    void fillPolygon(const ZPoint*, SINT32) override {}
    void setFont(SINT32, SINT32) override {}
    SINT32 backendQuery1(SINT32, void*) override { return 0; }
    SINT32 backendQuery2(SINT32, void*) override { return 0; }
    void drawText(const char*, const ZRect&, SINT32) override {}
    // r is the target area and p the corner of an equally large source area, so nothing is scaled.
    // A null or foreign source paints nothing. QPainter's default mode blends, so transparent
    // source pixels leave the target as it was.
    void copyCanvas(ZCanvasImp* s, const ZRect& r, const ZPoint& p) override {
        auto* source = dynamic_cast<ImageCanvasImp*>(s);
        if (source == nullptr) {
            return;
        }
        QPainter painter(&m_image);
        clip(painter);
        painter.drawImage(QRect(r.left, r.top, r.width(), r.height()), source->m_image,
                          QRect(p.x, p.y, r.width(), r.height()));
    }
    // The key is ignored and pixels of that colour are painted too: this shows where a keyed copy
    // lands, not what it masks.
    void copyCanvasKeyed(ZCanvasImp* s, const ZRect& r, const ZPoint& p, const ZColour&) override {
        copyCanvas(s, r, p);
    }
    // Copies as if at full strength; the blend amount has no effect on the pixels.
    void copyCanvasBlended(ZCanvasImp* s, const ZRect& r, const ZPoint& p, UINT8) override {
        copyCanvas(s, r, p);
    }
    void drawBitmap(ZBitmapImp* b, const ZRect& r, const ZPoint& p) override {
        // Only FakeBitmapImp exposes an image to read from, so another bitmap back-end, or null,
        // draws nothing.
        auto* bitmap = dynamic_cast<FakeBitmapImp*>(b);
        if (bitmap == nullptr) {
            return;
        }
        QPainter painter(&m_image);
        clip(painter);
        painter.drawImage(QRect(r.left, r.top, r.width(), r.height()), bitmap->image(),
                          QRect(p.x, p.y, r.width(), r.height()));
    }
    void drawBitmapKeyed(ZBitmapImp* b, const ZRect& r, const ZPoint& p, const ZColour&) override {
        drawBitmap(b, r, p);
    }
    void drawBitmapBlended(ZBitmapImp* b, const ZRect& r, const ZPoint& p, UINT8) override {
        drawBitmap(b, r, p);
    }

    QImage& image() { return m_image; }
    // The position must lie inside the image; QImage gives no defined result outside it. The value
    // includes alpha.
    QRgb pixel(SINT32 x, SINT32 y) const { return m_image.pixel(x, y); }

private:
    struct State {
        bool clipOn;
        QRect clip;
        QColor colour;
    };
    void clip(QPainter& painter) const {
        if (m_clipOn) {
            painter.setClipRect(m_clip);
        }
    }

    QImage m_image;
    bool m_clipOn = false;
    QRect m_clip;
    QColor m_colour{0, 0, 0};
    std::vector<State> m_states;
};

// Input state that a test sets field by field; records cursor control.
class FakeEventImp : public ZEventImp {
public:
    // Reads the field when called, so a test may change position, buttons or time between two
    // calls on the same object.
    void getEventPosition(ZPoint& out) const override { out = position; }
    SINT32 getButtons() const override { return buttons; }
    SINT32 getModifiers() const override { return modifiers; }
    UINT32 getElapsedTime() const override { return time; }
    SINT32 getDoubleClickTime() const override { return doubleClickTime; }
    void resetCursor() override { cursorLog.push_back("reset"); }
    void setCursor(const ZCursor& cursor) override {
        cursorLog.push_back("set " + std::to_string(cursor.shape));
    }
    void showCursor() override { cursorLog.push_back("show"); }
    void hideCursor() override { cursorLog.push_back("hide"); }
    // Moves only the mouse field; the event position stays what the test set, so the two can
    // differ.
    void setMousePosition(const ZPoint& point) override { mouse = point; }
    void getMousePosition(ZPoint& out) const override { out = mouse; }

    ZPoint position;
    SINT32 buttons = 0;
    SINT32 modifiers = 0;
    UINT32 time = 0;
    SINT32 doubleClickTime = kDefaultDoubleClickTime;
    ZPoint mouse;
    // One entry per cursor call, in call order, so tests can check the sequence as well as the
    // final state.
    std::vector<std::string> cursorLog;
};

} // namespace toolkit_test
