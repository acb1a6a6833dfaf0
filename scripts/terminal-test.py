#!/usr/bin/python3 -I
"""The game played in a real terminal: tmux, with no display.

Run by scripts/test-terminal.sh (see there). Each check runs the game from a
scratch copy of the run folder in a tmux pane of its own, reads the pane with
capture-pane and types with send-keys, and checks after the game has ended
that the terminal is as the game found it: the same settings (stty -g), the
main screen back (not the full screen's own buffer) and the cursor shown.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

FAILURES = []
PICTURE_ROWS = 30


def fail(message):
    FAILURES.append(message)
    print("test-terminal: FAILED: " + message, flush=True)


class Tmux:
    """A tmux server of the test's own, its socket in the scratch folder."""

    def __init__(self, folder):
        self.folder = folder
        self.base = ["tmux", "-S", os.path.join(folder, "tmux.sock"), "-f", "/dev/null"]

    def run(self, *args, check=False):
        return subprocess.run(self.base + list(args), capture_output=True, text=True, check=check)

    def start(self, name, columns, rows, command, environment=None):
        """A session running `command` in the scratch folder, followed by what
        the test reads back: its exit status and the terminal's settings."""
        script = os.path.join(self.folder, name + ".sh")
        with open(script, "w") as out:
            out.write("cd %s\n" % self.folder)
            for key, value in (environment or {}).items():
                out.write("export %s=%s\n" % (key, value))
            out.write("stty -g > %s.stty-before\n" % name)
            out.write("%s\n" % command)
            out.write("echo $? > %s.status\n" % name)
            out.write("stty -g > %s.stty-after\n" % name)
            out.write("printf '\\nSESSION OVER\\n'\n")
            out.write("exec sleep 600\n")
        self.run("new-session", "-d", "-s", name, "-x", str(columns), "-y", str(rows),
                 "env -u DISPLAY TERM=tmux-256color sh %s" % script, check=True)

    def text(self, name, escapes=False):
        # -J: a line the pane wrapped is one line again.
        args = ["capture-pane", "-p", "-J", "-t", name] + (["-e"] if escapes else [])
        return self.run(*args).stdout

    def lines(self, name):
        return self.text(name).split("\n")

    def keys(self, name, *keys):
        self.run("send-keys", "-t", name, *keys)

    def query(self, name, what):
        return self.run("display-message", "-p", "-t", name, what).stdout.strip()

    def wait_for(self, name, text, seconds=10.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if text in self.text(name):
                return True
            time.sleep(0.05)
        return False

    def game_pid(self, name):
        """The game: the child of the pane's shell."""
        shell = self.query(name, "#{pane_pid}")
        children = subprocess.run(["ps", "-o", "pid=", "--ppid", shell], capture_output=True,
                                  text=True).stdout.split()
        return int(children[0]) if children else None


def read(folder, name):
    try:
        with open(os.path.join(folder, name)) as f:
            return f.read().strip()
    except OSError:
        return None


def check_given_back(tmux, name, expected_status, what):
    """After the game: its exit status, and the terminal as it was."""
    if not tmux.wait_for(name, "SESSION OVER", 10):
        fail("%s: the game did not end" % what)
        return
    status = read(tmux.folder, name + ".status")
    if status != str(expected_status):
        fail("%s: exit status %s, expected %s" % (what, status, expected_status))
    if read(tmux.folder, name + ".stty-before") != read(tmux.folder, name + ".stty-after"):
        fail("%s: the terminal's settings were not put back" % what)
    if tmux.query(name, "#{alternate_on}") != "0":
        fail("%s: the terminal was left on the full screen's own buffer" % what)
    if tmux.query(name, "#{cursor_flag}") != "1":
        fail("%s: the cursor was left hidden" % what)


# --- Reading the game off the pane ---------------------------------------------


def picture(lines):
    """The picture's rows: the status line ("seeds: ... moves: ...") first."""
    for top, line in enumerate(lines):
        if "remaining:" in line:
            return lines[top:top + PICTURE_ROWS]
    return []


def owl(rows):
    """The owl's column, row and facing in the picture's rows (below the status line)."""
    for row in range(1, len(rows)):
        for column, c in enumerate(rows[row]):
            if c in "^>v<":
                return column, row, c
    return None


def moves(lines):
    match = re.search(r"moves: (\d+)", "\n".join(lines))
    return int(match.group(1)) if match else None


STEP = {">": (2, 0), "<": (-2, 0), "^": (0, -1), "v": (0, 1)}
TURN_RIGHT = {">": "v", "v": "<", "<": "^", "^": ">"}


def tile(rows, column, row):
    if row < 1 or row >= len(rows) or column < 0 or column + 1 >= len(rows[row]):
        return "##"
    return rows[row][column:column + 2]


def open_run(rows, column, row, facing):
    """How many open tiles (ground or seeds) lie straight ahead."""
    dx, dy = STEP[facing]
    count = 0
    while tile(rows, column + dx * (count + 1), row + dy * (count + 1)) in ("  ", "@ ", " @", "@@"):
        count += 1
    return count


def face(tmux, name, facing_wanted):
    """Turns the owl (taps of d) until it faces the way wanted."""
    for _ in range(4):
        found = owl(picture(tmux.lines(name)))
        if found is None or found[2] == facing_wanted:
            return found is not None
        tmux.keys(name, "d")
        time.sleep(0.2)
    return False


def play_until_death(tmux, name):
    """Hops on until the owl flies into a tree (or a bug): a tap per hop,
    turning away from the exit and from hops that go nowhere."""
    last = None
    for _ in range(150):
        if "you died" in tmux.text(name):
            return True
        lines = tmux.lines(name)
        rows = picture(lines)
        found = owl(rows)
        if found is None:
            time.sleep(0.2)
            continue
        column, row, facing = found
        dx, dy = STEP[facing]
        now = (moves(lines), column, row)
        if "E" in tile(rows, column + dx, row + dy) or now == last:
            tmux.keys(name, "d")
        else:
            tmux.keys(name, "w")
        last = now
        time.sleep(0.25)
    return "you died" in tmux.text(name)


def best_facing(rows):
    found = owl(rows)
    column, row, _ = found
    return max(STEP, key=lambda f: open_run(rows, column, row, f))


# --- The checks ---------------------------------------------------------------


def play_a_run(tmux, name):
    """Title, P, a tap, W held, a death, initials, the table saved, quit."""
    tmux.start(name, 120, 32, "./brevane --terminal", {"COLORTERM": "truecolor"})
    if not tmux.wait_for(name, "[P]lay"):
        fail("play: the title screen did not show:\n" + tmux.text(name))
        return
    if "38;2;" not in tmux.text(name, escapes=True):
        fail("play: COLORTERM=truecolor, but the terminal got no 24-bit colour")
    tested_hops = False
    for attempt in range(3):
        tmux.keys(name, "p")
        if not tmux.wait_for(name, "remaining:") or owl(picture(tmux.lines(name))) is None:
            time.sleep(1)
        if owl(picture(tmux.lines(name))) is None:
            fail("play: no map with the owl after P:\n" + tmux.text(name))
            return
        if attempt == 0:
            tmux.run("resize-window", "-t", name, "-x", "100", "-y", "28")
            if not tmux.wait_for(name, "needs a terminal of at least 115 x 30; this one is 100 x 28",
                                 5):
                fail("play: a terminal made too small did not say so:\n" + tmux.text(name))
            tmux.run("resize-window", "-t", name, "-x", "120", "-y", "32")
            if not tmux.wait_for(name, "remaining:", 5):
                fail("play: the picture did not come back when the terminal was large again")
        if not tested_hops:
            tested_hops = tap_and_hold(tmux, name)
        if not play_until_death(tmux, name):
            fail("play: the owl did not die flying into trees:\n" + tmux.text(name))
            return
        if tested_hops:
            break
        # A bug got the owl first: a run more.
        finish_run(tmux, name, "BUG")
    if not tested_hops:
        fail("play: bugs ended every run before the hops were tried")
    finish_run(tmux, name, "TMX")
    table = read(tmux.folder, "highscores.csv") or ""
    if "TMX," not in table:
        fail("play: the table does not hold the initials typed:\n" + table)
    tmux.keys(name, "q")
    check_given_back(tmux, name, 0, "play, quit on the title screen")


def tap_and_hold(tmux, name):
    """A tap is one hop; W held (typed at the terminal's repeat rate) keeps
    hopping. False when a bug ended the run first."""
    rows = picture(tmux.lines(name))
    facing = best_facing(rows)
    if not face(tmux, name, facing):
        return False
    time.sleep(0.3)
    before = moves(tmux.lines(name))
    tmux.keys(name, "w")
    time.sleep(0.8)
    if "you died" in tmux.text(name):
        return False
    after = moves(tmux.lines(name))
    if after != before + 1:
        fail("play: a tap of W made %s moves, not one" % (after - before))

    # Somewhere with room for a few hops in a row: hop on towards the most
    # open way until there is.
    for _ in range(8):
        rows = picture(tmux.lines(name))
        facing = best_facing(rows)
        if not face(tmux, name, facing) or "you died" in tmux.text(name):
            return False
        rows = picture(tmux.lines(name))
        column, row, facing = owl(rows)
        room = open_run(rows, column, row, facing)
        if room >= 3:
            break
        tmux.keys(name, "w")
        time.sleep(0.4)
    before = moves(tmux.lines(name))
    # A held key: its character every 33 ms, as a terminal repeats it.
    for _ in range(45):
        tmux.keys(name, "w")
        time.sleep(0.033)
    time.sleep(0.3)
    text = tmux.text(name)
    if "you died" in text and room >= 3:
        match = re.search(r"moves: (\d+)", text)
        after = int(match.group(1)) if match else before
    else:
        after = moves(tmux.lines(name))
    hops = (after or before) - before
    if hops < min(3, room):
        fail("play: W held for 1.5 s hopped %d times (%d open tiles ahead)" % (hops, room))
    print("test-terminal: W held for 1.5 s: %d hops, %d open tiles ahead" % (hops, room))
    return True


def finish_run(tmux, name, initials):
    if not tmux.wait_for(name, "you died"):
        return
    # The death screen takes no key for its first second.
    time.sleep(1.2)
    if tmux.wait_for(name, "your initials", 3):
        for letter in initials.lower():
            tmux.keys(name, letter)
            time.sleep(0.15)
        tmux.keys(name, "Enter")
        if not tmux.wait_for(name, initials, 3):
            fail("play: the initials typed do not show:\n" + tmux.text(name))
    time.sleep(0.3)
    tmux.keys(name, "x")
    if not tmux.wait_for(name, "[P]lay"):
        fail("play: no title screen after the death screen")


def too_small(tmux):
    tmux.start("small", 80, 24, "./brevane --terminal")
    if not tmux.wait_for("small", "SESSION OVER", 10):
        fail("small: the game did not end")
        return
    if "the terminal is 80 x 24, and the game needs at least 115 x 30" not in tmux.text("small"):
        fail("small: no message for an 80 x 24 terminal:\n" + tmux.text("small"))
    check_given_back(tmux, "small", 1, "an 80 x 24 terminal")


def way_out(tmux, name, how, expected_status):
    """The game ended another way: Escape, Ctrl+C or a signal."""
    tmux.start(name, 120, 32, "./brevane --terminal")
    if not tmux.wait_for(name, "[P]lay"):
        fail("%s: the title screen did not show" % name)
        return
    if how == "escape":
        tmux.keys(name, "p")
        tmux.wait_for(name, "remaining:")
        time.sleep(0.3)
        tmux.keys(name, "Escape")
    elif how == "ctrl-c":
        tmux.keys(name, "C-c")
    else:
        pid = tmux.game_pid(name)
        if pid is None:
            fail("%s: no game process" % name)
            return
        os.kill(pid, how)
    check_given_back(tmux, name, expected_status, name)


# --- Over ssh -------------------------------------------------------------------


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_sshd(folder):
    """An sshd of the test's own on a loopback port, the test's key its only
    way in; None, with the reason, when there can be none here."""
    sshd = shutil.which("sshd") or "/usr/sbin/sshd"
    if not os.path.exists(sshd) or not shutil.which("ssh") or not shutil.which("ssh-keygen"):
        return None, "no openssh-server or openssh-client"
    if os.geteuid() == 0 and not os.path.isdir("/run/sshd"):
        # sshd run by root needs its privilege separation folder, which the
        # package's service would make.
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
    keys = os.path.join(folder, "ssh")
    os.makedirs(keys)
    for key in ("host", "client"):
        subprocess.run(["ssh-keygen", "-q", "-N", "", "-t", "ed25519", "-f",
                        os.path.join(keys, key)], check=True)
    shutil.copy(os.path.join(keys, "client.pub"), os.path.join(keys, "authorized_keys"))
    os.chmod(os.path.join(keys, "authorized_keys"), 0o600)
    port = free_port()
    config = os.path.join(keys, "sshd_config")
    with open(config, "w") as out:
        out.write("""Port %d
ListenAddress 127.0.0.1
HostKey %s/host
AuthorizedKeysFile %s/authorized_keys
PidFile %s/sshd.pid
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
LogLevel ERROR
""" % (port, keys, keys, keys))
    log = os.path.join(keys, "sshd.log")
    server = subprocess.Popen([sshd, "-D", "-f", config, "-E", log])
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return (server, port, keys), None
        if server.poll() is not None:
            break
        time.sleep(0.05)
    server.kill()
    server.wait()
    with open(log) as f:
        return None, "sshd did not start: " + f.read().strip()


def ssh_command(port, keys, remote):
    return ("ssh -tt -p %d -i %s/client -o BatchMode=yes -o StrictHostKeyChecking=no "
            "-o UserKnownHostsFile=/dev/null -o LogLevel=ERROR 127.0.0.1 '%s'"
            % (port, keys, remote))


def over_ssh(tmux):
    server, reason = start_sshd(tmux.folder)
    if server is None:
        print("test-terminal: the game over ssh was not tried: " + reason)
        return
    process, port, keys = server
    try:
        # 256 colours: ssh does not pass COLORTERM on.
        remote = "cd %s && TERM=xterm-256color ./brevane --terminal" % tmux.folder
        tmux.start("ssh", 120, 32, ssh_command(port, keys, remote))
        if not tmux.wait_for("ssh", "[P]lay"):
            fail("ssh: the title screen did not show over ssh:\n" + tmux.text("ssh"))
        else:
            if "38;5;" not in tmux.text("ssh", escapes=True):
                fail("ssh: a 256-colour terminal got no 256-colour sequences")
            tmux.keys("ssh", "p")
            if not tmux.wait_for("ssh", "remaining:"):
                fail("ssh: P did not start a map over ssh")
            time.sleep(0.5)
            tmux.keys("ssh", "Escape")
            check_given_back(tmux, "ssh", 0, "over ssh, Escape")

        # A dropped connection: the game gets SIGHUP and ends through the
        # engine, writing its log's end.
        remote = ("cd %s && echo $$ > hangup.pid && exec env TERM=xterm-256color "
                  "./brevane --terminal" % tmux.folder)
        tmux.start("hangup", 120, 32, ssh_command(port, keys, remote))
        if not tmux.wait_for("hangup", "[P]lay"):
            fail("ssh: the second game over ssh did not start")
            return
        game = int(read(tmux.folder, "hangup.pid"))
        client = tmux.game_pid("hangup")
        os.kill(client, signal.SIGKILL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and os.path.exists("/proc/%d" % game):
            time.sleep(0.05)
        if os.path.exists("/proc/%d" % game):
            fail("ssh: the game still runs after its connection was dropped")
        elif "---brevane log end---" not in (read(tmux.folder, "brevane.log") or ""):
            fail("ssh: the game did not end through the engine when its connection dropped")
    finally:
        process.terminate()
        process.wait()


def main():
    build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
    binary = os.path.join(build, "run", "brevane")
    if not os.access(binary, os.X_OK):
        fail("no game binary at %s (build first)" % binary)
        return 1
    probe = subprocess.run([binary, "--terminal"], stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, cwd=os.path.join(build, "run"))
    if "cannot play in a terminal" in probe.stderr:
        print("test-terminal: skipped: this build has no terminal platform (no ncurses)")
        return 0
    if probe.returncode != 1 or "not a terminal" not in probe.stderr:
        fail("with its output redirected: status %d, %r" % (probe.returncode, probe.stderr))
    if not shutil.which("tmux"):
        fail("no tmux (scripts/setup.sh installs it)")
        return 1

    started = time.monotonic()
    folder = tempfile.mkdtemp(prefix="brevane-terminal-")
    shutil.copytree(os.path.join(build, "run"), folder, dirs_exist_ok=True)
    for stale in ("brevane.log", "highscores.csv"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    tmux = Tmux(folder)
    try:
        play_a_run(tmux, "play")
        too_small(tmux)
        way_out(tmux, "escape", "escape", 0)
        way_out(tmux, "ctrl-c", "ctrl-c", 0)
        way_out(tmux, "sigterm", signal.SIGTERM, 0)
        way_out(tmux, "sighup", signal.SIGHUP, 0)
        way_out(tmux, "crash", signal.SIGSEGV, 128 + signal.SIGSEGV)
        over_ssh(tmux)
    finally:
        tmux.run("kill-server")
        if not FAILURES:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            print("test-terminal: the scratch folder is kept: " + folder)
    if FAILURES:
        return 1
    print("test-terminal: passed in %.0f s (a run played in tmux, an 80 x 24 terminal, Escape, "
          "Ctrl+C, SIGTERM, SIGHUP, a crash, and over ssh)" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
