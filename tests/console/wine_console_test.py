#!/usr/bin/env python3
"""The Windows programs on a console, as a user meets them, under Wine.

Wine gives a console program started from a terminal a Windows console of
its own (the program reads it with ReadConsoleW), drawn on the terminal with
escape sequences. Each test starts a program in a pseudo-terminal in a fresh
folder, types at it, and reads back the screen as a user sees it. Started
alone, a program is the only process of its console, as when a user starts
it by double-click; started by console_probe (or by cmd), it shares its
console, as in a command prompt, and the probe tells the console's output
code page before and after the program and the program's exit code.

    wine_console_test.py BIN_DIR WINE_RUN [unittest arguments]

BIN_DIR holds the .exe programs and console_probe.exe; WINE_RUN is the
build's wine-run.
"""

import os
import pty
import re
import select
import shutil
import signal
import sys
import tempfile
import termios
import time
import unittest

BIN_DIR = ""
WINE_RUN = ""

# Wine takes its system locale from the environment: C.UTF-8 gives an
# English Windows (output code page 437, ANSI code page 1252) on a UTF-8
# terminal.
ENVIRONMENT = {"LC_ALL": "C.UTF-8", "TERM": "xterm"}

CTRL_C = b"\x03"
CTRL_Z = b"\x1a"
ENTER = b"\r"

# Control sequences, and operating-system commands such as a window title.
CSI = re.compile(r"\x1b\[([0-9;?]*)([@-~])")
OSC = re.compile(r"\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)")


def screen_text(output):
    """The text a terminal shows after `output`: one string a row, trailing
    blanks dropped. Knows the cursor moves and erasures Wine's console
    writes; colours and cursor visibility change no text."""
    rows = [[]]
    row = col = 0
    text = OSC.sub("", output.decode("utf-8", errors="replace"))
    i = 0

    def put(char):
        nonlocal col
        line = rows[row]
        while len(line) < col:
            line.append(" ")
        if col < len(line):
            line[col] = char
        else:
            line.append(char)
        col += 1

    while i < len(text):
        match = CSI.match(text, i)
        if match:
            params, final = match.group(1), match.group(2)
            numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?").split(";")]
            n = max(numbers[0], 1) if numbers else 1
            if final == "C":
                col += n
            elif final == "D":
                col = max(col - n, 0)
            elif final == "A":
                row = max(row - n, 0)
            elif final == "B":
                row += n
            elif final == "G":
                col = n - 1
            elif final in "Hf":
                row = max(numbers[0], 1) - 1 if numbers else 0
                col = max(numbers[1], 1) - 1 if len(numbers) > 1 else 0
            elif final == "K":
                line = rows[row] if row < len(rows) else []
                if numbers[0] == 0:
                    del line[col:]
                elif numbers[0] == 2:
                    line.clear()
            elif final == "J" and numbers[0] == 2:
                rows = [[]]
            while len(rows) <= row:
                rows.append([])
            i = match.end()
            continue
        char = text[i]
        i += 1
        if char == "\r":
            col = 0
        elif char == "\n":
            row += 1
            while len(rows) <= row:
                rows.append([])
        elif char == "\x1b" or char < " ":
            continue
        else:
            put(char)
    lines = ["".join(r).rstrip() for r in rows]
    while lines and not lines[-1]:
        lines.pop()
    return lines


