/*
 * The shared half of the mixer: helpers for names, categories and effect columns, then the bases
 * of the strips and of the views. A view is built by setting its common row first, then adding row
 * buttons and the Tab layout; setMemAPI later binds it and fills its lists and common name.
 * Selection and layout are kept as flags separate from what is drawn, so a change of either shows
 * the full-width or the side image that fits both. The compare modes lay one shared cover over the
 * view and have the window block its input. Tab walks a list of stops rebuilt at each key press.
 */
#include "addons/maineditor/mixer/MixerViews.h"

#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "addons/maineditor/mixer/MixerViewHelpers.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/NotifierRelease.h"
#include "framework/memapi/SimpleNotifier.h"
#include "widgets/ButtonRow.h"
#include "widgets/Express.h"
#include "widgets/VPopup.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <QLabel>

#include <algorithm>

using namespace mixer_views;

// ---- what the view families share ------------------------------------------------------

namespace mixer_views {

// Both pointers must be valid, as neither is tested. The text is emptied first, so an earlier
// value cannot pass for the answer of a failed lookup; callers compare the result with S_OK.
HRESULT mixerViewsDisplayString(IMemAPI* memory, int part, CSimpleNotifier_tollan* notifier, QString& text)
{
    text.clear();
    return memory->MAPI_getDisplayStringForValue(short(part), 0, &text, nullptr, notifier->getValue(), 0,
                                                 notifier->block, notifier->parameter);
}

// The width of a name in a strip font. Both views' strips show the same few
// names, and each measure resolves its font afresh; the font's key holds its
// stretch. Main thread.
static int nameWidth(const QFont& font, const QString& name)
{
    static auto* const widths = new QHash<QString, int>;
    // The line break keeps the font's key and the name apart, so two different pairs cannot run
    // together into one key.
    const QString key = font.key() + QChar(u'\n') + name;
    const auto known = widths->constFind(key);
    if (known != widths->cend())
        return *known;
    // Names come and go with the voices: the table stays small.
    if (widths->size() >= 256)
        widths->clear();
    const int width = QFontMetrics(font).horizontalAdvance(name);
    widths->insert(key, width);
    return width;
}

void mixerViewsShowName(CExpress* label, const QString& name)
{
    // A name wider than its field is drawn narrower rather than cut: the
    // strip's font, condensed only as far as the name needs.
    const QWidget* strip = label->parentWidget();
    // The base is the parent's font because the label's own font is replaced below by the narrowed
    // one. Only a label without a parent starts from its own.
    const QFont base = strip ? strip->font() : label->font();
    const int room = label->geometry().width();

    // A strip is told its name again by every voice, bank and category report,
    // five times while a window binds: a label that shows the fit of the same
    // name, font and room keeps it, unmeasured and not drawn again. Main thread.
    struct Fit {
        QFont base;
        int room = 0;
        QString name;
        QFont font;
    };
    // Never destroyed: a label may outlive the statics at exit.
    static auto* const fits = new QHash<const CExpress*, Fit>;
    // The stored entry alone is not enough: the label's present text and font are compared too, so
    // a label changed elsewhere is fitted again.
    const auto known = fits->constFind(label);
    if (known != fits->cend() && known->room == room && known->name == name && known->base == base &&
        label->text() == name && label->font() == known->font)
        return;
    // Taken before the insert below, which would make the entry known. It limits the destroyed
    // connection to one for each label, however often the name changes.
    const bool firstFit = known == fits->cend();

    QFont font = base;
    // Tries 100, 98, 96 and so on and stops at the first stretch that fits. If a name measures 90
    // at 100 and first gets down to 80 at 88, a field 80 wide takes 88. When even 60 is too wide,
    // the loop ends with the font at 60 and the name stays wider than the field.
    for (int stretch = 100; stretch >= kMixerViewsNarrowestName; stretch -= 2) {
        font.setStretch(stretch);
        if (nameWidth(font, name) <= room)
            break;
    }
    label->setFont(font);
    label->setText(name);
    // Dropping the entry with its label keeps a later label at the same address from matching an
    // old fit.
    if (firstFit)
        QObject::connect(label, &QObject::destroyed, [label] { fits->remove(label); });
    fits->insert(label, Fit{base, room, name, font});
}

// With short names A and B the label is labelOf(A, B), and both full names are read. With only B,
// the label is B and its full name goes into name, leaving subName empty. With neither, the label
// stays "--", though the second category's full name is still asked for. A null core or notifier
// gives "--" and no names.
MixerViewsCategory mixerViewsCategory(VornIMemAPI_tollan* core, CSimpleNotifier_tollan* first,
                                      CSimpleNotifier_tollan* second,
                                      const std::function<QString(const QString&, const QString&)>& labelOf)
{
    MixerViewsCategory category{QStringLiteral("--"), {}, {}};
    if (!core || !first || !second)
        return category;
    const unsigned firstValue = unsigned(first->getValue());
    const unsigned secondValue = unsigned(second->getValue());
    QString firstShort;
    QString secondShort;
    core->MAPI_getVoiceCategoryShortName(firstValue, &firstShort);
    core->MAPI_getVoiceCategoryShortName(secondValue, &secondShort);
    if (!firstShort.isEmpty()) {
        category.label = labelOf(firstShort, secondShort);
        core->MAPI_getVoiceCategoryName(firstValue, &category.name);
        if (!secondShort.isEmpty())
            core->MAPI_getVoiceCategoryName(secondValue, &category.subName);
    } else {
        if (!secondShort.isEmpty())
            category.label = secondShort;
        core->MAPI_getVoiceCategoryName(secondValue, &category.name);
    }
    return category;
}

void mixerViewsShowLibraryMark(CExpress* mark, bool on)
{
    if (on) {
        mark->show();
        mark->repaint();
    } else {
        mark->hide();
    }
}

bool mixerViewsLibraryMarkShown(const CExpress* mark)
{
    // isHidden tells the mark's own state; isVisible would also be false while the window around
    // it is not shown.
    return !mark->isHidden();
}

// The two groups are alternatives: the side widgets show only in the narrow layout, the others
// only in the full one.
void mixerViewsApplyCommonColumns(const MixerLargeCommonRow& row, bool full)
{
    for (QWidget* widget : row.masterEffectSide)
        widget->setVisible(!full);
    for (QWidget* widget : row.fullWidthOnly)
        widget->setVisible(full);
}

void mixerViewsFillEffectLists(const MixerLargeCommonRow& row, IMemAPI* memory, bool stretched)
{
    // Only the side widgets are set here; the full-width ones are left to
    // mixerViewsApplyCommonColumns.
    for (QWidget* widget : row.masterEffectSide)
        widget->setVisible(!stretched);
    for (CVPopup_tollan* popup : row.effectTypeLists)
        MainEditorIEditorExtensions_tollan::effectTypeNameList(popup, memory, 0);
}

} // namespace mixer_views

