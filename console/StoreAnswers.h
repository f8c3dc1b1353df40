#pragma once
// The stores asked of the instrument and the answers that confirm them. The
// instrument answers a store it made with the same message back; a store it
// refuses gets no answer, and its own voice-change report (70 00 00, as the
// voice store) may come at any time. So an answer confirms only its own
// request: the same device number, address and data. A store the editor stopped
// waiting for is kept a while for its late answer, which then confirms no other
// store; asked again, it is taken over by the new request, which the first of
// the two alike answers confirms (the other then finds nothing to answer and
// says nothing). Among requests alike an answer goes to the store waited for,
// else to the oldest given up. An answer alike but of another device number is
// noted for the store waited for: the instrument is set to that number.
// User-interface thread only.
#include "console/EditorMidiMessages.h"
#include "console/TransferEnding.h"

#include <QtGlobal>

#include <vector>

class CStoreAnswers {
public:
    // How long after the editor stopped waiting a late answer is still its store's.
    static constexpr qint64 kLateAnswerMs = 30000;

    struct Request {
        int device = 0;
        VornEditorMidi_tollan::Address address;
        std::vector<UINT8> data;
    };
    // What a received parameter change was to the stores asked.
    struct Heard {
        enum class What { Nothing, Answer, LateAnswer, OtherDevice };
        What what = What::Nothing;
        UINT32 ticket = 0;
        // A late answer: how its store ended after all.
        Transfer::Ending ending;
    };

    // A request sent at `now` (ms on a steady clock), and the store it is
    // (kind and target of `store`): its ticket. A given-up request alike (the
    // same device number, address and data) is forgotten.
    UINT32 ask(const Request& request, const Transfer::Ending& store, qint64 now);
    // The editor no longer waits: an answered or never sent request is gone,
    // an unanswered one is kept for a late answer.
    void stopWaiting(UINT32 ticket, qint64 now);
    void forget(UINT32 ticket);
    Heard hear(int device, const VornEditorMidi_tollan::Address& address, const std::vector<UINT8>& data, qint64 now);

    bool isAnswered(UINT32 ticket) const;
    // The device number an answer alike named, or -1.
    int otherDevice(UINT32 ticket) const;
    // The requests kept, waited for or late.
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        UINT32 ticket = 0;
        Request request;
        Transfer::Ending store;
        bool waiting = true;
        bool answered = false;
        int otherDevice = -1;
        qint64 givenUpAt = 0;
    };
    const Entry* find(UINT32 ticket) const;
    void dropExpired(qint64 now);

    // Oldest first.
    std::vector<Entry> m_entries;
    UINT32 m_nextTicket = 1;
};
