#!/usr/bin/env python3
# Checks the demo writer for shell runs: --vars puts its settings into the
# VARS chunk with the ending NUL, no --vars leaves the chunk empty, and
# settings that are no \name\value list are refused without a file.
import os
import struct
import subprocess
import sys
import tempfile

WRITER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mkdemo.py")


def chunks(form):
    assert form[:4] == b"FORM" and form[8:12] == b"QLEM", form[:12]
    at = 12
    found = {}
    while at + 8 <= len(form):
        ident = form[at:at + 4]
        (length,) = struct.unpack(">I", form[at + 4:at + 8])
        found[ident] = form[at + 8:at + 8 + length]
        at += 8 + length + (length & 1)
    return found


def write(directory, *options):
    out = os.path.join(directory, "d.lmp")
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run([sys.executable, WRITER, out, "MAP45", "3"] + list(options),
                         capture_output=True, text=True, timeout=30)
    data = open(out, "rb").read() if os.path.exists(out) else None
    return run.returncode, run.stderr, data


def main():
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        cases = [
            ((), b"\0"),
            (("--vars", "\\deathmatch\\1"), b"\\deathmatch\\1\0"),
            (("--vars", "\\deathmatch\\1\\dmflags\\1024"), b"\\deathmatch\\1\\dmflags\\1024\0"),
        ]
        for options, want in cases:
            status, err, data = write(directory, *options)
            got = chunks(data)[b"VARS"] if status == 0 and data else None
            if got != want:
                failures.append("%r: VARS %r, wanted %r (%s)" % (options, got, want, err.strip()))
        for bad in ("deathmatch", "\\deathmatch", "\\a\\b\\c"):
            status, err, data = write(directory, "--vars", bad)
            if status == 0 or data is not None or "\\name\\value" not in err:
                failures.append("%r was taken: status %d, %r" % (bad, status, err.strip()))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
