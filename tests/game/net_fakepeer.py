#!/usr/bin/env python3
# A hand-made peer that joins a real host over 127.0.0.1 and then misbehaves.
#
# Every datagram here is written out byte by byte, not by the engine's code,
# so the host's checks are tested against the wire form itself: the script
# joins as player 1 through the handshake and the set-up packets, plays valid
# tics, sends a burst of forged and malformed datagrams, and plays on. The
# host must drop what is bad, refuse what its own user could not do, and keep
# running the game. A second run joins two such peers to a game of three and
# has one speak another version and the other leave during set-up: the host
# drops each alone and goes on waiting.
#
# Usage: net_fakepeer.py QUORL QUORL_PK3 TESK2_WAD
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

HANDSHAKE = 0x30
HS_CONNECT, HS_ABORT, HS_ALLHERE, HS_CONNECTACK, HS_FULL, HS_ALLHEREACK, HS_GO = range(7)

NCMD_USERCMD = 1
NCMD_EMPTYUSERCMD = 2
NCMD_PRINT = 5
NCMD_CENTERPRINT = 6
NCMD_SERVERINFO = 9
NCMD_CHEAT = 10
NCMD_GIVE = 11
NCMD_SAY = 12
NCMD_CHANGEMAP = 14
NCMD_ADDBOT = 16
NCMD_FOVALL = 27
NCMD_AUTOSAVE = 42

MY_PLAYER = 1
VERSION = bytes([0xFF, 0x00, 0xD6])
MARK = b"FAKEPEER"

# An empty tic: consistency value, then "same command as before".
EMPTY_TIC = bytes([0, 0, NCMD_EMPTYUSERCMD])


class Failure(Exception):
    pass


def expand(value, reference):
    """An 8-bit tic number made whole against a reference tic number."""
    delta = value - (reference & 0xFF)
    result = (reference & ~0xFF) | value
    if delta > 64:
        result -= 256
    if delta < -64:
        result += 256
    return result


def tic_header(flags, first, count):
    """Flag byte, tic byte and the tic count as the flag bits carry it."""
    if count >= 3:
        return bytes([flags | 3, first & 0xFF, count - 3])
    return bytes([flags | count, first & 0xFF])