class Console:
    """A program running in a pseudo-terminal, in its own folder."""

    # The time limit only stops a program that hangs: Wine's start alone takes
    # many seconds when other programs hold both cores.
    def __init__(self, folder, argv, time_limit=600):
        self.output = b""
        self.status = None
        self.deadline = time.monotonic() + time_limit
        pid, fd = pty.fork()
        if pid == 0:
            try:
                # A Windows console has no key that suspends a program: Ctrl+Z
                # goes to the console as a key, not as the terminal's signal.
                modes = termios.tcgetattr(0)
                modes[6][termios.VSUSP] = b"\0"
                termios.tcsetattr(0, termios.TCSANOW, modes)
                os.chdir(folder)
                os.environ.update(ENVIRONMENT)
                os.execv(WINE_RUN, [WINE_RUN] + argv)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def _read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def screen(self):
        return screen_text(self.output)

    def expect(self, text):
        """Waits until `text` stands on the screen."""
        while text not in "\n".join(self.screen()):
            if time.monotonic() > self.deadline:
                raise AssertionError(f"{text!r} never came; the screen:\n" +
                                     "\n".join(self.screen()))
            if not self._read(0.1) and self.ended():
                raise AssertionError(f"ended before {text!r}; the screen:\n" +
                                     "\n".join(self.screen()))
        # The console takes typed keys once the program reads again.
        time.sleep(0.3)

    def type(self, keys):
        os.write(self.fd, keys)

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def still_running_after(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not self._read(0.1) or self.ended():
                return not self.ended()
        return not self.ended()

    def stop(self):
        """Ends a program that a failed test left running."""
        if not self.ended():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -signal.SIGKILL

    def finish(self):
        """Waits for the end, reads what is left; the exit status."""
        while not self.ended():
            if time.monotonic() > self.deadline:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                raise AssertionError("still running at the time limit; the screen:\n" +
                                     "\n".join(self.screen()))
            self._read(0.1)
        while self._read(0.05):
            pass
        os.close(self.fd)
        return self.status


def program(name):
    return os.path.join(BIN_DIR, name + ".exe")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def glyph_hex(data):
    """The glyph hex text of `data`, from the format's description."""
    digits = bytes(range(0xC0, 0xD0))
    out = bytearray(b"<!--\r\n")
    for i, byte in enumerate(data):
        out += bytes([digits[byte >> 4], digits[byte & 15]])
        if i % 36 == 35:
            out += b"\r\n"
    return bytes(out + b"\r\n--> ")


DIAGNOSTIC_52 = ["At line 52 of file glificatore (Unit 5)",
                 "Traceback: not available, compile with -ftrace=frame or -ftrace=full"]


class InAFolder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qf-console-")
        self.consoles = []

    def tearDown(self):
        for console in self.consoles:
            console.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, argv):
        console = Console(self.folder, argv)
        self.consoles.append(console)
        return console

    def put(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)

    def files(self):
        result = {}
        for name in os.listdir(self.folder):
            with open(os.path.join(self.folder, name), "rb") as f:
                result[name] = f.read()
        return result

    def alone(self, name):
        """The program as started by double-click: alone in its console."""
        return self.start([program(name)])

    def under_probe(self, *argv):
        """The program sharing its console with the probe, as with cmd."""
        return self.start([program("console_probe"), "run"] + list(argv))


