#!/usr/bin/env python3
# Writes a small demo for runs of the engine from the shell: one player on the
# given map for the given number of tics. Without --cmd the player does
# nothing; each --cmd TIC:FORWARD,SIDE,YAW,BUTTONS gives every tic from TIC on
# that command (moves as the tic command carries them, 256 per unit), each
# packed against the command of the tic before. Each --net TIC:HEX puts those
# net-command bytes in the player's entry of that tic, before its command.
# --vars TEXT (a \name\value list) gives the server settings the demo starts
# with.
#   mkdemo.py out.lmp MAP01 350 --cmd 0:6400,0,0,0 --cmd 120:0,2560,300,0
#   mkdemo.py out.lmp MAP01 140 --net 70:0f
#   mkdemo.py out.lmp MAP45 105 --vars '\deathmatch\1'
import argparse
import struct
import sys

NCMD_USERCMD = 1
NCMD_EMPTYUSERCMD = 2
NCMD_DEMOSTOP = 7

# Fields of a packed command after its flag byte, in wire order: the flag
# bit, the field and its width in bytes.
WIRE_FIELDS = (
    (0x01, "buttons", 1),
    (0x02, "pitch", 2),
    (0x04, "yaw", 2),
    (0x08, "forward", 2),
    (0x10, "side", 2),
    (0x20, "up", 2),
    (0x40, "roll", 2),
)
ZERO = {"buttons": 0, "pitch": 0, "yaw": 0, "forward": 0, "side": 0, "up": 0, "roll": 0}


def chunk(ident, data):
    pad = b"\0" if len(data) & 1 else b""
    return ident + struct.pack(">I", len(data)) + data + pad


def packed_item(cmd, basis):
    flags = 0
    fields = b""
    for bit, name, width in WIRE_FIELDS:
        if cmd[name] == basis[name]:
            continue
        flags |= bit
        fields += struct.pack(">B" if width == 1 else ">h", cmd[name])
    if flags == 0:
        return bytes([NCMD_EMPTYUSERCMD])
    return bytes([NCMD_USERCMD, flags]) + fields


def body(tics, commands, net):
    out = b""
    basis = dict(ZERO)
    current = dict(ZERO)
    for tic in range(tics):
        if tic in commands:
            current = commands[tic]
        out += net.get(tic, b"") + packed_item(current, basis)
        basis = current
    return out + bytes([NCMD_DEMOSTOP])


def demo(map_name, tics, commands, net, variables):
    header = struct.pack(">HH", 521, 515) + map_name.encode()[:8].ljust(8, b"\0")
    header += struct.pack(">I", 0) + b"\0"
    form = b"QLEM" + chunk(b"QLHD", header) + chunk(b"UINF", b"\0\\name\\Player\0")
    form += chunk(b"VARS", variables + b"\0") + chunk(b"COMP", struct.pack(">I", 0))
    form += chunk(b"BODY", body(tics, commands, net))
    return b"FORM" + struct.pack(">I", len(form)) + form


def in_range(text, low, high, what):
    value = int(text, 0)
    if not low <= value <= high:
        raise ValueError("%s %d is outside %d..%d" % (what, value, low, high))
    return value


def parse_command(text):
    tic, sep, values = text.partition(":")
    parts = values.split(",")
    if not sep or len(parts) != 4:
        raise ValueError("a command is TIC:FORWARD,SIDE,YAW,BUTTONS, not %r" % text)
    cmd = dict(ZERO)
    cmd["forward"] = in_range(parts[0], -32768, 32767, "forward")
    cmd["side"] = in_range(parts[1], -32768, 32767, "side")
    cmd["yaw"] = in_range(parts[2], -32768, 32767, "yaw")
    cmd["buttons"] = in_range(parts[3], 0, 255, "buttons")
    return in_range(tic, 0, 1 << 30, "tic"), cmd


def parse_net(text):
    tic, sep, data = text.partition(":")
    if not sep or not data:
        raise ValueError("net bytes are TIC:HEX, not %r" % text)
    try:
        payload = bytes.fromhex(data)
    except ValueError:
        raise ValueError("%r is not hexadecimal" % data) from None
    return in_range(tic, 0, 1 << 30, "tic"), payload


def parse_vars(text):
    # The chunk's text ends at its first NUL; the reader takes names and
    # values in pairs, each after a backslash.
    if "\0" in text:
        raise ValueError("server settings cannot hold a NUL")
    if text and (not text.startswith("\\") or text.count("\\") % 2 != 0):
        raise ValueError("server settings are \\name\\value pairs, not %r" % text)
    return text.encode("latin-1")


def main():
    parser = argparse.ArgumentParser(description="Writes a one-player demo.")
    parser.add_argument("out")
    parser.add_argument("map")
    parser.add_argument("tics", type=int)
    parser.add_argument("--cmd", action="append", default=[], metavar="TIC:FORWARD,SIDE,YAW,BUTTONS")
    parser.add_argument("--net", action="append", default=[], metavar="TIC:HEX")
    parser.add_argument("--vars", default="", metavar="TEXT")
    args = parser.parse_args()
    if args.tics < 0:
        sys.exit("mkdemo.py: the tic count cannot be negative")
    commands = {}
    net = {}
    try:
        for text in args.cmd:
            tic, cmd = parse_command(text)
            commands[tic] = cmd
        for text in args.net:
            tic, payload = parse_net(text)
            net[tic] = net.get(tic, b"") + payload
        variables = parse_vars(args.vars)
    except (ValueError, UnicodeEncodeError) as error:
        sys.exit("mkdemo.py: %s" % error)
    with open(args.out, "wb") as out:
        out.write(demo(args.map, args.tics, commands, net, variables))


if __name__ == "__main__":
    main()