class Peer:
    def __init__(self, port):
        self.host = ("127.0.0.1", port)
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.setblocking(False)
        # A second socket: datagrams from an address the host does not know.
        self.stranger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.stranger.bind(("127.0.0.1", 0))
        self.next_tic = 0          # the next tic number this peer builds
        self.host_end = 0          # one past the host's last tic seen
        self.resend_from = None    # the host's request, expanded
        self.tics = {}             # tic number -> tic bytes, kept for resends
        self.sent = 0
        self.got_setup_done = False

    def send(self, data, stranger=False):
        (self.stranger if stranger else self.sock).sendto(bytes(data), self.host)
        self.sent += 1

    def receive_all(self):
        out = []
        while True:
            try:
                data, address = self.sock.recvfrom(2048)
            except BlockingIOError:
                return out
            except ConnectionRefusedError:
                raise Failure("the host's port refused a datagram (host gone?)")
            if address == self.host:
                out.append(data)

    # ---- handshake and set-up -------------------------------------------

    def handshake(self, deadline):
        acked = False
        allhere = False
        while time.monotonic() < deadline:
            if not acked:
                self.send([HANDSHAKE, HS_CONNECT])
            for data in self.receive_all():
                if len(data) < 2 or data[0] != HANDSHAKE:
                    continue
                kind = data[1]
                if kind == HS_CONNECTACK:
                    acked = True
                elif kind == HS_ALLHERE:
                    if len(data) < 4 or data[2] != 0 or data[3] != MY_PLAYER:
                        raise Failure("unexpected all-here message %s" % data.hex())
                    allhere = True
                    self.send([HANDSHAKE, HS_ALLHEREACK])
                elif kind == HS_GO:
                    if not allhere:
                        raise Failure("go before all-here")
                    return
                elif kind in (HS_ABORT, HS_FULL):
                    raise Failure("host refused the join (type %d)" % kind)
            time.sleep(0.05)
        raise Failure("handshake did not finish")

    def player_packet(self, mask, has_settings, player=MY_PLAYER):
        return (bytes([0x20, player]) + VERSION + struct.pack(">I", mask) +
                bytes([0x80 if has_settings else 0]))

    def forged_setup_packets(self):
        return [
            self.player_packet(0b11, False, player=0),   # claims the arbitrator's number
            self.player_packet(0b11, False, player=5),   # a player of no node
            bytes([0x20, MY_PLAYER]),                    # cut short
            bytes([0x21, 0]) + VERSION + struct.pack(">I", 0xFF) + b"\\name\\Forged\0",
            bytes([0x22, 0, 0, 0]) + b"MAP01\0" + struct.pack(">I", 1),   # factor 0
            bytes([0x22, 9, 7, 4]) + b"file:/etc/passwd\0" + struct.pack(">I", 1),
            bytes([0x23]),                               # "set-up over" from a non-arbitrator
        ]

    def set_up(self, deadline):
        known = 1 << MY_PLAYER
        settings = False
        forged = self.forged_setup_packets()
        while time.monotonic() < deadline:
            for data in self.receive_all():
                if not data or data[0] & 0xF0 != 0x20 or data[0] == HANDSHAKE:
                    continue
                if data[0] == 0x21 and len(data) >= 2 and data[1] == 0:
                    known |= 1
                elif data[0] == 0x22:
                    if len(data) < 4 or data[1] != 1:
                        raise Failure("unexpected settings packet %s" % data.hex())
                    settings = True
                elif data[0] == 0x23:
                    self.got_setup_done = True
                    return
            if forged:
                self.send(forged.pop(0))
            self.send(self.player_packet(known, settings))
            time.sleep(0.03)
        raise Failure("set-up did not finish")

    # ---- tics -------------------------------------------------------------

    def take_host_packets(self):
        for data in self.receive_all():
            if not data or data[0] & 0xA0:
                continue
            if len(data) < 2:
                continue
            flags = data[0]
            first = expand(data[1], self.host_end)
            pos = 2
            if flags & 0x40 and len(data) > pos:
                self.resend_from = expand(data[pos], self.next_tic)
                pos += 1
            count = flags & 3
            if count == 3 and len(data) > pos:
                count += data[pos]
            self.host_end = max(self.host_end, first + count)

    def tic_packet(self, first, end):
        body = b"".join(self.tics.get(t, EMPTY_TIC) for t in range(first, end))
        return tic_header(0, first, end - first) + body

    def send_tics(self):
        first = max(0, self.next_tic - 4)
        if self.resend_from is not None:
            first = max(min(first, self.resend_from), self.next_tic - 30, 0)
            self.resend_from = None
        if self.next_tic > first:
            self.send(self.tic_packet(first, self.next_tic))

    def play(self, seconds, commands=None):
        """Valid tics, paced by the host; commands: tic bytes for new tics."""
        end = time.monotonic() + seconds
        commands = list(commands or [])
        while time.monotonic() < end:
            self.take_host_packets()
            if self.next_tic < self.host_end + 4:
                self.tics[self.next_tic] = commands.pop(0) if commands else EMPTY_TIC
                self.next_tic += 1
            self.send_tics()
            time.sleep(1 / 35)
        if commands:
            raise Failure("the host stopped taking tics (%d commands unsent)" % len(commands))


def with_command(*command_bytes):
    """One tic carrying net commands before its user command."""
    return bytes([0, 0]) + b"".join(bytes(c) for c in command_bytes) + bytes([NCMD_EMPTYUSERCMD])


def refused_commands():
    """Net commands the host must refuse from player 1 without sv_cheats."""
    return [
        with_command([NCMD_CHEAT, 0]),                        # a cheat
        with_command([NCMD_CHEAT, 37]),                       # the freeze, not from the arbitrator
        with_command([NCMD_GIVE], b"health\0", [0, 100]),
        with_command([NCMD_ADDBOT, 0], MARK + b"BOT\0"),
        with_command([NCMD_CHANGEMAP], b"MAP01\0"),
        with_command([NCMD_FOVALL, 120]),
        with_command([NCMD_AUTOSAVE]),
        with_command([NCMD_PRINT], MARK + b"-PRINT\n\0"),
        with_command([NCMD_CENTERPRINT], MARK + b"-CENTER\0"),
        # A server setting as a bool variable: length-and-type byte, name, value.
        with_command([NCMD_SERVERINFO, 0x00 | len(b"sv_cheats")], b"sv_cheats", [1]),
    ]


