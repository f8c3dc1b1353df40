#pragma once

// What the mixer's view families (part, voice, audio input) share beside their
// bases in MixerViews.h: the select buttons' images, a parameter's value text,
// the large views' common columns and the strips' selection highlights.
// User-interface thread.

#include "IUnknown.h"
#include "addons/maineditor/mixer/MixerViews.h"

#include <QString>

#include <functional>
#include <initializer_list>

class CExpress;
class CSimpleNotifier_tollan;
class IMemAPI;
class VornIMemAPI_tollan;

namespace mixer_views {

inline constexpr char kMixerViewsSelectImage[] = ":/img/mixer/nbqe_nsw_mixr_select_s.png";
inline constexpr char kMixerViewsWideSelectImage[] = ":/img/mixer/nbqe_nsw_mixr_select_l.png";

// The text of a parameter's current value, as the information panel and the
// labels show it; the core's answer says whether there is one.
HRESULT mixerViewsDisplayString(IMemAPI* memory, int part, CSimpleNotifier_tollan* notifier, QString& text);

// Shows a voice name in a strip's name field, narrowed (down to this stretch
// of the strip's font) so that the whole name fits the field.
inline constexpr int kMixerViewsNarrowestName = 60;
void mixerViewsShowName(CExpress* label, const QString& name);

// The common row of a large view's form: its columns have the same names in
// the three large forms; the full-width columns they do not share (the levels
// and the voice's own) follow them.
template <class Form>
MixerLargeCommonRow mixerViewsLargeCommonRow(Form& form, std::initializer_list<QWidget*> ownFullWidthOnly)
{
    MixerLargeCommonRow row{{form.buttonMasterEffectM, form.masterEffectTypeM},
                            {form.buttonInsertionEffect, form.buttonChorus, form.chorusType, form.buttonReverb,
                             form.reverbType, form.buttonMasterEffectL, form.masterEffectTypeL},
                            {form.chorusType, form.masterEffectTypeL, form.masterEffectTypeM}};
    row.fullWidthOnly.insert(row.fullWidthOnly.end(), ownFullWidthOnly);
    return row;
}

// What a strip or view shows of its voice's two categories: the label (from
// the short names by labelOf when the first has one, else the second's short
// name or "--") and the full names the information text gives.
struct MixerViewsCategory {
    QString label;
    QString name;
    QString subName;
};
MixerViewsCategory mixerViewsCategory(VornIMemAPI_tollan* core, CSimpleNotifier_tollan* first,
                                      CSimpleNotifier_tollan* second,
                                      const std::function<QString(const QString&, const QString&)>& labelOf);

// A library pop-up's mark: shown and drawn at once while its list is open,
// hidden otherwise; whether it shows.
void mixerViewsShowLibraryMark(CExpress* mark, bool on);
bool mixerViewsLibraryMarkShown(const CExpress* mark);

// The large views switch these columns between their layouts.
void mixerViewsApplyCommonColumns(const MixerLargeCommonRow& row, bool full);

// Bound by now: the lists read their parameter's range.
void mixerViewsFillEffectLists(const MixerLargeCommonRow& row, IMemAPI* memory, bool stretched);

} // namespace mixer_views
