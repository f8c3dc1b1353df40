#!/usr/bin/env python3
"""Where each picture of a PDF made by Qt's PDF writer is drawn.

Prints one line per picture drawn: the page's own transform (the scale from
the writer's pixels to points and the text area's corner, in points) and the
picture's (its scale and its corner in the writer's pixels), then its size:
    <sx> <sy> <x0> <y0> | <a> <d> <e> <f> <width> <height>
Reads every Flate stream of the file; streams that draw no picture are skipped.
"""
import re
import sys
import zlib

NUMBER = rb'([-\d.]+)'
PAGE = re.compile(NUMBER + rb' 0 0 ' + NUMBER + rb' ' + NUMBER + rb' ' + NUMBER + rb' cm')
PICTURE = re.compile(NUMBER + rb' 0 0 ' + NUMBER + rb' ' + NUMBER + rb' ' + NUMBER +
                     rb' cm\n(\d+) 0 0 -(\d+) 0 \d+ cm /Im\d+ +Do')


def main(path):
    data = open(path, 'rb').read()
    for start in re.finditer(rb'stream\r?\n', data):
        end = data.find(b'endstream', start.end())
        try:
            content = zlib.decompress(data[start.end():end])
        except zlib.error:
            continue
        pictures = list(PICTURE.finditer(content))
        if not pictures:
            continue
        page = PAGE.search(content)
        if page is None:
            print('no page transform before a picture')
            continue
        for picture in pictures:
            print(' '.join(x.decode() for x in page.groups()), '|', ' '.join(x.decode() for x in picture.groups()))


if __name__ == '__main__':
    main(sys.argv[1])
