#pragma once
// The name of a knob's, slider's or switch's parameter, and its value where no
// field of the panel shows it, drawn beside the control from the parameter's
// descriptor. The panel editor gives every such control one when its contents
// are built, so no panel draws names or values of its own.
#include "addons/effects/toolkit/ZControl.h"
#include "addons/effects/toolkit/ZDrawMixins.h"

#include <string>
#include <vector>

// Where a legend sits beside its control.
enum ZLegendPlace : SINT32 {
    kLegendAbove = 0,
    kLegendBelow = 1,
    kLegendLeft = 2,
    kLegendRight = 3,
};

class ZLegend : public ZControl, public ZDrawBack {
public:
    // The rectangle is the text's ink box widened by one pixel each side;
    // `baseline` is the baseline's distance from its top.
    // An empty name shows the value alone; a second baseline puts the value on
    // a line of its own below the name.
    ZLegend(ZGuiEditor* editor, const ZRect& rect, SINT32 tag, std::string name, bool showsValue,
            SINT32 alignment, SINT32 baseline, ZLegendPlace place, SINT32 valueBaseline = -1);
    ~ZLegend() override;

    // A name-only legend never changes, so only a value legend redraws.
    void setValue(float value) override;
    // Greyed with its control as well as by its tag.
    bool isEnabled() const override;
    // False while the control it names (through a name's legend) is hidden:
    // the legend then draws its background only.
    bool showsText() const;
    void drawEnabled(ZCanvas& canvas, UINT32 time) override;
    void drawDisabled(ZCanvas& canvas, UINT32 time) override;

    // Words a shown value is written in, one for each step of its parameter,
    // in place of the parameter's own texts: a caption in the instrument's
    // words where the panel's switch has words of its own.
    void setValueWords(std::vector<std::string> words);

    // The text drawn now: the name, then the value when the legend shows it.
    std::string text() const;
    // The value's text as drawn; empty when the legend shows no value.
    std::string valueText() const;
    const std::string& name() const { return m_name; }
    bool showsValue() const { return m_showsValue; }
    ZLegendPlace place() const { return m_place; }

    // True for the panes that get a legend: knobs, sliders and switches.
    static bool isLabelled(const ZPane& pane);
    // Adds a legend beside every labelled control of the editor whose tag is a
    // parameter of its storage, each in the first free place beside it: on
    // one line, else name and value apart, else on two lines. A value legend
    // placed apart is linked after the name's (ZControl::setLegend). A place
    // is free when the legend keeps kTextGap clear pixels from every other
    // text and kPaneGap from every other pane. Where none is, no legend is drawn over anything:
    // the parameters' names are returned (and logged), so that a test fails
    // where a font leaves a name no room.
    static std::vector<std::string> addLegends(ZGuiEditor& editor);
    // The clear pixels a legend keeps from another text.
    static constexpr SINT32 kTextGap = 1;
    // The clear pixels a legend keeps from another control, or its letters
    // run into the control's picture.
    static constexpr SINT32 kPaneGap = 2;
    // The legends of an editor, in the order of its controls.
    static std::vector<ZLegend*> legendsOf(const ZGuiEditor& editor);

    // Colours: light on the panels' dark backgrounds.
    static constexpr ZColour kTextColour{255, 255, 255};
    static constexpr ZColour kDisabledTextColour{170, 170, 170};

private:
    void drawText(ZCanvas& canvas, const ZColour& colour);

    std::string m_name;
    bool m_showsValue;
    SINT32 m_alignment;
    SINT32 m_baseline;
    ZLegendPlace m_place;
    SINT32 m_valueBaseline;
    std::vector<std::string> m_valueWords;
};
