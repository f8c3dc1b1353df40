#!/usr/bin/python3
# Checks the voice block with struct, apart from the editor's own code.
#   make <file>: writes a block of two voices with known fields.
#   read <file>: prints the header line "header <source> <whole> <mixed> <reserved> <drum> <count>"
#                and one "record <bank> <number> <n> <d> <name> <data hex>" line per record,
#                then "exact" when the records use up every byte, or what went wrong.
import struct
import sys

HEADER = "<IBB2xII"
RECORD = "<IIII"


def make(path):
    records = [(9, 5, b"3:0:MyPad", bytes([1, 2, 3, 4])), (12, 127, b"7:2:Kit", bytes(range(10, 20)))]
    block = struct.pack(HEADER, 0x5A17C0DE, 0, 1, 0, len(records))
    for bank, number, name, data in records:
        block += struct.pack(RECORD, bank, number, len(name) + 1, len(data)) + name + b"\0" + data
    with open(path, "wb") as target:
        target.write(block)


def read(path):
    with open(path, "rb") as source:
        data = source.read()
    if len(data) < struct.calcsize(HEADER):
        print("short header")
        return 1
    source_token, whole, mixed, drum, count = struct.unpack_from(HEADER, data, 0)
    print("header", source_token, whole, mixed, data[6] | (data[7] << 8), drum, count)
    offset = struct.calcsize(HEADER)
    for index in range(count):
        if len(data) - offset < struct.calcsize(RECORD):
            print("record", index + 1, "head missing")
            return 1
        bank, number, n, d = struct.unpack_from(RECORD, data, offset)
        offset += struct.calcsize(RECORD)
        if n + d > len(data) - offset:
            print("record", index + 1, "past the end")
            return 1
        name = data[offset:offset + n]
        if n and not name.endswith(b"\0"):
            print("record", index + 1, "name not terminated")
            return 1
        offset += n
        print("record", bank, number, n, d, name[:-1].decode("ascii") if n else "-", data[offset:offset + d].hex())
        offset += d
    print("exact" if offset == len(data) else "leftover %d" % (len(data) - offset))
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
        sys.exit(0)
    sys.exit(read(sys.argv[2]))
