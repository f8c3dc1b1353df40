/*
 * Pairs the answers heard from devices with the stores they confirm, by device, address and data.
 * A ticket from ask ties the later calls to one entry. A store given up unanswered stays listed
 * for kLateAnswerMs, so that hear can still report its ending as done late.
 */
#include "console/StoreAnswers.h"

#include <algorithm>

UINT32 CStoreAnswers::ask(const Request& request, const Transfer::Ending& store, qint64 now) {
    dropExpired(now);
    // The same store asked again takes over the one given up: the instrument
    // answers both alike, and the first answer that comes confirms this one.
    std::erase_if(m_entries, [&](const Entry& e) {
        return !e.waiting && e.request.device == request.device && e.request.address == request.address &&
               e.request.data == request.data;
    });
    Entry entry;
    entry.ticket = m_nextTicket++;
    // 0 is no ticket.
    if (m_nextTicket == 0) m_nextTicket = 1;
    entry.request = request;
    entry.store = store;
    m_entries.push_back(entry);
    return entry.ticket;
}

void CStoreAnswers::stopWaiting(UINT32 ticket, qint64 now) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.ticket == ticket; });
    if (it == m_entries.end()) return;
    // Read isAnswered before this call: an answered entry goes at once, and its ticket then reads
    // as unanswered.
    if (it->answered) {
        m_entries.erase(it);
        return;
    }
    it->waiting = false;
    it->givenUpAt = now;
}

void CStoreAnswers::forget(UINT32 ticket) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.ticket == ticket; });
}

CStoreAnswers::Heard CStoreAnswers::hear(int device, const VornEditorMidi_tollan::Address& address,
                                         const std::vector<UINT8>& data, qint64 now) {
    dropExpired(now);
    Heard heard;
    // Answered entries are passed over, so with tickets 5 and 6 waiting for the same store, the
    // first answer marks 5 and the next one 6.
    auto alike = [&](const Entry& e) { return !e.answered && e.request.address == address && e.request.data == data; };
    auto ownAnd = [&](bool waiting) {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return alike(e) && e.request.device == device && e.waiting == waiting;
        });
    };
    // The store waited for first, then the oldest given up.
    auto own = ownAnd(true);
    if (own == m_entries.end()) own = ownAnd(false);
    if (own != m_entries.end()) {
        heard.ticket = own->ticket;
        if (own->waiting) {
            // The entry stays listed so that isAnswered can report it until stopWaiting or forget
            // removes it.
            own->answered = true;
            heard.what = Heard::What::Answer;
            return heard;
        }
        heard.what = Heard::What::LateAnswer;
        // Copied before the erase, which invalidates the iterator; outcome and reason alone are
        // replaced.
        heard.ending = own->store;
        heard.ending.outcome = Transfer::Outcome::Done;
        heard.ending.reason = Transfer::Reason::AnsweredLate;
        m_entries.erase(own);
        return heard;
    }
    // The same data from another device confirms nothing: the entry notes that device and keeps
    // waiting for its own.
    auto other = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& e) { return alike(e) && e.waiting && e.request.device != device; });
    if (other != m_entries.end()) {
        other->otherDevice = device;
        heard.what = Heard::What::OtherDevice;
        heard.ticket = other->ticket;
    }
    return heard;
}

const CStoreAnswers::Entry* CStoreAnswers::find(UINT32 ticket) const {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.ticket == ticket; });
    return it == m_entries.end() ? nullptr : &*it;
}

bool CStoreAnswers::isAnswered(UINT32 ticket) const {
    const Entry* entry = find(ticket);
    return entry && entry->answered;
}

int CStoreAnswers::otherDevice(UINT32 ticket) const {
    const Entry* entry = find(ticket);
    // An unknown or removed ticket gives -1.
    return entry ? entry->otherDevice : -1;
}

void CStoreAnswers::dropExpired(qint64 now) {
    // Waiting entries never expire. One given up at 1000 is still kept at 1000 + kLateAnswerMs and
    // goes 1 later.
    std::erase_if(m_entries, [&](const Entry& e) { return !e.waiting && now - e.givenUpAt > kLateAnswerMs; });
}
