/*
 * Shows the parameters of one effect block, either on sixteen knobs or on an add-on page that
 * replaces them. A change of the type list reaches typeChangeRequest, which waits briefly or
 * refreshes at once, and both ways end in updateParamView. That method looks up the current type
 * among the registered add-ons, asks the shell for a page and falls back to the knobs when none
 * comes. setMemAPI supplies the memory interface, without which no refresh is done. The panel owns
 * the page and deletes it on replacement, on hiding and in the destructor.
 */
#include "addons/maineditor/effectmulti/EffectParamSuperClass.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"
#include "include/IClientServices.h"
#include "include/IMemAPI.h"
#include "include/Z_GUID.h"

#include <QApplication>
#include <QColor>
#include <QByteArray>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QUuid>

namespace {

// A negative result, so updateParamView takes the knob branch when no add-on was asked for a page.
constexpr HRESULT kEffectParamNoPage = HRESULT(0x80000008);
constexpr int kEffectParamKnobView = 0;
constexpr int kEffectParamAddOnView = 1;
// The type lists are the same for every part.
constexpr int kEffectParamTypeListPart = 0;
// The values sit on the light knob view, where the form's orange reads at
// about 2:1: this dark brown gives 8:1, so that even two thin smoothed digits
// ("80") reach 4.5:1.
const QColor kEffectParamValueInk(90, 32, 0);

bool effectParamHasFocus(const QWidget* widget)
{
    // Focus on a child counts too, such as an edit field inside the page. A null widget or an
    // application without focus gives false.
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

EffectParamSuperClass::EffectParamSuperClass(QWidget* parent)
    : CBgFrame_tollan(parent, nullptr)
{
    setupUi(this);
    NS_Utilities_tollan::adjustFont(this);
    // The knob page is added before the add-on page, the order that the view indexes 0 and 1 stand
    // for.
    stackParamAddOn->addWidget(effectParamBackground);
    stackParamAddOn->addWidget(effectAddOnBackground);
    // The form counts from 1 and the arrays from 0: effectDialParam1 becomes m_dials[0] and
    // effectDialParam16 becomes m_dials[15].
    for (int n = 1; n <= kParameterCount; ++n) {
        const std::size_t i = std::size_t(n - 1);
        m_titles[i] = effectParamBackground->findChild<CExpress*>(QStringLiteral("effectTitleParam%1").arg(n));
        m_dials[i] = effectParamBackground->findChild<CPopupDial_tollan*>(QStringLiteral("effectDialParam%1").arg(n));
        m_texts[i] = effectParamBackground->findChild<CTextSlider_tollan*>(QStringLiteral("effectTextParam%1").arg(n));
        Q_ASSERT(m_titles[i] && m_dials[i] && m_texts[i]);
        m_texts[i]->setForegroundColor(kEffectParamValueInk);
    }
    connect(effectType, &QAbstractSlider::valueChanged, this, &EffectParamSuperClass::typeChangeRequest);
    // The list's openConfirm() is a protected slot: reached through its name.
    connect(effectCategory, SIGNAL(clicked()), effectType, SLOT(openConfirm()));
}

EffectParamSuperClass::~EffectParamSuperClass()
{
    // The timer and the page go first, while the members that dropAddOnPage uses still exist.
    stopRefreshTimer();
    dropAddOnPage();
    if (m_typeChangeRegistered) {
        if (auto* core = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI))
            core->MAPI_disconnectBeforeTypeChange(effectType);
    }
}

std::array<UINT8, 16> EffectParamSuperClass::classIdBytes(const Z_GUID& classId)
{
    // Shifts, not a memory copy, give the same order on any processor: Data1 0x0642D776 becomes 06
    // 42 D7 76 and Data2 0xAA2E becomes AA 2E. QUuid::fromRfc4122 reads the bytes in this order.
    std::array<UINT8, 16> bytes{};
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = UINT8(classId.Data1 >> (24 - 8 * i));
    bytes[4] = UINT8(classId.Data2 >> 8);
    bytes[5] = UINT8(classId.Data2);
    bytes[6] = UINT8(classId.Data3 >> 8);
    bytes[7] = UINT8(classId.Data3);
    for (int i = 0; i < 8; ++i)
        bytes[std::size_t(8 + i)] = classId.Data4[i];
    return bytes;
}

void EffectParamSuperClass::setMemAPI(IMemAPI* memory)
{
    // The old registration has to be removed before m_memAPI is overwritten, as the old interface
    // is reached through that pointer.
    if (m_typeChangeRegistered) {
        if (auto* old = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI))
            old->MAPI_disconnectBeforeTypeChange(effectType);
        m_typeChangeRegistered = false;
    }
    m_memAPI = memory;
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(memory);
    if (!core)
        return;
    core->MAPI_assignServer(this, -1, -1, -1);
    MainEditorIEditorExtensions_tollan::effectTypeNameList(effectType, memory, kEffectParamTypeListPart);
    // The flag records success only, so the destructor and a later setMemAPI disconnect just what
    // was really connected.
    m_typeChangeRegistered = core->MAPI_connectBeforeTypeChange(effectType, this, SLOT(typeChangeStart())) == S_OK;
}

