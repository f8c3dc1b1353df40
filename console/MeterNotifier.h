#pragma once
// A level meter of the instrument on an editor page: a notifier bound to one of
// the editor's meter addresses (the master effect, insertion A or B of a part).
// While the editor is online it asks the instrument for the level, again every
// 8 s, and passes each level that comes back to the page as the notifier's value.
#include "console/EditorMidiMessages.h"
#include "console/VornQObject.h"
#include "framework/memapi/SimpleNotifier.h"

#include <atomic>

class IMemAPI;
class QTimer;

class CMeterNotifier_tollan : public CSimpleNotifier_tollan {
    Q_OBJECT
public:
    static constexpr int kMeterRequestIntervalMs = 8000;
    // F0 43 1n 7F 03 aH aM aL lo hi: the level is in bytes 8 and 9.
    static constexpr int kMeterReplyMinLength = 10;
    static constexpr short kMasterMeterBlock = 212;
    static constexpr short kInsertionAMeterBlock = 213;
    static constexpr short kInsertionBMeterBlock = 214;

    // Binds to namedAddress (for index when it is 0 or more) with the receiver's
    // slot taking the levels, and follows the editor's online state.
    CMeterNotifier_tollan(IMemAPI* memApi, QObject* receiver, const QString& namedAddress, int index,
                          const char* slot);
    ~CMeterNotifier_tollan() override;

    void applyConnection(int channel) override;

    // The instrument address of the bound meter; false (and 00 00 00) when the
    // binding names no meter.
    bool meterAddress(VornEditorMidi_tollan::Address& address) const;
    // The instrument address of a meter block and part; false for anything else.
    static bool instrumentAddress(short block, short part, VornEditorMidi_tollan::Address& address);
    QTimer* requestTimer() const { return m_timer; }

public slots:
    void start();
    void stop();
    void postMeterRequest();
    void postMeterStopRequest();
    // A meter reply from the instrument; the message must hold length bytes.
    void receiveMIDI(int length, BYTE* message);
    void updateOnline();

private:
    bool isOnline() const;
    void setMeterAddress(bool valid, const VornEditorMidi_tollan::Address& address);

    // The receive threads read it: packed as 1 << 24 | high << 16 | mid << 8 | low,
    // 0 when there is none.
    std::atomic<UINT32> m_address{0};
    IMemAPI* m_memApi;
    QTimer* m_timer;
};

using CMeterNotifier = CMeterNotifier_tollan;
