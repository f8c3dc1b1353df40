/*
 * Turns an effect's page widget class into a page the shell can host. The outer template joins the
 * widget with the shell's page interface, and the macro-made subclasses fix the block kind and the
 * address prefix. When the shell hands over a memory API, attachMemAPI creates notifiers that tie
 * named instrument addresses to the page's slots. The meter variants derive from the plain pages
 * and add a level meter only when that binding was fresh, so attaching the same API twice adds
 * nothing. The widget class has to supply the constructor with a block kind as well as setMemAPI,
 * setNotifier, connectMeter and vornMemAPI.
 */
#pragma once
// The page classes that the effect add-ons' commands make: an effect's page
// with the shell's page interface, bound to one parameter block of the
// instrument (and, with a meter, to that block's level meter).
#include "IGenericEditorPlugin.h"
#include "addons/effects/page/QrtEditor.h"
#include "console/MeterNotifier.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QString>
#include <QVariant>

namespace QrtEditorBlocks {

// Block kinds handed to the effect's constructor.
inline constexpr int kInsertionBlock = 0;
inline constexpr int kChorusBlock = 1;
inline constexpr int kReverbBlock = 2;
inline constexpr int kAdInsertionBlock = 3;
inline constexpr int kMasterBlock = 4;

// The parameter strings are prefixes that parameterAddress completes with a number; the meter
// strings further down are whole addresses and are used unchanged.
inline constexpr char kInsertionParameters[] = "FCkVoiceInsertionBlockParam16";
inline constexpr char kAdInsertionParameters[] = "FDkMultiInsertionBlockParam16";
inline constexpr char kMasterParameters[] = "00kMultiMasterEffectParam16";
inline constexpr char kReverbParameters[] = "00kMultiReverbParam16";
inline constexpr char kChorusParameters[] = "00kMultiChorusParam16";
inline constexpr char kInsertionMeter[] = "FCkVoiceInsertionBlockMeter/kLevelMeter";
inline constexpr char kAdInsertionMeter[] = "FDkMultiInsertionBlockMeter/kLevelMeter";
inline constexpr char kMasterMeter[] = "00kMultiMasterEffectMeter/kLevelMeter";

// "<block>/kParameter<n>", n from 1 to 16.
inline QString parameterAddress(const char* block, int number) {
    // With kReverbParameters and number 9 this gives 00kMultiReverbParam16/kParameter9.
    return QString::fromLatin1(block) + QStringLiteral("/kParameter") + QString::number(number);
}

// The page's slot for page parameter n (1 to 16), in Qt's slot notation.
inline QByteArray parameterSlot(int number) {
    // The leading 1 is the code that Qt's SLOT macro puts before a signature, which a string-based
    // connect needs to tell slots from signals. Number 9 gives 1parameter9Changed( int ).
    return QByteArray("1parameter") + QByteArray::number(number) + QByteArray("Changed( int )");
}

inline constexpr char kMeterSlot[] = "1meterChanged( int )";

} // namespace QrtEditorBlocks

// Qt's moc does not handle class templates, so the slots named by the notifiers must be declared
// in the widget class or its bases, not here.
template <class E> class QrtEditorIEditorExtensions : public E, public IEditorExtensions_tollan {
public:
    QrtEditorIEditorExtensions(IGenericEditorPluginInterface* owner, QWidget* parent, const char* name,
                               Qt::WindowFlags flags, int blockKind)
        : E(parent, name, flags, blockKind), m_owner(owner) {}

    HRESULT savePrivateData(QVariant&) override { return S_OK; }
    HRESULT loadPrivateData(const QVariant&) override { return S_OK; }
    // Stays pure because only the subclasses know which block prefix to bind.
    HRESULT attachMemAPI(IMemAPI* memory) override = 0;
    HRESULT extensionCall(int) override { return E_NOTIMPL; }
    // Hands out the stored pointer without adding a reference here. A page made without an owner,
    // or a null result pointer, gives E_FAIL and leaves the target untouched.
    HRESULT pageStatus(IGenericEditorPluginInterface** addOn) override {
        if (!m_owner || !addOn) return E_FAIL;
        *addOn = m_owner;
        return S_OK;
    }
    virtual VornIMemAPI_tollan* memAPI() const { return this->vornMemAPI(); }

protected:
    // Binds the sixteen parameters of the block, once per memory API. True
    // when a fresh binding was made.
    bool bindBlock(IMemAPI* memory, const char* block) {
        // The flag tells a first attach from a repeat: m_boundMemory starts as null, so without it
        // a first attach of null would look like a repeat and setMemAPI would be skipped.
        if (m_bound && memory == m_boundMemory) return false;
        m_bound = true;
        m_boundMemory = memory;
        this->setMemAPI(memory);
        // A null API is still recorded and passed to the page, but no notifiers are made, and the
        // false result keeps a meter page from binding its meter.
        if (!memory) return false;
        for (int n = 1; n <= QrtEditor::kPageParameterCount; ++n) {
            const QByteArray slot = QrtEditorBlocks::parameterSlot(n);
            // Addresses and slots count from 1, the page's notifiers from 0: n = 9 puts
            // kParameter9 and parameter9Changed at index 8.
            this->setNotifier(
                n - 1, CSimpleNotifier_tollan::Create(
                           *memory, this, QrtEditorBlocks::parameterAddress(block, n), 0, slot.constData()));
        }
        return true;
    }

    void bindMeter(IMemAPI* memory, const char* meter) {
        auto* vorn = dynamic_cast<VornIMemAPI_tollan*>(memory);
        // The meter needs the wider interface. An API that does not offer it, or null, leaves the
        // page without a meter while its parameters stay bound.
        if (!vorn) return;
        // Each call makes another notifier, so call this only after bindBlock has returned true.
        this->connectMeter(new CMeterNotifier_tollan(vorn, this, QString::fromLatin1(meter), 0,
                                                     QrtEditorBlocks::kMeterSlot));
    }

private:
    IGenericEditorPluginInterface* m_owner;
    IMemAPI* m_boundMemory = nullptr;
    bool m_bound = false;
};