// ---- the strip base --------------------------------------------------------------------

MixerStripBase_tollan::MixerStripBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner)
{
}

// Must run before select or stretch, which use both highlights untested. Hiding both matches the
// initial unselected state.
void MixerStripBase_tollan::bindHighlights(CExpress* full, CExpress* side, int left, int top)
{
    m_highlight.full = full;
    m_highlight.side = side;
    full->hide();
    side->hide();
    move(left, top);
}

// Null without a memory API or when it is of another type, so callers test the result.
VornIMemAPI_tollan* MixerStripBase_tollan::core() const
{
    return dynamic_cast<VornIMemAPI_tollan*>(m_memApi);
}

void MixerStripBase_tollan::setPart(int part)
{
    // The number is kept even without a memory API; only the binding below is then left out.
    m_part = part;
    // The strip's controls and notifiers are its children: all now name this part.
    if (VornIMemAPI_tollan* vorn = core())
        vorn->MAPI_assignServerPart(this, part);
}

void MixerStripBase_tollan::select(bool on)
{
    if (m_highlight.select(on))
        repaint();
}

void MixerStripBase_tollan::stretch(bool on)
{
    m_highlight.stretch(on);
}

// Only a change of what is drawn returns true, which spares the strip a repaint when it is told
// its state again.
bool MixerStripHighlight_tollan::select(bool on)
{
    if (selected == on)
        return false;
    // Stored before the visibility tests, so that stretch knows the strip is selected even if
    // nothing had to be shown here.
    selected = on;
    // Asks for each highlight's own hidden flag, which holds even while the window is not on
    // screen.
    const bool shown = !full->isHidden() || !side->isHidden();
    if (on) {
        if (shown)
            return false;
        (stretched ? full : side)->show();
    } else {
        if (!shown)
            return false;
        full->hide();
        side->hide();
    }
    return true;
}

