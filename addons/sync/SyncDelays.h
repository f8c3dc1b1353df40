#pragma once
// The add-on's deferred calls and timers in one table, so a test can scale
// them down instead of waiting for them.
struct SyncDelays_tollan {
    int closeAfterRunMs = 500;   // a complete run closes the dialog after this
    int restartMs = 1;           // a restart starts again after this
    int reopenAllowedMs = 2000;  // the editor core may reopen the dialog after this
    int glowTickMs = 100;        // one step of the glow around Start and OK
    int flagRetryMs = 200;       // a start waiting for the transfer flag looks again after this

    // The table every page reads; user-interface thread only.
    static SyncDelays_tollan& current() {
        static SyncDelays_tollan delays;
        return delays;
    }
};
