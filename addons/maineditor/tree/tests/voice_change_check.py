#!/usr/bin/python3
# Decodes the messages the voice library made the editor send (one message per
# line of standard input, hex bytes) with mido: one line per message, its type
# and, for system exclusive messages, the data bytes in hex.
import sys

import mido

for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    try:
        message = mido.Message.from_bytes(bytes.fromhex(line))
    except (ValueError, TypeError) as error:
        print("invalid", line, error)
        continue
    if message.type == "sysex":
        print("sysex", bytes(message.data).hex())
    else:
        print(message.type)
