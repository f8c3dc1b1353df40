#!/usr/bin/python3
# Reads a copied part (the clipboard's bytes in the file named by the first
# argument) with struct: four blocks, each behind a signed 32-bit little-endian
# length. Prints one "block <n> <length> <sha1 of the block>" line per block,
# then "exact" when the blocks use up every byte, or what went wrong.
import hashlib
import struct
import sys

with open(sys.argv[1], "rb") as source:
    data = source.read()

offset = 0
for number in range(1, 5):
    if len(data) - offset < 4:
        print("missing length of block", number)
        sys.exit(1)
    (length,) = struct.unpack_from("<i", data, offset)
    offset += 4
    if length < 0 or length > len(data) - offset:
        print("bad length", length, "of block", number)
        sys.exit(1)
    block = data[offset:offset + length]
    offset += length
    print("block", number, length, hashlib.sha1(block).hexdigest())

if offset == len(data):
    print("exact")
else:
    print("leftover", len(data) - offset)
