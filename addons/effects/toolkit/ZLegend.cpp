/*
 * Finds room for parameter names and values beside the controls of a panel, and draws them.
 * addLegends first gathers the areas already taken, then measures the texts of each control,
 * searches for a free box and creates one or two legends there. Each new legend joins the taken
 * areas at once, so the order of the controls decides who gets a contested place. Once placed, a
 * legend keeps its box and baseline, while its value text is made afresh from the storage at each
 * draw. Links from control to name to value let a legend follow the state of what it labels.
 */
#include "addons/effects/toolkit/ZLegend.h"

#include "addons/effects/toolkit/ZCanvas.h"
#include "addons/effects/toolkit/ZDial.h"
#include "addons/effects/toolkit/ZGuiEditor.h"
#include "addons/effects/toolkit/ZParameterStorage.h"
#include "addons/effects/toolkit/ZPicture.h"
#include "addons/effects/toolkit/ZSlideSwitch.h"
#include "addons/effects/toolkit/ZSlider.h"
#include "addons/effects/toolkit/ZTextEdit.h"
#include "addons/effects/toolkit/ZToggleSwitch.h"
#include "addons/effects/toolkit/ZView.h"
#include "addons/effects/toolkit/ZVornCanvasImp.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Normalised values whose texts decide how wide a value legend must be.
constexpr SINT32 kWidthSamples = 16;