void EffectParamSuperClass::setNamedBlock(const QString& block)
{
    QStringList parameters;
    // Knob and value text share one address, so both show the same parameter. Block
    // "00kMultiChorusParam16" gives "00kMultiChorusParam16/kParameter1" for the first pair.
    for (int n = 1; n <= kParameterCount; ++n) {
        const QString address = block + QStringLiteral("/kParameter%1").arg(n);
        m_dials[std::size_t(n - 1)]->setNamedAddress(address);
        m_texts[std::size_t(n - 1)]->setNamedAddress(address);
        parameters << address;
    }
    const QString list = parameters.join(QLatin1Char(';'));
    // The undo lists narrow step by step: category covers type, template and the sixteen
    // parameters, type covers template and parameters, and the template covers the parameters
    // alone. A new dependent address belongs in each list above it.
    effectCategory->setUndoNamedAddressList(block + QStringLiteral("/kTypeIndex;") + block +
                                            QStringLiteral("/kTemplateNumber;") + list);
    effectCategory->setNamedAddress(block + QStringLiteral("/kCategoryIndex"));
    effectType->setUndoNamedAddressList(block + QStringLiteral("/kTemplateNumber;") + list);
    effectType->setNamedAddress(block + QStringLiteral("/kTypeIndex"));
    effectPreset->setUndoNamedAddressList(list);
    effectPreset->setNamedAddress(block + QStringLiteral("/kTemplateNumber"));
}

void EffectParamSuperClass::registerAddOnEditor(int type, const Z_GUID& classId, int command)
{
    // The class id is turned into bytes once here, so that updateParamView can hand them to QUuid
    // as they are.
    m_addOnEditors.try_emplace(type, AddOnEditor{classIdBytes(classId), command});
}

void EffectParamSuperClass::assignAddOnServer()
{
    auto* core = dynamic_cast<VornIMemAPI_tollan*>(m_memAPI);
    if (core && m_addOnPage)
        core->MAPI_assignServer(m_addOnPage.data(), -1, -1, -1);
}

void EffectParamSuperClass::stopRefreshTimer()
{
    // An id of 0 means that no timer runs; Qt gives running timers other ids.
    if (m_refreshTimerId != 0)
        killTimer(m_refreshTimerId);
    m_refreshTimerId = 0;
}

void EffectParamSuperClass::dropAddOnPage()
{
    QWidget* page = m_addOnPage.data();
    if (!page)
        return;
    // The focus moves to the panel before the page is deleted, so it does not vanish with the page
    // or jump to some other widget.
    if (effectParamHasFocus(page))
        setFocus(Qt::OtherFocusReason);
    // Cleared before the delete, so that code running during the page's destruction finds no page
    // through addOnPage().
    m_addOnPage = nullptr;
    delete page;
}

