#pragma once
// The detail panel of one effect block: category, type, template and the
// block's sixteen parameters, either as a grid of knobs or, for the types an
// effect-editor add-on models, as that add-on's page made by the shell and
// embedded here. The variants fix the block, the pictures and the add-on
// table. User-interface thread only; the refresh timer is a Qt timer of it.
#include "ui_EffectParamSuperClass.h"
#include "widgets/BgFrame.h"

#include "tollan_types.h"

#include <QPointer>
#include <QString>

#include <array>
#include <map>

class IMemAPI;
class QHideEvent;
class QShowEvent;
class QTimerEvent;
struct Z_GUID;

class EffectParamSuperClass : public CBgFrame_tollan, public Ui::EffectParamSuperClass {
    Q_OBJECT

public:
    static constexpr int kParameterCount = 16;
    static constexpr int kRefreshDelayMs = 10;

    // A modelled effect's add-on: its class id as the 16 big-endian bytes the
    // shell compares, and the command that makes the page for this block.
    struct AddOnEditor {
        std::array<UINT8, 16> classId{};
        int command = 0;
    };

    explicit EffectParamSuperClass(QWidget* parent);
    ~EffectParamSuperClass() override;

    void setMemAPI(IMemAPI* memory);
    // The block as a two-digit instance and a block name, as "00kMultiChorusParam16".
    void setNamedBlock(const QString& block);
    // A type already in the table keeps its first add-on.
    void registerAddOnEditor(int type, const Z_GUID& classId, int command);
    // Binds the embedded add-on page to the panel's block.
    virtual void assignAddOnServer();
    void updateParamView();

    static std::array<UINT8, 16> classIdBytes(const Z_GUID& classId);

    IMemAPI* memAPI() const { return m_memAPI; }
    const std::map<int, AddOnEditor>& addOnEditors() const { return m_addOnEditors; }
    QWidget* addOnPage() const { return m_addOnPage.data(); }
    int refreshTimerId() const { return m_refreshTimerId; }
    const std::array<CExpress*, kParameterCount>& titles() const { return m_titles; }
    const std::array<CPopupDial_tollan*, kParameterCount>& dials() const { return m_dials; }
    const std::array<CTextSlider_tollan*, kParameterCount>& texts() const { return m_texts; }

public slots:
    void typeChangeRequest();
    // Told just before the block's effect type changes; nothing here needs it.
    void typeChangeStart() {}

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // While set, a type change (caused by re-binding) refreshes at once.
    void setImmediateRefresh(bool immediate) { m_immediateRefresh = immediate; }

private:
    void stopRefreshTimer();
    void dropAddOnPage();

    IMemAPI* m_memAPI = nullptr;
    bool m_immediateRefresh = false;
    int m_refreshTimerId = 0;
    std::array<CExpress*, kParameterCount> m_titles{};
    std::array<CPopupDial_tollan*, kParameterCount> m_dials{};
    std::array<CTextSlider_tollan*, kParameterCount> m_texts{};
    // Owned: deleted when replaced, hidden, not wanted any more and with the panel.
    QPointer<QWidget> m_addOnPage;
    std::map<int, AddOnEditor> m_addOnEditors;
    bool m_typeChangeRegistered = false;
};

