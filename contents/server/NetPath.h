#pragma once
// Net paths: the names of the folders into which network shares are mounted. A
// marker, a separator letter and four parts (user, password, host, share). The
// password part is always written empty: a password never ends up in a path.
#include <string>

namespace ContSrv_tollan {

inline constexpr char NetpathMarker[] = "__smb";

class Netpath {
public:
    static bool is_netpath(char const* text);
    // Appends the net path of the four parts to out: 0; -1 with out unchanged when
    // no separator letter is free or a part holds a "/" (it would leave the folder).
    static int generate(char const* user, char const* password, char const* host, char const* share,
                        std::string& out);
    // 0 with the four parts; -1 when the text is null, empty or not a complete net
    // path (parts found before the failure stay stored).
    static int parse(char const* text, std::string& user, std::string& password, std::string& host,
                     std::string& share);
    // The display form: the text before the marker, then host "_" share.
    static int to_dispstr(char const* text, std::string& out);
};

} // namespace ContSrv_tollan