class Dialogue(InAFolder):
    def test_typed_answers_and_a_name_with_accents(self):
        # A pilot file whose job names a file too short to use: the name is
        # asked at the console.
        self.put("glificatoreini.txt", b'1\r\n"x"\r\n')
        self.put("perché.bin", b"abc")
        c = self.under_probe(windows_path(program("glificatore")))
        c.expect("Digita 1 per usare glificatoreini.txt")
        c.type(b"1" + ENTER)
        c.expect("Digita 0 per operare COMUNQUE manualmente")
        c.type(b"7" + ENTER)
        c.expect("Digita il nome del file da trasformare in esadecimale")
        c.type("perché.bin".encode() + ENTER)
        c.expect("Ha finito. Un invio...")
        c.type(ENTER)
        self.assertEqual(c.finish(), 0)
        self.assertEqual(c.screen(), [
            "code page before: 437",
            " Digita 1 per usare glificatoreini.txt",
            "1",
            " Digita 0 per operare COMUNQUE manualmente",
            "7",
            " Pilotato dal file glificatoreini.txt",
            " Digita il nome del file da trasformare in esadecimale",
            "perché.bin",
            " Cerco perché.bin",
            " Apertura riuscita",
            " Ha letto  3  caratteri.",
            " Chiusura riuscita di perché.bin.txt",
            " Ha finito. Un invio...",
            "",
            "code page after: 437",
            "exit code: 0",
        ])
        self.assertEqual(self.files()["perché.bin.txt"], glyph_hex(b"abc"))

    def test_a_fatal_end_in_a_shared_console_ends_at_once(self):
        c = self.under_probe(windows_path(program("glificatore")))
        c.expect("Digita 0 per operare COMUNQUE manualmente")
        c.type(b"abc" + ENTER)
        self.assertEqual(c.finish(), 0)
        self.assertEqual(c.screen(), [
            "code page before: 437",
            " Digita 0 per operare COMUNQUE manualmente",
            "abc",
        ] + DIAGNOSTIC_52 + [
            "Quernal runtime error: Bad integer for item 1 in list input",
            "code page after: 437",
            "exit code: 2",
        ])

    def test_names_given_in_a_shared_console_end_at_once(self):
        # From cmd, with file names: nothing is asked, no Enter is awaited,
        # nothing is said when all goes well (-v tells each output), and a
        # name with an accent and a blank comes whole.
        self.put("perché due.bin", b"abc")
        self.put("tre.bin", b"xyz")
        c = self.under_probe(windows_path(program("glificatore")), "perché due.bin")
        self.assertEqual(c.finish(), 0)
        self.assertEqual(c.screen(), [
            "code page before: 437",
            "code page after: 437",
            "exit code: 0",
        ])
        c = self.under_probe(windows_path(program("glificatore")), "-v", "tre.bin")
        self.assertEqual(c.finish(), 0)
        self.assertEqual(c.screen(), [
            "code page before: 437",
            "tre.bin: 3 byte -> tre.bin.txt",
            "code page after: 437",
            "exit code: 0",
        ])
        self.assertEqual(self.files()["perché due.bin.txt"], glyph_hex(b"abc"))

    def test_help_in_a_shared_console(self):
        c = self.under_probe(windows_path(program("cerchiometro")), "--help")
        self.assertEqual(c.finish(), 0)
        screen = c.screen()
        self.assertEqual(screen[1], "Uso: cerchiometro [--pagina] NUMERO")
        self.assertIn("Per saperne di più: man cerchiometro;", screen)
        self.assertEqual(screen[-2:], ["code page after: 437", "exit code: 0"])

    def test_a_fatal_end_started_from_cmd_ends_at_once(self):
        c = self.start(["cmd", "/c", windows_path(program("cerchiometro"))])
        c.expect("Assegna quante cifre")
        c.type(b"x" + ENTER)
        self.assertEqual(c.finish(), 2)
        self.assertNotIn(" Errore. Un invio per chiudere...", c.screen())
        self.assertEqual(c.screen()[-1],
                         "Quernal runtime error: Bad integer for item 1 in list input")