def malformed_packets(peer):
    """Datagrams each wrong in one field, each carrying the tic the peer
    builds next, so that a packet the host took would have its tics run."""
    one = EMPTY_TIC
    out = []

    def add(data):
        out.append(data if callable(data) else (lambda _t, data=data: data))

    def at_tic(build):
        out.append(build)
    # Player lists and quitters from a node that is not the arbitrator.
    at_tic(lambda t: tic_header(0x10, t, 1) + bytes([2, 0]) + one + one)         # speaks for the host
    at_tic(lambda t: tic_header(0x10, t, 1) + bytes([2, 5]) + one + one)         # a player not in the game
    at_tic(lambda t: tic_header(0x10, t, 1) + bytes([2, 200]) + one + one)       # no such player
    at_tic(lambda t: tic_header(0x10, t, 1) + bytes([9, 0, 2, 3, 4, 5, 6, 7, 0]) + one * 9)   # more than 8
    at_tic(lambda t: tic_header(0x10, t, 1) + bytes([3, 1, 1]) + one * 3)        # itself, twice
    at_tic(lambda t: tic_header(0x08, t, 1) + bytes([1, 0]) + one)               # names the host as gone
    at_tic(lambda t: tic_header(0x08, t, 1) + bytes([1, MY_PLAYER]) + one)
    at_tic(lambda t: tic_header(0x08, t, 1) + bytes([9]) + bytes(9) + one)
    at_tic(lambda t: tic_header(0x08, t, 1) + bytes([1, 250]) + one)
    # The length walk.
    add(b"")                                                        # under the flag byte
    add(bytes([1]))                                                 # no tic byte
    at_tic(lambda t: tic_header(0, t, 1) + bytes([0, 0, 3, NCMD_EMPTYUSERCMD]))  # unknown id 3
    at_tic(lambda t: tic_header(0, t, 1) + bytes([0, 0, 200, NCMD_EMPTYUSERCMD]))
    at_tic(lambda t: tic_header(0, t, 1) + bytes([0, 0, NCMD_SAY, 0]) + b"no end")   # string without NUL
    at_tic(lambda t: tic_header(0, t, 1) + bytes([0, 0, NCMD_USERCMD, 0x7F, 1, 2]))  # packed past the end
    at_tic(lambda t: tic_header(0, t, 1) + one + b"\0")                          # one byte too many
    at_tic(lambda t: tic_header(0, t, 1) + one[:2])                              # one byte short
    at_tic(lambda t: tic_header(0, t, 2) + one)                                  # count says more tics
    at_tic(lambda t: tic_header(0, t, 3)[:2] + bytes([255]) + one * 3)           # extended count 258
    at_tic(lambda t: tic_header(0, t, 1)[:2] + bytes([NCMD_EMPTYUSERCMD]) * 1398)  # fills 1400 wrongly
    # Over 1400 bytes: the first 1400 make a whole packet with a chat line,
    # which must not be taken from a datagram that was cut short.
    def cut_short(t):
        head = tic_header(0, t, 1) + bytes([0, 0, NCMD_SAY, 0]) + MARK + b"-TRUNCATED"
        pad = 1400 - len(head) - 2
        return head + b"x" * pad + b"\0" + bytes([NCMD_EMPTYUSERCMD]) + b"y" * 100
    at_tic(cut_short)
    # Retransmit requests for tics long gone or not yet built.
    for offset in (-60, -40, 40, 60):
        at_tic(lambda t, offset=offset: bytes([0x41, t & 0xFF, (t + offset) & 0xFF]) + one)
    # Tic bytes out of the window: far back, and a gap ahead.
    at_tic(lambda t: tic_header(0, t - 50, 1) + one)
    at_tic(lambda t: tic_header(0, t + 50, 1) + one)
    # Set-up packets in the game, and handshake messages.
    for data in peer.forged_setup_packets():
        add(data)
    for data in ([HANDSHAKE], [HANDSHAKE, HS_CONNECT], [HANDSHAKE, HS_ABORT],
                 [HANDSHAKE, HS_ALLHERE, 200, 1], [0x31, HS_CONNECT]):
        add(bytes(data))
    return out


