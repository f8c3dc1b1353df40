#!/usr/bin/python3
# Reads the part tree's page block with struct, apart from the editor's own code.
#   read <file>: prints "header <voice mode> <voice type> <count>", then one line per
#                record: "int <address> <value>", "text <address> <text hex>" or
#                "other <type> <address>", then "exact" when the records use up every
#                byte, or what went wrong.
import struct
import sys

WORD = "<i"


def word(data, at):
    if at + 4 > len(data):
        raise ValueError("word past end at %d" % at)
    return struct.unpack_from(WORD, data, at)[0], at + 4


def counted(data, at):
    length, at = word(data, at)
    if length < 0 or at + length > len(data):
        raise ValueError("bad length %d at %d" % (length, at))
    return data[at:at + length], at + length


def read(path):
    with open(path, "rb") as source:
        data = source.read()
    try:
        mode, at = word(data, 0)
        voice_type, at = word(data, at)
        count, at = word(data, at)
        print("header", mode, voice_type, count)
        for _ in range(count):
            kind, at = word(data, at)
            key, at = counted(data, at)
            address = key.decode("ascii")
            if kind == 2:
                value, at = word(data, at)
                print("int", address, value)
            elif kind == 10:
                text, at = counted(data, at)
                print("text", address, text.hex())
            else:
                print("other", kind, address)
    except ValueError as error:
        print("error", error)
        return 1
    print("exact" if at == len(data) else "trailing %d" % (len(data) - at))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "read":
        print("usage: page_clipboard_check.py read <file>", file=sys.stderr)
        sys.exit(2)
    sys.exit(read(sys.argv[2]))