class WindowOfItsOwn(InAFolder):
    """A program alone in its console, as started by double-click: a fatal end
    keeps the window until Enter, even after the end of the input."""

    def test_ctrl_z_at_a_question_then_enter(self):
        c = self.alone("glificatore")
        c.expect("Digita 0 per operare COMUNQUE manualmente")
        c.type(CTRL_Z + ENTER)
        c.expect("Un invio per chiudere...")
        self.assertTrue(c.still_running_after(1.0), "the window must wait for Enter")
        c.type(ENTER)
        self.assertEqual(c.finish(), 2)
        # The console echoes Ctrl+Z as "^Z", as Windows' own console does.
        self.assertEqual(c.screen(), [
            " Digita 0 per operare COMUNQUE manualmente",
            "^Z",
        ] + DIAGNOSTIC_52 + [
            "Quernal runtime error: End of file",
            " Errore. Un invio per chiudere...",
        ])

    def test_files_dropped_on_the_icon_wait_for_enter(self):
        # Explorer starts the program with the dropped files' full paths, in
        # a window of its own: the jobs run, each output and each failure
        # told (as with -v, the window being the only place to see them),
        # then the window waits for Enter. Lines wider than the console
        # wrap at its 80 columns.
        self.put("perché 1.jpg", b"jpeg")
        foto = windows_path(os.path.join(self.folder, "perché 1.jpg"))
        manca = windows_path(os.path.join(self.folder, "manca.jpg"))
        c = self.start([program("glificatore"), foto, manca])
        c.expect("Ha finito. Un invio...")
        self.assertTrue(c.still_running_after(1.0), "the window must wait for Enter")
        c.type(ENTER)
        self.assertEqual(c.finish(), 1)
        lines = [
            foto + ": 4 byte -> " + foto + ".txt",
            "glificatore: " + manca + ": File not found",
            " Ha finito. Un invio...",
        ]
        self.assertEqual(c.screen(), [line[at:at + 80] for line in lines
                                      for at in range(0, len(line), 80)])
        self.assertEqual(self.files()["perché 1.jpg.txt"], glyph_hex(b"jpeg"))

    def test_a_file_dropped_on_a_program_that_takes_none(self):
        # The usage must stay readable: the window waits as after an error.
        foto = windows_path(os.path.join(self.folder, "foto.jpg"))
        c = self.start([program("ripassatore"), foto])
        c.expect("Un invio per chiudere...")
        self.assertTrue(c.still_running_after(1.0), "the window must wait for Enter")
        c.type(ENTER)
        self.assertEqual(c.finish(), 2)
        self.assertEqual(c.screen(), [
            "ripassatore: argomento inatteso: " + foto,
            "Uso: ripassatore [--help | --version]",
            "Per saperne di più: ripassatore --help",
            " Errore. Un invio per chiudere...",
        ])

    def test_a_file_dropped_on_cerchiometro_is_no_count(self):
        # cerchiometro takes a count: a file's name is told as a wrong one,
        # and the window waits as after any error.
        foto = windows_path(os.path.join(self.folder, "foto.jpg"))
        c = self.start([program("cerchiometro"), foto])
        c.expect("Un invio per chiudere...")
        c.type(ENTER)
        self.assertEqual(c.finish(), 2)
        self.assertEqual(c.screen(), [
            "cerchiometro: numero di cifre non valido: " + foto,
            "Uso: cerchiometro [--pagina] NUMERO",
            "     cerchiometro               (senza argomenti: il dialogo)",
            "Per saperne di più: cerchiometro --help",
            " Errore. Un invio per chiudere...",
        ])

    def test_a_normal_end_asks_nothing_more(self):
        c = self.alone("ripassatore")
        c.expect("Digita per il test")
        c.type(b"12" + ENTER)
        c.expect("Denove saluton! (invia)")
        c.type(ENTER)
        self.assertEqual(c.finish(), 0)
        self.assertEqual(c.screen()[-1], " Denove saluton! (invia)")


class CtrlC(InAFolder):
    def test_ctrl_c_at_a_question(self):
        # How Ctrl+C ends a process that has no handler of its own.
        model = self.under_probe(windows_path(program("console_probe")), "wait")
        model.expect("waiting")
        model.type(CTRL_C)
        model.finish()
        model_exit = model.screen()[-1]
        self.assertTrue(model_exit.startswith("exit code: "), model.screen())
        self.assertNotIn("read 0", model.screen())

        c = self.under_probe(windows_path(program("glificatore")))
        c.expect("Digita 0 per operare COMUNQUE manualmente")
        c.type(CTRL_C)
        c.finish()
        screen = c.screen()
        # No "End of file": the program ends as Ctrl+C ends a process, and
        # the console has its code page back.
        self.assertEqual(screen[0], "code page before: 437")
        self.assertEqual(screen[1], " Digita 0 per operare COMUNQUE manualmente")
        self.assertEqual(screen[-2:], ["code page after: 437", model_exit])
        self.assertFalse(any("runtime error" in line for line in screen), screen)

    def test_ctrl_c_while_an_output_is_written(self):
        # The output's temporary goes with the process: no part of the text
        # stands anywhere. The source is sparse, 1 GiB, so that the job is
        # caught while it runs.
        with open(os.path.join(self.folder, "grande.bin"), "wb") as f:
            f.truncate(1 << 30)
        c = self.under_probe(windows_path(program("glificatore")), "-c", "grande.bin")

        def temporaries():
            return [n for n in os.listdir(self.folder) if n.endswith(".incompleto")]
        while not temporaries():
            self.assertFalse(c.ended(), c.screen())
            self.assertLess(time.monotonic(), c.deadline, "no temporary appeared")
            time.sleep(0.01)
        c.type(CTRL_C)
        c.finish()
        self.assertEqual(sorted(os.listdir(self.folder)), ["grande.bin"], c.screen())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BIN_DIR, WINE_RUN = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
