#pragma once
// The arpeggiator page of one part: the form's widgets follow their
// parameters; the page follows the selected assignable slot (SF1-SF5), names
// its arpeggio type, swaps the tempo knob for "Ext." while the tempo comes
// from outside, hides the multi-only controls in voice mode, and copies and
// pastes one slot through a clipboard record of its own.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "ui_PartCommonArpeggiator.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <QPointer>

class CEditCopyableEventFilter;
class QLabel;
class QTimerEvent;

class PartCommonArpeggiator : public CPartEditor_tollan, public Ui::PartCommonArpeggiator {
    Q_OBJECT

public:
    static constexpr int kSlotCount = 5;
    static constexpr int kHighlightMs = 500;

    // The texts of one slot's arpeggio type and the name lookups they come from;
    // a lookup returns false when it fails.
    struct SlotTexts {
        QString bank, category, subCategory, number, name;
    };
    struct NameSource {
        std::function<bool(unsigned, QString*)> bank, name, category, subCategory;
    };
    static SlotTexts slotTexts(int type, const NameSource& names);

    explicit PartCommonArpeggiator(MainEditorIEditorExtensions_tollan* owner);
    ~PartCommonArpeggiator() override;

    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;
    void refresh() override;
    bool canCopy() override;
    bool canPaste() override;
    void copy() override;
    void paste() override;
    QStringList copyExcludeList() override;
    QStringList pasteExcludeList() override;

    int currentSf = 0;
    QPixmap tabPixmap;
    CSimpleNotifier_tollan* sfTypeNotifier = nullptr;
    CSimpleNotifier_tollan* arpIndexNotifier = nullptr;
    CSimpleNotifier_tollan* onlineNotifier = nullptr;
    CSimpleNotifier_tollan* tempoSourceNotifier = nullptr;
    CSimpleNotifier_tollan* midiSyncNotifier = nullptr;
    bool externalTempo = false;
    QPointer<QLabel> highlightLabel;
    int highlightTimer = 0;
    CEditCopyableEventFilter* copyEventFilter = nullptr;

    // The undo step of a paste onto the selected slot: its three values as they are now.
    QByteArray pasteUndoRecord() const;
    // The tab highlight of a copy or paste.
    void flashSfTab();

protected:
    void timerEvent(QTimerEvent* event) override;

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    void updateTempo();
    void selectArpSf(int sf);
    void showArpLibrary();
    void arpSfPressed();
    void arpSfTypeChanged(int type);
};