// Strips spaces only, not tabs or line ends, and turns a text of nothing but spaces into an empty
// string. For " dB " first is 1 and last is 2, so two characters are kept. The text must not be
// null.
std::string trimmed(const char* text) {
    std::string s(text);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// The value text with the parameter's unit after it where the text lacks it.
std::string formattedValue(const ZParameterStorageBase& storage, SINT32 tag, float normalised) {
    // The buffer starts zeroed and the call is told one character less than its size, so a writer
    // that keeps to that limit leaves a terminating zero.
    std::array<char, kValueTextSize> text{};
    storage.getParameterText(tag, storage.toPlain(tag, normalised), text.data(), kValueTextSize - 1);
    std::array<char, kValueTextSize> label{};
    storage.getLabel(tag, label.data(), kValueTextSize - 1);
    std::string value = trimmed(text.data());
    const std::string unit = trimmed(label.data());
    // The length test comes first because the subtraction would wrap for a text shorter than the
    // unit. "50" with the unit "%" becomes "50%", "50%" stays as it is, and "4" with ":1" becomes
    // "4 :1".
    if (!unit.empty() && (value.size() < unit.size() || value.compare(value.size() - unit.size(), unit.size(), unit) != 0))
        value += (unit.front() == ':' ? " " : "") + unit;
    return value;
}

std::string joined(const std::string& name, const std::string& value) {
    return name.empty() ? value : name + " " + value;
}

// The pane is null while the box is only a place held for a legend that does not exist yet.
struct PaneBox {
    ZPane* pane;
    ZRect box; // panel coordinates
};

// Shifts a rectangle from the coordinates of the pane's parent view to those of the panel. The
// make step in addLegends subtracts the same origin to go back.
ZRect toPanel(const ZPane& pane, ZRect rect) {
    ZPoint origin;
    pane.getGlobalOrigin(origin);
    rect.left += origin.x;
    rect.right += origin.x;
    rect.top += origin.y;
    rect.bottom += origin.y;
    return rect;
}

// Right and bottom edges are exclusive, so boxes that merely share an edge do not overlap: 0 to 10
// and 10 to 20 are apart.
bool overlaps(const ZRect& a, const ZRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Touching the outer edge still counts as inside.
bool inside(const ZRect& a, const ZRect& outer) {
    return a.left >= outer.left && a.top >= outer.top && a.right <= outer.right && a.bottom <= outer.bottom;
}

// Every visible pane that draws something, with its drawn area; backgrounds
// (pictures as large as their view) are no obstacle.
void collectObstacles(ZView& view, std::vector<PaneBox>& out) {
    ZRect viewRect;
    view.getRect(viewRect);
    for (SINT32 i = 0; i < view.getChildCount(); ++i) {
        ZPane* child = view.childAt(i);
        // A hidden view is skipped with everything in it, because this test comes before the
        // descent.
        if (!child || !child->isVisible()) continue;
        // A view is no obstacle itself; only the panes inside it are.
        if (auto* inner = dynamic_cast<ZView*>(child)) {
            collectObstacles(*inner, out);
            continue;
        }
        ZRect drawn;
        child->getDrawRect(drawn);
        // Without this exception a full background would cover every candidate box and no legend
        // would ever fit. A picture smaller than its view in either direction remains an obstacle.
        if (dynamic_cast<ZPicture*>(child) && drawn.width() >= viewRect.width() &&
            drawn.height() >= viewRect.height())
            continue;
        out.push_back({child, toPanel(*child, drawn)});
    }
}

// The picture a view starts with, whose bitmap is the panel behind its panes.
ZBitmapPicture* backgroundOf(ZView* view) {
    // Null when there is no view, when it is empty, or when its first child is some other kind of
    // pane; legends then get no back bitmap.
    if (!view || view->getChildCount() == 0) return nullptr;
    return dynamic_cast<ZBitmapPicture*>(view->childAt(0));
}

// The panes that draw text: legends (a null pane is a place held for one)
// and value fields.
bool isText(const ZPane* pane) {
    return !pane || dynamic_cast<const ZLegend*>(pane) || dynamic_cast<const ZTextEdit*>(pane);
}

// A slide switch is ruled out even when it passes as a slider, so it gets the same order of places
// as a knob.
bool isHorizontalSlider(const ZPane& pane) {
    const auto* slider = dynamic_cast<const ZSlider_tollan*>(&pane);
    return slider && !dynamic_cast<const ZSlideSwitch*>(&pane) && (slider->getOrientation() & kSliderHorizontal) != 0;
}

} // namespace

ZLegend::ZLegend(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, std::string name, bool showsValue,
                 SINT32 alignment, SINT32 baseline, ZLegendPlace place, SINT32 valueBaseline)
    : ZControl(editor, rect, tag), m_name(std::move(name)), m_showsValue(showsValue), m_alignment(alignment),
      m_baseline(baseline), m_place(place), m_valueBaseline(valueBaseline) {
    setActive(false);
}

ZLegend::~ZLegend() = default;

void ZLegend::setValue(float value) {
    if (m_showsValue) {
        ZControl::setValue(value);
    } else if (value != getValue()) {
        // Kept without a redraw: the text does not show it.
        const bool dirty = isDirty();
        ZControl::setValue(value);
        // Takes back only the mark this change may have set. A legend that was already waiting for
        // a redraw stays dirty.
        if (!dirty) setDirty(false);
    }
}

// A value legend placed apart labels the name's legend, whose own isEnabled asks the control in
// turn, so the control's state reaches both.
bool ZLegend::isEnabled() const {
    const ZControl* labelled = getLabelledControl();
    return ZControl::isEnabled() && (!labelled || labelled->isEnabled());
}

bool ZLegend::showsText() const {
    const ZControl* labelled = getLabelledControl();
    // Passes through the name's legend to the real control, because it is the control's visibility
    // that counts. A legend that labels nothing shows its text.
    if (const auto* name = dynamic_cast<const ZLegend*>(labelled)) return name->showsText();
    return !labelled || labelled->isVisible();
}

// The box is not measured again, so the new words have to fit the existing rectangle. An empty
// list brings back the parameter's own texts.
void ZLegend::setValueWords(std::vector<std::string> words) {
    m_valueWords = std::move(words);
    setDirty(true);
}

std::string ZLegend::valueText() const {
    ZParameterStorageBase* storage = getStorage();
    if (!m_showsValue || !storage || !hasValidTag()) return {};
    if (!m_valueWords.empty()) {
        // The plain value is rounded to a step counted from 0 and held within the list. With three
        // words, 1.6 gives the third, 7 also the third and -1 the first.
        const long step = std::lround(storage->toPlain(getTag(), getValue()));
        return m_valueWords[std::size_t(std::clamp<long>(step, 0, long(m_valueWords.size()) - 1))];
    }
    return formattedValue(*storage, getTag(), getValue());
}

std::string ZLegend::text() const {
    if (!m_showsValue) return m_name;
    return joined(m_name, valueText());
}

void ZLegend::drawEnabled(ZCanvas& canvas, UINT32) {
    drawText(canvas, kTextColour);
}

void ZLegend::drawDisabled(ZCanvas& canvas, UINT32) {
    drawText(canvas, kDisabledTextColour);
}

void ZLegend::drawText(ZCanvas& canvas, const ZColour& colour) {
    ZRect rect;
    getDrawRect(rect);
    // The background is painted even when no text follows, which wipes the text of a control that
    // has since been hidden.
    drawBack(canvas, 0, rect);
    if (!showsText()) return;
    const QFontMetrics metrics(zVornPanelFont());
    // Only the horizontal flags are kept. The vertical position comes from the line box, and any
    // alignment but top could move the text off its baseline.
    const SINT32 alignment = (m_alignment & (kAlignLeft | kAlignHCentre | kAlignRight)) | kAlignTop;
    // A line box whose baseline falls `baseline` below the ink box's top.
    auto line = [&](const std::string& text, SINT32 baseline) {
        // With a top of 100, a baseline of 9 and an ascent of 11, the box starts at 98 and the
        // text rests at 109, nine below the top. It may start above the legend's rectangle because
        // the ink is often lower than the full ascent. The pixel taken off each side undoes the
        // widening of the rectangle.
        const ZRect box{rect.left + 1, rect.top + baseline - metrics.ascent(), rect.right - 1,
                        rect.top + baseline + metrics.descent()};
        canvas.drawText(text.c_str(), box, alignment);
    };
    canvas.setColour(colour);
    if (m_valueBaseline >= 0) {
        line(m_name, m_baseline);
        line(valueText(), m_valueBaseline);
    } else {
        line(text(), m_baseline);
    }
}

bool ZLegend::isLabelled(const ZPane& pane) {
    if (dynamic_cast<const ZLegend*>(&pane) || dynamic_cast<const ZTextEdit*>(&pane)) return false;
    return dynamic_cast<const ZDial_tollan*>(&pane) || dynamic_cast<const ZSlider_tollan*>(&pane) ||
           dynamic_cast<const ZToggleSwitch*>(&pane);
}

// The pointers still belong to the editor and hold only as long as it keeps those legends.
std::vector<ZLegend*> ZLegend::legendsOf(const ZGuiEditor& editor) {
    std::vector<ZLegend*> legends;
    const auto& controls = editor.parameterControls();
    for (SINT32 i = 0; i < controls.count(); ++i)
        if (auto* legend = dynamic_cast<ZLegend*>(controls.atChecked(i))) legends.push_back(legend);
    return legends;
}

// Call it once for each set of contents: it does not check whether a control already has a legend,
// and a second run would add more.
std::vector<std::string> ZLegend::addLegends(ZGuiEditor& editor) {
    // An empty result can also mean that nothing was tried, for want of a storage, a main view or
    // a running application.
    std::vector<std::string> unplaced;
    ZParameterStorageBase* storage = editor.getStorage();
    ZView* main = editor.getMainView();
    // Text is measured with the fonts of a running application.
    if (!storage || !main || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return unplaced;
    std::vector<PaneBox> obstacles;
    collectObstacles(*main, obstacles);
    SINT32 width = 0;
    SINT32 height = 0;
    editor.getSize(width, height);
    const ZRect panel{0, 0, width, height};
    const QFontMetrics metrics(zVornPanelFont());

    // The controls first, then the legends: adding panes changes the list.
    std::vector<ZControl*> labelled;
    const auto& controls = editor.parameterControls();
    for (SINT32 i = 0; i < controls.count(); ++i) {
        ZControl* control = controls.atChecked(i);
        // The tag is used to ask the storage for names and texts, and the parent view receives the
        // legend, so a control lacking either is left out.
        if (control && isLabelled(*control) && control->getTag() >= 0 &&
            control->getTag() < storage->parameterCount() && control->getParentView())
            labelled.push_back(control);
    }
    // A visible field of the same parameter shows the value already.
    auto hasField = [&](SINT32 tag) {
        for (SINT32 i = 0; i < controls.count(); ++i) {
            // A hidden field does not count, so the legend then shows the value itself.
            const ZControl* other = controls.atChecked(i);
            if (dynamic_cast<const ZTextEdit*>(other) && other->getTag() == tag && other->isVisible()) return true;
        }
        return false;
    };
    // Names alone have the fewest places that fit: they choose first.
    std::stable_partition(labelled.begin(), labelled.end(),
                          [&](const ZControl* control) { return hasField(control->getTag()); });
    for (ZControl* control : labelled) {
        const SINT32 tag = control->getTag();
        const bool field = hasField(tag);
        std::array<char, kValueTextSize> nameText{};
        storage->getName(tag, nameText.data(), kValueTextSize - 1);
        const std::string name = trimmed(nameText.data());
        // Stays empty when a field shows the value. Otherwise it holds the texts at 0, 1/16 and so
        // on up to 1, and the box is made as wide as the widest of these 17.
        std::vector<std::string> values;
        if (!field)
            for (SINT32 k = 0; k <= kWidthSamples; ++k)
                values.push_back(formattedValue(*storage, tag, float(k) / float(kWidthSamples)));
        // The ink box of the texts a piece may show, relative to its baseline.
        struct Piece {
            QRect ink;
            SINT32 width = 0;
        };
        auto measure = [&](const std::vector<std::string>& texts) {
            Piece piece;
            for (const std::string& text : texts) {
                const QString q = QString::fromStdString(text);
                // The union starts from a null rectangle, which Qt ignores, so the result spans
                // just the inks of the texts. Ink above the baseline has a negative top.
                piece.ink = piece.ink.united(metrics.tightBoundingRect(q));
                piece.width = std::max<SINT32>(piece.width, metrics.horizontalAdvance(q));
            }
            return piece;
        };
        std::vector<std::string> lines;
        for (const std::string& value : values) lines.push_back(joined(name, value));
        const Piece nameOnly = measure({name});
        const Piece valueOnly = measure(values);
        const Piece oneLine = field ? nameOnly : measure(lines);
        // Nothing visible to write, such as a blank name beside a field. The control is passed
        // over and not reported as unplaced.
        if (oneLine.ink.isEmpty()) continue;

        ZRect own;
        control->getRect(own);
        own = toPanel(*control, own);
        const SINT32 cx = (own.left + own.right) / 2;
        const SINT32 cy = (own.top + own.bottom) / 2;
        const bool slider = isHorizontalSlider(*control);
        // The order matters because the first free place wins: a horizontal slider tries its sides
        // first, other controls try above and below.
        const std::vector<ZLegendPlace> order = slider ? std::vector{kLegendLeft, kLegendRight, kLegendAbove, kLegendBelow}
                                                       : std::vector{kLegendAbove, kLegendBelow, kLegendLeft, kLegendRight};
        auto isFree = [&](const ZRect& box) {
            if (!inside(box, panel)) return false;
            for (const PaneBox& o : obstacles) {
                // Its own control may draw more than its rectangle: that part
                // is redrawn before the legend (see ZControl::setDirty).
                ZRect area = o.pane == control ? own : o.box;
                // Two texts keep a clear pixel between them, or they read as
                // one; a text keeps clear of another control's picture.
                const SINT32 gap = isText(o.pane) ? kTextGap : o.pane == control ? 0 : kPaneGap;
                // Growing the obstacle by the gap demands that many clear pixels. With a right
                // edge at 50 and a gap of 2, a box starting at 52 is free and one at 51 is
                // refused.
                area.left -= gap;
                area.top -= gap;
                area.right += gap;
                area.bottom += gap;
                if (overlaps(box, area)) return false;
            }
            return true;
        };
        struct Spot {
            ZLegendPlace place;
            ZRect box;
            SINT32 alignment;
        };
        // The first free box of the size beside the control: centred on it,
        // else (above and below) flush with either of its edges.
        // Near places first, then a little further out.
        const std::vector<std::vector<SINT32>> passes = {{2, 0}, {4, 6, 8, 10}};
        auto findSpot = [&](SINT32 w, SINT32 h, const std::vector<ZLegendPlace>& places) -> std::optional<Spot> {
            // All places are tried at distances 2 and 0 before any is tried further out, so a near
            // place lower in the order beats a distant favourite.
            for (const std::vector<SINT32>& gaps : passes)
            for (ZLegendPlace place : places) {
                for (SINT32 gap : gaps) {
                    std::vector<Spot> spots;
                    switch (place) {
                    case kLegendAbove:
                    case kLegendBelow: {
                        // For a control top of 40, a gap of 2 and a height of 12, the box runs
                        // from 26 to 38 and leaves two clear rows.
                        const SINT32 top = place == kLegendAbove ? own.top - gap - h : own.bottom + gap;
                        // Adding the full width to the left edge keeps odd widths exact: a centre
                        // of 50 and a width of 15 give 43 to 58.
                        spots.push_back({place, ZRect{cx - w / 2, top, cx - w / 2 + w, top + h}, kAlignHCentre});
                        spots.push_back({place, ZRect{own.right - w, top, own.right, top + h}, kAlignRight});
                        spots.push_back({place, ZRect{own.left, top, own.left + w, top + h}, kAlignLeft});
                        break;
                    }
                    case kLegendLeft:
                        // The text is aligned towards the control, so a short value stays next to
                        // it in a box sized for the longest one.
                        spots.push_back({place, ZRect{own.left - gap - w, cy - h / 2, own.left - gap, cy - h / 2 + h},
                                         kAlignRight});
                        break;
                    case kLegendRight:
                        spots.push_back({place, ZRect{own.right + gap, cy - h / 2, own.right + gap + w, cy - h / 2 + h},
                                         kAlignLeft});
                        break;
                    }
                    for (const Spot& spot : spots)
                        if (isFree(spot.box)) return spot;
                }
            }
            return std::nullopt;
        };
        // QRect's bottom is the last row inside, hence the added one: a top of -9 and a bottom of
        // 2 make 12 rows.
        auto heightOf = [](const Piece& piece) { return SINT32(piece.ink.bottom() + 1 - piece.ink.top()); };
        ZView* view = control->getParentView();
        ZPoint origin;
        control->getGlobalOrigin(origin);
        ZBitmapPicture* back = backgroundOf(view);
        // Builds the legend at the spot and reserves its box, but does not add it to the editor.
        // The code at the end of the loop must do that, since the editor becomes its owner there.
        auto make = [&](const Spot& spot, const std::string& text, bool showsValue, SINT32 baseline,
                        SINT32 valueBaseline) {
            const ZRect& box = spot.box;
            const ZRect local{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
            auto* legend = new ZLegend(&editor, local, tag, text, showsValue, spot.alignment, baseline, spot.place,
                                       valueBaseline);
            // Gives the legend the piece of the background that lies behind it. With a source x of
            // 0, a background at 20 and a legend at 120, the piece starts at 100 in the bitmap.
            if (back) {
                ZBackRecord record;
                back->getBackRecord(record);
                ZRect backRect;
                back->getRect(backRect);
                if (record.kind == 1)
                    legend->setBackBitmap(record.bitmap, ZPoint{record.source.x + local.left - backRect.left,
                                                                record.source.y + local.top - backRect.top});
            }
            obstacles.push_back({legend, box});
            return legend;
        };
        constexpr SINT32 kLineGap = 3;
        ZLegend* legend = nullptr;
        ZLegend* valueLegend = nullptr;
        // One line.
        if (auto spot = findSpot(oneLine.width + 2, heightOf(oneLine), order)) {
            // The ink top is negative, so its negation is the distance from the box top down to
            // the baseline. The final -1 means there is no second line.
            legend = make(*spot, name, !field, -oneLine.ink.top(), -1);
        }
        // Places both parts or neither. The held box is removed whatever the outcome, and legends
        // are made only once both spots are known, so a failure leaves the obstacles as they were.
        auto apart = [&]() -> bool {
            auto nameSpot = findSpot(nameOnly.width + 2, heightOf(nameOnly), order);
            if (!nameSpot) return false;
            // Held while the value looks for its own place.
            obstacles.push_back({nullptr, nameSpot->box});
            std::vector<ZLegendPlace> rest;
            // The value has to take a different side from the name, and it looks to the right
            // first.
            for (ZLegendPlace place : {kLegendRight, kLegendBelow, kLegendAbove, kLegendLeft})
                if (place != nameSpot->place) rest.push_back(place);
            auto valueSpot = findSpot(valueOnly.width + 2, heightOf(valueOnly), rest);
            obstacles.pop_back();
            if (!valueSpot) return false;
            legend = make(*nameSpot, name, false, -nameOnly.ink.top(), -1);
            valueLegend = make(*valueSpot, std::string(), true, -valueOnly.ink.top(), -1);
            return true;
        };
        auto twoLines = [&]() -> bool {
            const SINT32 w = std::max(nameOnly.width, valueOnly.width) + 2;
            const SINT32 nameHeight = heightOf(nameOnly);
            auto spot = findSpot(w, nameHeight + kLineGap + heightOf(valueOnly), order);
            if (!spot) return false;
            // The second baseline counts from the top of the whole box. With a name height of 12,
            // a gap of 3 and a value ink top of -9, it lies at 24.
            legend = make(*spot, name, true, -nameOnly.ink.top(), nameHeight + kLineGap - valueOnly.ink.top());
            return true;
        };
        // With a field the name alone has already been tried, so splitting would gain nothing.
        if (!legend && !field) {
            if (slider) {
                if (!apart()) twoLines();
            } else if (!twoLines()) {
                apart();
            }
        }
        if (!legend) {
            // No free place: nothing is drawn over another pane.
            qWarning("effect panel: no free place beside its control for the name of \"%s\"", name.c_str());
            unplaced.push_back(name);
            continue;
        }
        // A hidden control still gets its legend, placed and linked like the others but hidden
        // with it.
        if (!control->isVisible()) legend->hide();
        control->setLegend(legend);
        editor.addParameterControlToView(view, legend);
        if (valueLegend) {
            if (!control->isVisible()) valueLegend->hide();
            // Links the value behind the name, giving the chain that isEnabled and showsText
            // follow back to the control.
            legend->setLegend(valueLegend);
            editor.addParameterControlToView(view, valueLegend);
        }
    }
    return unplaced;
}