void MixerStripHighlight_tollan::stretch(bool on)
{
    // Kept for an unselected strip too: the next select picks its highlight by this flag.
    stretched = on;
    if (selected) {
        full->setVisible(on);
        side->setVisible(!on);
    }
}

// ---- the view base ---------------------------------------------------------------------

MixerViewBase_tollan::MixerViewBase_tollan(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : QFrame(parent), m_owner(owner), m_compareCover(new QLabel(this))
{
    m_compareCover->setObjectName(QStringLiteral("compareCover"));
    m_compareCover->hide();
}

MixerViewBase_tollan::~MixerViewBase_tollan() = default;

// Has to come before the other calls on the view, since most of them use m_commonButton without a
// test. The button's place is counted in the view's coordinates: a row at 2, 18 puts it at 3, 24.
void MixerViewBase_tollan::setCommonRow(QFrame* row, int editFlagType)
{
    m_commonRow = row;
    m_commonButton = new CMixerPartSelect(this, row, QStringLiteral("G"), QString::fromLatin1(kMixerViewsSelectImage),
                                          row->x() + 1, row->y() + 6);
    m_commonButton->setObjectName(QStringLiteral("commonSelect"));
    m_commonButton->setEditFlagType(editFlagType);
    m_commonButton->setFocusPolicy(Qt::StrongFocus);
}

QFrame* MixerViewBase_tollan::makeCommonRow()
{
    auto* row = new QFrame(this);
    row->setObjectName(QStringLiteral("frameMultiCommon"));
    row->setGeometry(kRowLeft, kCommonRowTop, kRowWidth, kRowHeight);
    return row;
}

void MixerViewBase_tollan::setCommonHighlights(CExpress* full, CExpress* side)
{
    m_commonFull = full;
    m_commonSide = side;
}

// Row 0 lies at 70 and row 3 at 70 + 27 * 3 = 151.
QFrame* MixerViewBase_tollan::makeRow(int index)
{
    auto* row = new QFrame(this);
    row->setGeometry(kRowLeft, kFirstRowTop + kRowPitch * index, kRowWidth, kRowHeight);
    return row;
}

CMixerPartSelect* MixerViewBase_tollan::addSelectButton(QWidget* row, const QString& label, const QString& imageName,
                                                        int editFlagType)
{
    auto* button = new CMixerPartSelect(this, row, label, imageName, row->x() + 1, row->y() + 6);
    button->setObjectName(QStringLiteral("select"));
    button->setFocusPolicy(Qt::StrongFocus);
    if (editFlagType >= 0)
        button->setEditFlagType(editFlagType);
    // The order of the calls sets the index by which selectButton and checkedSelect know each row,
    // so rows must be added from top to bottom.
    m_selectButtons << button;
    // Above the mask, if it is shown already.
    if (m_multiCompare)
        raiseSelectButtons();
    return button;
}

// The pointer is stored before bindMemAPI, so memAPI() already answers with the new one during the
// binding. The effect lists follow the binding because they read their parameter's range. A null
// memory still runs bindMemAPI, but fills no lists and makes no new name notifier.
void MixerViewBase_tollan::setMemAPI(IMemAPI* memory)
{
    m_memAPI.store(memory);
    bindMemAPI(memory);
    if (memory && m_largeRow)
        mixerViewsFillEffectLists(*m_largeRow, memory, m_stretched);
    if (m_commonName) {
        // The old notifier goes before a new one is made; otherwise each further call would leave
        // one more reporting to the same slot.
        releaseNotifier(m_commonNameNotifier);
        if (memory) {
            m_commonNameNotifier = CSimpleNotifier_tollan::Create(
                *memory, this, QStringLiteral("00kMultiCommonName/kName"), 0, SLOT(updateCommonName()));
            // A name changes its text, not its number.
            if (m_commonNameNotifier)
                m_commonNameNotifier->setAlwaysUpdate(true);
        }
        // Shows the name, or its placeholder, at once instead of waiting for the first report.
        updateCommonName();
    }
}

void MixerViewBase_tollan::setCommonName(CExpress* label, bool voiceMode)
{
    m_commonName = label;
    setCommonNameVoiceMode(voiceMode);
}

void MixerViewBase_tollan::setCommonNameVoiceMode(bool voiceMode)
{
    m_commonNameVoiceMode = voiceMode;
    updateCommonName();
}

void MixerViewBase_tollan::updateCommonName()
{
    if (!m_commonName)
        return;
    // Voice mode shows a fixed text and needs neither memory nor notifier.
    if (m_commonNameVoiceMode) {
        m_commonName->setText(globalRowName());
        return;
    }
    IMemAPI* memory = memAPI();
    // The tests below run from left to right, so the lookup is reached only with both pointers
    // set.
    QString text;
    // Without the multi's name (no memory yet, a failed lookup) the row says so.
    if (!memory || !m_commonNameNotifier || mixerViewsDisplayString(memory, 0, m_commonNameNotifier, text) != S_OK)
        text = QStringLiteral("---");
    m_commonName->setText(text);
}

void MixerViewBase_tollan::setLayoutBackgrounds(CExpress* full, CExpress* side)
{
    m_backgroundFull = full;
    m_backgroundSide = side;
}

void MixerViewBase_tollan::setLargeCommonRow(MixerLargeCommonRow row)
{
    // Only stored: the columns change at the next applyLayout.
    m_largeRow = std::move(row);
}

void MixerViewBase_tollan::setMultiCommon()
{
    if (!m_commonButton->isChecked())
        m_commonButton->setChecked(true);
    // The call is virtual, so a derived view can bring its rows' highlights up to date as well.
    updateSelectHighlight();
}

void MixerViewBase_tollan::checkSelect(int index)
{
    // A negative index means the common row. An index past the last row gives no button, and then
    // only the highlights are refreshed.
    QAbstractButton* button = index < 0 ? commonSelectButton() : selectButton(index);
    if (button && !button->isChecked())
        button->setChecked(true);
    updateSelectHighlight();
    update();
}

// Gives the keyboard focus to the checked button; when none is checked, the focus stays where it
// is.
void MixerViewBase_tollan::setFocusSelect()
{
    if (m_commonButton->isChecked()) {
        m_commonButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (CMixerPartSelect* button : m_selectButtons) {
        if (button->isChecked()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void MixerViewBase_tollan::stretch(bool on)
{
    if (m_stretched == on)
        return;
    // Set before applyLayout, which reads the flag to choose the images. An unchanged value has
    // already returned above, so the layout is not applied again.
    m_stretched = on;
    applyLayout();
    update();
}

void MixerViewBase_tollan::applyLayout()
{
    if (m_backgroundFull && m_backgroundSide) {
        m_backgroundFull->setVisible(m_stretched);
        m_backgroundSide->setVisible(!m_stretched);
    }
    if (m_largeRow)
        mixerViewsApplyCommonColumns(*m_largeRow, m_stretched);
    // An unselected common row must stop here, because the two lines below would light one of its
    // highlights.
    if (!m_commonFull || !m_commonSide || !m_commonButton->isChecked())
        return;
    m_commonFull->setVisible(m_stretched);
    m_commonSide->setVisible(!m_stretched);
}

void MixerViewBase_tollan::updateSelectHighlight()
{
    showCommonHighlight(m_commonButton && m_commonButton->isChecked());
}

// Turns the highlight on or off but does not swap the two images when the layout changes;
// applyLayout does that for a checked row.
void MixerViewBase_tollan::showCommonHighlight(bool on)
{
    if (!m_commonFull || !m_commonSide)
        return;
    const bool shown = !m_commonFull->isHidden() || !m_commonSide->isHidden();
    if (on == shown)
        return;
    if (on) {
        (m_stretched ? m_commonFull : m_commonSide)->show();
    } else {
        m_commonFull->hide();
        m_commonSide->hide();
    }
    m_commonRow->repaint();
}

// Both compare modes use the same cover label, so the latest call decides whether and where it
// shows.
void MixerViewBase_tollan::voiceCompareMode(bool on)
{
    m_voiceCompare = on;
    m_compareCover->hide();
    if (on) {
        m_compareCover->setGeometry(kVoiceCompareRect);
        m_compareCover->raise();
        // The pixmap takes the cover's size, so the geometry has to be set first.
        QPixmap fill(m_compareCover->size());
        fill.fill(voiceCompareColour());
        m_compareCover->setPixmap(fill);
        m_compareCover->show();
    }
    if (m_owner)
        m_owner->blockInput(this, on, kVoiceCompareRect);
}

// The order gives the stacking: the cover is raised over the rows, then the select buttons over
// the cover. Raising them earlier would leave them beneath it.
void MixerViewBase_tollan::multiCompareMode(bool on)
{
    m_multiCompare = on;
    m_compareCover->hide();
    if (on) {
        m_compareCover->setGeometry(mixingCompareRect());
        m_compareCover->raise();
    }
    m_commonButton->compareMode(on);
    for (CMixerPartSelect* button : m_selectButtons)
        button->compareMode(on);
    if (on) {
        raiseSelectButtons();
        QPixmap fill(m_compareCover->size());
        fill.fill(mixingCompareColour());
        m_compareCover->setPixmap(fill);
        m_compareCover->show();
    }
    if (!m_owner)
        return;
    // The whole view is blocked first, then the select buttons are let through one by one. A view
    // whose selectKeysDuringCompare is false stops in between and makes no such exception.
    m_owner->blockInput(this, on, mixingCompareRect());
    if (!selectKeysDuringCompare())
        return;
    // The select buttons stay usable above the mask: rows can still be selected.
    m_owner->blockInput(m_commonButton, false, QRect());
    for (CMixerPartSelect* button : m_selectButtons)
        m_owner->blockInput(button, false, QRect());
}

// Besides lifting the buttons it enables them, so one disabled before a compare is usable
// afterwards too.
void MixerViewBase_tollan::raiseSelectButtons()
{
    m_commonButton->raise();
    m_commonButton->setEnabled(true);
    for (CMixerPartSelect* button : m_selectButtons) {
        button->raise();
        button->setEnabled(true);
    }
}

CMixerPartSelect* MixerViewBase_tollan::commonSelectButton() const
{
    return m_commonButton;
}

CMixerPartSelect* MixerViewBase_tollan::selectButton(int index) const
{
    // An index outside the list gives null instead of failing, which checkSelect relies on.
    return index >= 0 && index < m_selectButtons.size() ? m_selectButtons[index] : nullptr;
}

namespace {

// The controls of a row that take Tab, from left to right.
std::vector<QWidget*> mixerTabControls(QWidget* row)
{
    std::vector<QWidget*> controls;
    // The search goes down through nested frames. Hidden and disabled controls are kept, as their
    // state may change; mixerTabStopOpen tests that when a key is pressed.
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) != 0)
            controls.push_back(child);
    }
    // Positions are mapped to the row, so controls in different inner frames can be compared.
    // Controls at the same x keep the order in which they were found.
    std::stable_sort(controls.begin(), controls.end(), [row](const QWidget* a, const QWidget* b) {
        return a->mapTo(row, QPoint(0, 0)).x() < b->mapTo(row, QPoint(0, 0)).x();
    });
    return controls;
}

// A stop takes the focus now. The select buttons' Tab flag moves with the
// focus among them (a radio group's way), so any focus policy will do.
bool mixerTabStopOpen(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

} // namespace

void MixerViewBase_tollan::setTabLayout(TabLayout layout)
{
    // Stored first, because tabStops reads it.
    m_tabLayout = std::move(layout);
    QWidget* previous = nullptr;
    for (const TabStop& stop : tabStops()) {
        // A widget cannot follow itself in the focus chain. This happens when a row has no Tab
        // controls, so that the switch column's stops for two rows stand side by side.
        if (stop.widget == previous)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, stop.widget);
        previous = stop.widget;
    }
}

std::vector<MixerViewBase_tollan::TabStop> MixerViewBase_tollan::tabStops() const
{
    std::vector<TabStop> stops;
    // The select buttons are one group: Tab stops at the one that is on, and
    // the arrow keys choose another.
    const int checked = checkedSelect();
    // Both -1 and -2 lead to the common button, so the view has a first stop even when nothing is
    // checked.
    if (QWidget* selection = checked >= 0 ? selectButton(checked) : commonSelectButton())
        stops.push_back({selection, -1});
    if (m_commonRow)
        for (QWidget* control : mixerTabControls(m_commonRow))
            stops.push_back({control, -1});
    if (m_tabLayout.beforeRows)
        stops.push_back({m_tabLayout.beforeRows, -1});
    for (std::size_t row = 0; row < m_tabLayout.rows.size(); ++row) {
        // The same switch column is entered once for each row; the row number tells these stops
        // apart.
        if (m_tabLayout.rowSwitches)
            stops.push_back({m_tabLayout.rowSwitches, int(row)});
        for (QWidget* control : mixerTabControls(m_tabLayout.rows[row]))
            stops.push_back({control, -1});
    }
    if (m_tabLayout.last)
        stops.push_back({m_tabLayout.last, -1});
    return stops;
}

// Finds the stop that has the focus and walks from it to the nearest one that can take it. Qt's
// own order is used when the focus is on no stop, or when no open stop is left in that direction.
bool MixerViewBase_tollan::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    const std::vector<TabStop> stops = tabStops();
    const auto isCurrent = [&](const TabStop& stop) {
        // Stops with a row number exist only if there is a switch column, so the column is not
        // touched when it is null. For those the current row must match too, or the first row's
        // stop would always be found.
        return stop.widget == focus && (stop.row < 0 || stop.row == m_tabLayout.rowSwitches->currentIndex());
    };
    const auto here = std::find_if(stops.begin(), stops.end(), isCurrent);
    if (here == stops.end())
        return QFrame::focusNextPrevChild(next);
    const auto at = std::size_t(here - stops.begin());
    for (std::size_t step = 1; step < stops.size(); ++step) {
        // Checked before the index is formed, as the unsigned difference would wrap below zero.
        // With 5 stops and the focus on 3, Tab tries 4 and then ends; Shift+Tab tries 2, 1 and 0
        // and ends at step 4.
        if (next ? at + step >= stops.size() : step > at)
            break;
        const TabStop& stop = stops[next ? at + step : at - step];
        if (!mixerTabStopOpen(stop.widget))
            continue;
        // The row is set before the focus, so the column is already at the right row when it gets
        // the keys. If the column has the focus already, this line alone makes the move.
        if (stop.row >= 0)
            m_tabLayout.rowSwitches->setCurrentIndex(stop.row);
        stop.widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past the view's first or last stop: on to the window's next control.
    return QFrame::focusNextPrevChild(next);
}

int MixerViewBase_tollan::checkedSelect() const
{
    if (m_commonButton->isChecked())
        return -1;
    for (int i = 0; i < m_selectButtons.size(); ++i)
        if (m_selectButtons[i]->isChecked())
            return i;
    return -2;
}