// One page class per block; a WithMeter variant also feeds the block's meter.
#define QRT_EDITOR_PAGE_CLASS(Page, Base, kind, block)                                                       \
    template <class E> class Page : public Base<E> {                                                         \
    public:                                                                                                  \
        static constexpr int kBlockKind = kind;                                                              \
        static constexpr const char* kParameterBlock = block;                                                \
        Page(IGenericEditorPluginInterface* owner, QWidget* parent = nullptr, const char* name = nullptr,    \
             Qt::WindowFlags flags = {}, int blockKind = kind)                                               \
            : Base<E>(owner, parent, name, flags, blockKind) {}                                              \
        HRESULT attachMemAPI(IMemAPI* memory) override {                                                     \
            this->bindBlock(memory, block);                                                                  \
            return S_OK;                                                                                     \
        }                                                                                                    \
    };

// Kind and parameter block come from the base page, so a meter page cannot differ from its plain
// counterpart in either. The result of bindBlock guards the meter, because a repeated attach would
// otherwise add a second one.
#define QRT_EDITOR_METER_PAGE_CLASS(Page, Base, meter)                                                       \
    template <class E> class Page : public Base<E> {                                                         \
    public:                                                                                                  \
        static constexpr const char* kMeterAddress = meter;                                                  \
        Page(IGenericEditorPluginInterface* owner, QWidget* parent = nullptr, const char* name = nullptr,    \
             Qt::WindowFlags flags = {}, int blockKind = Base<E>::kBlockKind)                                \
            : Base<E>(owner, parent, name, flags, blockKind) {}                                              \
        HRESULT attachMemAPI(IMemAPI* memory) override {                                                     \
            if (this->bindBlock(memory, Base<E>::kParameterBlock)) this->bindMeter(memory, meter);           \
            return S_OK;                                                                                     \
        }                                                                                                    \
    };

// The plain pages must be defined before the meter pages, which name them as bases.
QRT_EDITOR_PAGE_CLASS(QrtInsertionEditorIEditorExtensions, QrtEditorIEditorExtensions,
                      QrtEditorBlocks::kInsertionBlock, QrtEditorBlocks::kInsertionParameters)
QRT_EDITOR_PAGE_CLASS(QrtAdInsertionEditorIEditorExtensions, QrtEditorIEditorExtensions,
                      QrtEditorBlocks::kAdInsertionBlock, QrtEditorBlocks::kAdInsertionParameters)
QRT_EDITOR_PAGE_CLASS(QrtMasterEditorIEditorExtensions, QrtEditorIEditorExtensions,
                      QrtEditorBlocks::kMasterBlock, QrtEditorBlocks::kMasterParameters)
QRT_EDITOR_PAGE_CLASS(QrtReverbEditorIEditorExtensions, QrtEditorIEditorExtensions,
                      QrtEditorBlocks::kReverbBlock, QrtEditorBlocks::kReverbParameters)
QRT_EDITOR_PAGE_CLASS(QrtChorusEditorIEditorExtensions, QrtEditorIEditorExtensions,
                      QrtEditorBlocks::kChorusBlock, QrtEditorBlocks::kChorusParameters)
QRT_EDITOR_METER_PAGE_CLASS(QrtInsertionEditorIEditorExtensionsWithMeter, QrtInsertionEditorIEditorExtensions,
                            QrtEditorBlocks::kInsertionMeter)
QRT_EDITOR_METER_PAGE_CLASS(QrtAdInsertionEditorIEditorExtensionsWithMeter,
                            QrtAdInsertionEditorIEditorExtensions, QrtEditorBlocks::kAdInsertionMeter)
QRT_EDITOR_METER_PAGE_CLASS(QrtMasterEditorIEditorExtensionsWithMeter, QrtMasterEditorIEditorExtensions,
                            QrtEditorBlocks::kMasterMeter)

#undef QRT_EDITOR_PAGE_CLASS
#undef QRT_EDITOR_METER_PAGE_CLASS
