#pragma once
// Compile-time builders for value-name lists whose texts follow a rule: the texts
// are written into a constant character table and the list is an array of
// pointers into it, so a list is generated from its rule instead of typed.
#include "instrument/model/TextTableNumbers.h"
#include "tollan_types.h"

#include <array>

namespace CMA_tollan::texttable {

// Texts of N entries, each at most W - 1 characters.
template <UINT32 N, UINT32 W> struct Texts {
    char text[N][W]{};
};

// Appends to one fixed-size entry; running past its end stops the compilation.
template <UINT32 W> class Writer {
public:
    constexpr explicit Writer(char (&out)[W]) : out_(out) {}

    constexpr Writer& put(char c) {
        if (length_ + 1 >= W) throw "text longer than its table's width";
        out_[length_++] = c;
        out_[length_] = 0;
        return *this;
    }
    constexpr Writer& put(char const* s) {
        while (*s) put(*s++);
        return *this;
    }
    // Decimal digits of n, at least minDigits of them (leading zeros).
    constexpr Writer& number(UINT32 n, UINT32 minDigits = 1) {
        char digits[12]{};
        UINT32 count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count < minDigits) digits[count++] = '0';
        while (count > 0) put(digits[--count]);
        return *this;
    }
    // n with its sign always written ("+0" for zero).
    constexpr Writer& signedNumber(SINT32 n) {
        put(n < 0 ? '-' : '+');
        return number(static_cast<UINT32>(n < 0 ? -n : n));
    }
    // A fixed-point number given in units of 10^-decimals.
    constexpr Writer& fixed(SINT32 scaled, UINT32 decimals, bool sign) {
        if (scaled < 0)
            put('-');
        else if (sign)
            put('+');
        UINT32 magnitude = static_cast<UINT32>(scaled < 0 ? -scaled : scaled);
        UINT32 unit = 1;
        for (UINT32 i = 0; i < decimals; ++i) unit *= 10;
        number(magnitude / unit);
        if (decimals > 0) {
            put('.');
            number(magnitude % unit, decimals);
        }
        return *this;
    }

    // A double as "%.*f" writes it ("%+.*f" with sign): its exact value rounded
    // half to even.
    constexpr Writer& decimal(double value, UINT32 decimals, bool sign = false) {
        if (signBit(value))
            put('-');
        else if (sign)
            put('+');
        const UINT64 scaled = scaledMagnitude(value, decimals);
        UINT64 unit = 1;
        for (UINT32 i = 0; i < decimals; ++i) unit *= 10;
        if (scaled / unit > 0xFFFFFFFFu) throw "number too large for a text table";
        number(static_cast<UINT32>(scaled / unit));
        if (decimals > 0) {
            put('.');
            number(static_cast<UINT32>(scaled % unit), decimals);
        }
        return *this;
    }

private:
    char (&out_)[W];
    UINT32 length_ = 0;
};

template <UINT32 N, UINT32 W, class Rule> constexpr Texts<N, W> make(Rule rule) {
    Texts<N, W> t{};
    for (UINT32 p = 0; p < N; ++p) {
        Writer<W> w(t.text[p]);
        rule(p, w);
    }
    return t;
}

// The pointer list over a text table with static storage.
template <auto const& T> constexpr auto pointers() {
    constexpr UINT32 n = sizeof(T.text) / sizeof(T.text[0]);
    std::array<char const*, n> list{};
    for (UINT32 p = 0; p < n; ++p) list[p] = T.text[p];
    return list;
}

// Rounds |numerator / denominator| half away from zero and gives it the sign of
// the numerator.
constexpr SINT32 roundHalfAway(SINT32 numerator, SINT32 denominator) {
    SINT32 magnitude = numerator < 0 ? -numerator : numerator;
    SINT32 rounded = (magnitude * 2 + denominator) / (denominator * 2);
    return numerator < 0 ? -rounded : rounded;
}

} // namespace CMA_tollan::texttable
