/*
 * Builds, recognizes and splits net paths: a marker, one separator character, then user, password,
 * host and share with that separator between them. The separator is stored right after the marker,
 * so parsing needs no fixed one.
 */
#include "contents/server/NetPath.h"

#include <cstring>

namespace ContSrv_tollan {

namespace {

constexpr std::size_t MarkerLength = sizeof NetpathMarker - 1;

} // namespace

bool Netpath::is_netpath(char const* text) {
    return text && std::strstr(text, NetpathMarker);
}

// Appends to out, and leaves it untouched when answering -1. The first capital letter found in no
// part becomes the separator: user "A", host "B" and share "s" rule out A and B, so "CACCBCs"
// follows the marker.
int Netpath::generate(char const* user, char const* password, char const* host, char const* share,
                      std::string& out) {
    (void)password; // never written: the login lives in memory only
    char const* parts[] = {user ? user : "", host ? host : "", share ? share : ""};
    for (char const* part : parts)
        if (std::strchr(part, '/')) return -1;
    for (char separator = 'A'; separator <= 'Z'; ++separator) {
        bool used = false;
        for (char const* part : parts)
            used = used || std::strchr(part, separator);
        if (used) continue;
        out += NetpathMarker;
        out += separator;
        out += parts[0];
        out += separator; // the empty password part
        out += separator;
        out += parts[1];
        out += separator;
        out += parts[2];
        return 0;
    }
    return -1;
}

// The parts are assigned as they are found, so a text that breaks off after the user has already
// changed that string when -1 is returned.
int Netpath::parse(char const* text, std::string& user, std::string& password, std::string& host,
                   std::string& share) {
    if (!text || !*text) return -1;
    char const* marker = std::strstr(text, NetpathMarker);
    if (!marker) return -1;
    char const* at = marker + MarkerLength;
    if (!*at) return -1;
    char const separator = *at++;
    std::string* parts[] = {&user, &password, &host};
    for (std::string* part : parts) {
        char const* end = std::strchr(at, separator);
        if (!end) return -1;
        part->assign(at, static_cast<std::size_t>(end - at));
        at = end + 1;
    }
    // The share is all that remains, so it may contain the separator character itself.
    share = at;
    return 0;
}

int Netpath::to_dispstr(char const* text, std::string& out) {
    if (!text || !*text) return -1;
    char const* marker = std::strstr(text, NetpathMarker);
    if (!marker) {
        out = text;
        return -1;
    }
    std::string user, password, host, share;
    // A marker whose parts cannot be split still answers 0, with the text shown as it is.
    if (parse(marker, user, password, host, share) != 0) {
        out = text;
        return 0;
    }
    out.append(text, static_cast<std::size_t>(marker - text));
    out += host;
    out += '_';
    out += share;
    return 0;
}

} // namespace ContSrv_tollan
