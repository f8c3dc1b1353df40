#!/usr/bin/python3
"""Independent check of the filter graph's column gains.

Reads cases written by the filter graph test, one per line:
    type cutoff resonance distance count freqMin freqMax g0 g1 ... g(count-1)
(gains in 1/512 dB), rebuilds every filter type's digital sections from
their coefficients and evaluates them with scipy.signal.freqz at each
column's frequency. Prints one line per disagreement and a summary line;
exits 0 when all agree, 1 when some do not, 3 when scipy is missing.
"""
import math
import sys

try:
    import numpy as np
    from scipy.signal import freqz
except ImportError:
    print("scipy-missing")
    sys.exit(3)

PI = 3.1415926535
RATE = 44100.0
NYQUIST = 22050.0
# Agreement: one unit (1/512 dB) plus one for the truncation of the stored value.
TOLERANCE = 2.0
# Deep notches are numerically meaningless as absolute levels: not compared.
FLOOR_DB = -200.0


def hz(cutoff):
    return 0.88355125 * 2.0 ** (cutoff / 25.6)


def coefficient(frequency):
    return 2.0 * math.sin(PI * frequency / RATE)


def svf(numerator, k, q):
    return numerator, [1.0, k * q + k * k - 2.0, 1.0 - k * q]


def lpf(k, q):
    return svf([k * k, 0.0, 0.0], k, q)


def bpf(k, q):
    return svf([k, -k, 0.0], k, q)


def hpf(k, q):
    return svf([1.0, -2.0, 1.0], k, q)


def bef(k, q):
    return svf([1.0, k * k - 2.0, 1.0], k, q)


def lpf1(k):
    return [k, 0.0], [1.0, -(1.0 - k)]


def response(section, omegas):
    b, a = section
    _, h = freqz(b, a, worN=omegas)
    return h


def db(h):
    with np.errstate(divide="ignore"):
        return 20.0 * np.log10(np.abs(h))


def expected_gains(kind, cutoff, resonance, distance, count, fmin, fmax):
    q = 10.0 ** (((16 - resonance) * 0.375) / 20.0)
    q2 = 10.0 ** 0.3
    fa = hz(cutoff)
    ka = coefficient(fa)
    if kind == 9:
        r = 2.0 ** (((distance * 2400.0) / 127.0) / 1200.0)
        ka = coefficient(fa / r)
        fb = fa * r
    elif kind == 3:
        fb = fa * 2.0 ** 3.3041666666666667
    else:
        d = 128 if distance == 255 else distance - 128
        offset = math.floor(((d * 75.0) / 1200.0) * 128.0 / 5.0 + 0.5)
        fb = hz(cutoff + offset)
    fb = min(fb, NYQUIST)
    kb = coefficient(fb)

    xs = [math.floor((fmax - fmin) * i / count + fmin + 0.5) for i in range(count)]
    omegas = np.array([PI * 2.0 * hz(x) / RATE for x in xs])

    def cascade(*sections):
        return sum(db(response(s, omegas)) for s in sections)

    def parallel(first, second):
        return db(response(first, omegas) + response(second, omegas))

    table = {
        0: lambda: 2.0 * cascade(lpf(ka, q)),
        1: lambda: cascade(lpf(ka, q), lpf(ka, q2)),
        2: lambda: cascade(lpf(ka, q), lpf1(ka)),
        3: lambda: cascade(lpf(kb, q), lpf1(ka)),
        4: lambda: cascade(lpf(ka, q)),
        5: lambda: cascade(lpf1(ka)),
        6: lambda: 2.0 * cascade(hpf(ka, q)),
        7: lambda: cascade(hpf(ka, q)),
        8: lambda: 2.0 * cascade(bpf(ka, q)),
        9: lambda: cascade(hpf(ka, q2), lpf(kb, q2)),
        10: lambda: cascade(bpf(ka, q)),
        11: lambda: 2.0 * cascade(bef(ka, q)),
        12: lambda: cascade(bef(ka, q)),
        13: lambda: parallel(lpf(ka, q), lpf(kb, q)),
        14: lambda: parallel(hpf(ka, q), hpf(kb, q)),
        15: lambda: parallel(bpf(ka, q), bpf(kb, q)),
        16: lambda: cascade(bef(ka, q), bef(kb, q)),
        17: lambda: parallel(lpf(ka, q), bpf(kb, q)),
    }
    if kind not in table:
        return np.zeros(count)
    return table[kind]()


def main():
    if len(sys.argv) != 2:
        print("usage: filter_response_check.py CASES")
        return 2
    compared = skipped = bad = 0
    with open(sys.argv[1]) as cases:
        for line in cases:
            fields = [int(v) for v in line.split()]
            if not fields:
                continue
            kind, cutoff, resonance, distance, count, fmin, fmax = fields[:7]
            stored = fields[7:]
            if len(stored) != count:
                print("case %s: %d gains for %d columns" % (fields[:7], len(stored), count))
                bad += 1
                continue
            expected = expected_gains(kind, cutoff, resonance, distance, count, fmin, fmax)
            for column, (want, got) in enumerate(zip(expected, stored)):
                if not math.isfinite(want) or want < FLOOR_DB:
                    skipped += 1
                    continue
                compared += 1
                if abs(want * 512.0 - got) > TOLERANCE:
                    bad += 1
                    if bad <= 40:
                        print("type %d cutoff %d resonance %d distance %d column %d: scipy %.4f dB, stored %d/512"
                              % (kind, cutoff, resonance, distance, column, want, got))
    print("compared %d skipped %d disagreeing %d" % (compared, skipped, bad))
    return 0 if bad == 0 and compared > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
