#!/usr/bin/env python3
# Writes a small demo for runs of the engine from the shell: one player who
# does nothing for the given number of tics on the given map.
#   mkdemo.py out.lmp MAP01 350
import struct
import sys


def chunk(ident, data):
    pad = b"\0" if len(data) & 1 else b""
    return ident + struct.pack(">I", len(data)) + data + pad


def demo(map_name, tics):
    header = struct.pack(">HH", 521, 515) + map_name.encode()[:8].ljust(8, b"\0")
    header += struct.pack(">I", 0) + b"\0"
    body = b"\2" * tics + b"\7"
    form = b"QLEM" + chunk(b"QLHD", header) + chunk(b"UINF", b"\0\\name\\Player\0")
    form += chunk(b"VARS", b"\0") + chunk(b"COMP", struct.pack(">I", 0)) + chunk(b"BODY", body)
    return b"FORM" + struct.pack(">I", len(form)) + form


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: mkdemo.py out.lmp MAP tics")
    with open(sys.argv[1], "wb") as out:
        out.write(demo(sys.argv[2], int(sys.argv[3])))


if __name__ == "__main__":
    main()