def stranger_packets(peer):
    """Exit, tic and handshake datagrams from an address that is no node."""
    t = peer.next_tic
    return [bytes([0x80, 0]), bytes([0x80, 0]) + struct.pack(">I", t), bytes([0x80]),
            tic_header(0, t, 1) + with_command([NCMD_CHEAT, 0]),
            bytes([HANDSHAKE, HS_CONNECT]), bytes([HANDSHAKE, HS_ABORT])]


def last_run_tic(path):
    last = -1
    try:
        with open(path, "r", errors="replace") as f:
            for line in f:
                m = re.match(r"run tic (\d+)", line)
                if m:
                    last = int(m.group(1))
    except FileNotFoundError:
        pass
    return last


def read(path):
    try:
        with open(path, "r", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Host:
    """The program under test, hosting a game from copies of the program,
    package and data in tmp, its output kept in out.txt and err.txt."""

    def __init__(self, quorl, pk3, wad, tmp, players, extra_args=()):
        for source, name in ((quorl, "quorl"), (pk3, "quorl.pk3"), (wad, "tesk2.wad")):
            shutil.copy2(source, os.path.join(tmp, name))
        self.tmp = tmp
        self.port = random.randint(20000, 40000)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        self.out = open(os.path.join(tmp, "out.txt"), "wb")
        self.err = open(os.path.join(tmp, "err.txt"), "wb")
        self.process = subprocess.Popen(
            [os.path.join(tmp, "quorl"), "-config", os.path.join(tmp, "q.ini"), "-frontend", "/nonexistent/menu",
             "-host", str(players), "-port", str(self.port)] + list(extra_args),
            stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err, cwd=tmp, env=env)

    def report(self):
        return "\n--- host stdout ---\n%s\n--- host stderr ---\n%s" % (
            read(os.path.join(self.tmp, "out.txt"))[-4000:], read(os.path.join(self.tmp, "err.txt"))[-2000:])

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(2)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.out.close()
        self.err.close()


def run(quorl, pk3, wad, tmp):
    started = Host(quorl, pk3, wad, tmp, 2, ["-debugfile"])
    host = started.process
    report = started.report
    peer = Peer(started.port)
    debug = os.path.join(tmp, "debug0.txt")

    try:
        time.sleep(0.3)
        peer.handshake(time.monotonic() + 15)
        peer.set_up(time.monotonic() + 10)
        peer.play(3)
        if last_run_tic(debug) < 20:
            raise Failure("the host ran no game with the peer (last run tic %d)" % last_run_tic(debug))

        # The bad phase: at most 300 datagrams within 10 seconds, with valid
        # tics around them so that the game goes on while they arrive.
        start = time.monotonic()
        bad = 0
        peer.play(0.5, refused_commands())
        bad += len(refused_commands())
        for build in malformed_packets(peer):
            peer.send(build(peer.next_tic))
            bad += 1
            peer.play(0.03)
        for data in stranger_packets(peer):
            peer.send(data, stranger=True)
            bad += 1
        peer.play(0.5)
        if bad > 300 or time.monotonic() - start > 10:
            raise Failure("the bad phase took %d datagrams in %.1f s" % (bad, time.monotonic() - start))
        after_bad = last_run_tic(debug)

        peer.play(3, [with_command([NCMD_SAY, 0], MARK + b"-HELLO\0")])
        if host.poll() is not None:
            raise Failure("the host exited with status %d" % host.returncode)
        os.kill(host.pid, 0)

        final = last_run_tic(debug)
        if final < after_bad + 35:
            raise Failure("the host's run tic stopped rising: %d after the bad phase, %d at the end" %
                          (after_bad, final))
    except Failure as failure:
        raise Failure(str(failure) + report())
    finally:
        started.stop()

    text = read(os.path.join(tmp, "out.txt"))
    if "---bad packet length" not in read(debug):
        raise Failure("debug0.txt has no bad packet length line" + report())
    for wanted_absent in ("Unknown net command", "left the game", "missed too many tics",
                          "is the new arbitrator", MARK.decode() + "-PRINT", MARK.decode() + "-CENTER",
                          MARK.decode() + "-TRUNCATED", MARK.decode() + "BOT", "sv_cheats changed"):
        if wanted_absent in text:
            raise Failure("host printed %r" % wanted_absent + report())
    # The chat line shows that this peer's net commands do run, so the ones
    # missing above were refused, not lost.
    if MARK.decode() + "-HELLO" not in text:
        raise Failure("the host never ran the peer's chat line" + report())
    for line in text.splitlines():
        if "cheat" in line.lower():
            raise Failure("host printed a cheat message: %r" % line + report())
    print("fake peer: %d datagrams sent, host ran to tic %d" % (peer.sent, final))


def handshake_all(peers, deadline):
    """Joins every peer through the handshake at once; each learns its player."""
    acked = set()
    done = set()
    players = {}
    while time.monotonic() < deadline:
        for i, peer in enumerate(peers):
            if i in done:
                continue
            if i not in acked:
                peer.send([HANDSHAKE, HS_CONNECT])
            for data in peer.receive_all():
                if len(data) < 2 or data[0] != HANDSHAKE:
                    continue
                if data[1] == HS_CONNECTACK:
                    acked.add(i)
                elif data[1] == HS_ALLHERE and len(data) >= 4:
                    players.setdefault(i, data[3])
                    peer.send([HANDSHAKE, HS_ALLHEREACK])
                elif data[1] == HS_GO and i in players:
                    done.add(i)
                elif data[1] in (HS_ABORT, HS_FULL):
                    raise Failure("host refused the join (type %d)" % data[1])
        if len(done) == len(peers):
            return [players[i] for i in range(len(peers))]
        time.sleep(0.05)
    raise Failure("handshake of %d peers did not finish" % len(peers))


def run_setup_refusals(quorl, pk3, wad, tmp):
    """Two joiners of a game of three: one of another version, one that
    leaves during set-up. Each is dropped alone and the host goes on
    waiting, telling each that it is out."""
    started = Host(quorl, pk3, wad, tmp, 3)
    host = started.process
    report = started.report
    stranger = Peer(started.port)
    leaver = Peer(started.port)

    try:
        time.sleep(0.3)
        players = handshake_all([stranger, leaver], time.monotonic() + 15)
        other_version = bytes([0x20, players[0], 0xFF, 0x00, 0xD5]) + struct.pack(">I", 1 << players[0]) + b"\0"
        stranger.send(other_version)
        leaver.send([0x80, 0])
        told_out = set()
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            for i, peer in enumerate((stranger, leaver)):
                if any(data[:1] == b"\x80" for data in peer.receive_all()):
                    told_out.add(i)
            time.sleep(0.05)
        if host.poll() is not None:
            raise Failure("the waiting host exited with status %d" % host.returncode)
        if told_out != {0, 1}:
            raise Failure("the host told only peers %s that they are out" % sorted(told_out))
    except Failure as failure:
        raise Failure(str(failure) + report())
    finally:
        started.stop()

    text = read(os.path.join(tmp, "out.txt"))
    for wanted in ("Node 1 (player %d) left the set-up: Different Quorl versions cannot play a net game" %
                   (players[0] + 1),
                   "Node 2 (player %d) left the set-up: it left" % (players[1] + 1)):
        if wanted not in text:
            raise Failure("host did not print %r" % wanted + report())
    print("fake peers: both dropped during set-up, the host kept waiting")


def main():
    if len(sys.argv) != 4:
        print("usage: net_fakepeer.py QUORL QUORL_PK3 TESK2_WAD", file=sys.stderr)
        return 2
    for scenario in (run, run_setup_refusals):
        tmp = tempfile.mkdtemp(prefix="fakepeer-")
        try:
            scenario(sys.argv[1], sys.argv[2], sys.argv[3], tmp)
        except Failure as failure:
            print("FAIL: %s" % failure, file=sys.stderr)
            return 1
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
