#!/usr/bin/python3
# Decodes the note messages the keyboard panel wrote (one message per line,
# hex bytes) with mido, one decoded message per output line.
import sys

import mido

with open(sys.argv[1]) as cases:
    for line in cases:
        line = line.strip()
        if not line:
            continue
        data = bytes.fromhex(line)
        try:
            message = mido.Message.from_bytes(data)
        except (ValueError, TypeError) as error:
            print("invalid", line, error)
            continue
        print(message.type, "channel=%d" % message.channel, "note=%d" % message.note,
              "velocity=%d" % message.velocity)
