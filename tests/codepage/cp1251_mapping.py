"""Writes Python's own Windows-1251 mapping, one line per byte: the byte and
its character in hex, or "-" where the code page defines none. The codepage
test compares the game's table with it; under Wine it reads the file made
here on the host."""
import sys

with open(sys.argv[1], "w", encoding="ascii") as out:
    for byte in range(256):
        try:
            out.write("%02x %x\n" % (byte, ord(bytes([byte]).decode("cp1251"))))
        except UnicodeDecodeError:
            out.write("%02x -\n" % byte)