void EffectParamSuperClass::updateParamView()
{
    // A pending refresh is dropped, since this call does its work. A hidden panel does nothing
    // more here, as showEvent calls this method again.
    stopRefreshTimer();
    if (!m_memAPI || !isVisible())
        return;

    HRESULT result = kEffectParamNoPage;
    QWidget* page = nullptr;
    const auto editor = m_addOnEditors.find(effectType->value());
    // Without the shell's services there is no add-on page: the knobs stand in.
    IClientServices* services = m_memAPI->MAPI_cs();
    if (editor != m_addOnEditors.end() && services) {
        const QByteArray id(reinterpret_cast<const char*>(editor->second.classId.data()), 16);
        result = services->openEditor(QUuid::fromRfc4122(id), editor->second.command, &page, nullptr, false);
        // A page that comes with a failure code is deleted here and never embedded; deleting null
        // does no harm.
        if (result < 0) {
            delete page;
            page = nullptr;
        }
    }
    // If the shell hands back the page already held, it stays. Otherwise the old one is deleted
    // first, also when the new pointer is null.
    if (page != m_addOnPage.data()) {
        dropAddOnPage();
        m_addOnPage = page;
    }
    if (result >= 0 && m_addOnPage && services) {
        stackParamAddOn->setCurrentIndex(kEffectParamAddOnView);
        // Centres the page on the size of the knob area: with an area 400 wide and a page 300
        // wide, x is 50. A page wider than the area gets a negative x and overlaps both sides
        // equally.
        const QPoint at((effectParamBackground->width() - m_addOnPage->width()) / 2,
                        (effectParamBackground->height() - m_addOnPage->height()) / 2);
        services->embedEditor(m_addOnPage.data(), effectAddOnBackground, at, true);
        // A virtual call, through which the insertion panels bind the page to their own part or
        // block.
        assignAddOnServer();
        return;
    }

    // The view is switched before the page is dropped, so the knobs are already the current page
    // when it goes.
    stackParamAddOn->setCurrentIndex(kEffectParamKnobView);
    dropAddOnPage();
    auto* model = dynamic_cast<ModelServiceIMemAPI_tollan*>(m_memAPI);
    for (std::size_t i = 0; i < std::size_t(kParameterCount); ++i) {
        CPopupDial_tollan* dial = m_dials[i];
        QString name;
        bool valid = false;
        // The name is asked for only on a connected dial, and it counts only if the call succeeds
        // and also sets valid.
        const bool named = model && dial->connected &&
                           model->MAPI_getParamName(dial->block, dial->parameter, dial->channel, name, &valid) ==
                               S_OK &&
                           valid;
        if (named) {
            m_titles[i]->setText(name);
            dial->process(nullptr, 0, 0);
            m_texts[i]->process(nullptr, 0, 0);
        } else {
            m_titles[i]->setText(QString());
        }
        // Parameters without a name disappear: a type that names 10 of the 16 shows 10 dials and
        // 10 texts.
        dial->setVisible(named);
        m_texts[i]->setVisible(named);
    }
}

void EffectParamSuperClass::typeChangeRequest()
{
    if (!isVisible())
        return;
    if (m_immediateRefresh) {
        updateParamView();
        return;
    }
    // Each change restarts the 10 ms wait, so a burst ends in one refresh: changes at 0, 4 and 8
    // ms give a single update at about 18 ms.
    stopRefreshTimer();
    m_refreshTimerId = startTimer(kRefreshDelayMs);
}

void EffectParamSuperClass::timerEvent(QTimerEvent* event)
{
    // Events of other timers are ignored, as is one arriving after the refresh timer was stopped.
    if (event->timerId() != m_refreshTimerId || m_refreshTimerId == 0)
        return;
    stopRefreshTimer();
    updateParamView();
}

void EffectParamSuperClass::showEvent(QShowEvent* event)
{
    updateParamView();
    CBgFrame_tollan::showEvent(event);
}

void EffectParamSuperClass::hideEvent(QHideEvent* event)
{
    CBgFrame_tollan::hideEvent(event);
    // The page does not outlive hiding; the next show asks the shell for one again if the type has
    // an add-on.
    dropAddOnPage();
}
