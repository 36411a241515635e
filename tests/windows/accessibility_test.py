#!/usr/bin/python3
"""What a screen reader finds in the program's windows, read through the real
accessibility bus (AT-SPI), where Orca reads them.

The test starts a desktop of its own: a session bus, the accessibility bus
and its registry, Xvfb on a free display with icewm, and the program with a
settings file of its own and no PC/SC library (the window then says that the
service is missing). In the main window, the options dialog (Ctrl+,) and the
template designer (the options dialog's "แก้ไข"), every control that is shown
and that a user works with or reads must have a name; the controls that are
never shown must not be said to be; the designer's raw field keys stay
behind its captions. A failure lists each control with its role, name, place
in the tree and size.

    accessibility_test.py PROGRAM
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SECONDS_TO_APPEAR = 60
PR_SET_CHILD_SUBREAPER = 36

# The roles of controls that a user works with or reads: shown, they need a
# name. A list item needs one under a shown list, a label when it takes the
# keyboard's focus (a value label does).
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text",
    "entry", "password text", "list", "image", "icon", "progress bar",
}
QR_CODE_SIZE = (156, 156)
# The controls of the diagnostic console and the reader list (the only list
# of the main window outside a drop-down list): never shown.
CONSOLE_BUTTONS = {"Connect", "Transmit"}
CONSOLE_COMMANDS = {
    "CommandComboBox", "00A4040008A000000054480001", "80B00000020004", "80B0000402000D",
    "80B000110200D1", "80B0161902000E", "80B015790200A0", "80B000F6020064",
    "80B00167020012", "00C00000",
}
FIELD_KEYS = {
    "VER", "CID", "TFULL", "TPRE", "TNAME", "TMIDDLE", "TLAST", "EFULL", "EPRE", "ENAME",
    "EMIDDLE", "ELAST", "BIRTH", "SEX", "CARDNO", "ADDRESS", "ADDRNO", "ADDRMU", "ADDRTR",
    "ADDRSOI", "ADDRRD", "ADDRTB", "ADDRAP", "ADDRCW", "DOCREF", "ORGREF", "ISSUE", "EXPIRY",
    "RELIGION", "AGECARD", "AGENOW", "DATESTAMP", "TIMESTAMP", "CUSTOM1", "CUSTOM2", "CUSTOM3",
    "CUSTOM4", "PHOTO",
}


def wait_for(what, find):
    """What find() returns once it is something; fails after a minute."""
    deadline = time.monotonic() + SECONDS_TO_APPEAR
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("%s did not appear within %d s" % (what, SECONDS_TO_APPEAR))


def descendants(pid):
    """The processes that pid started, and theirs, the deepest first."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rpartition(")")[2].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))

    def under(parent):
        return [pid for child in children.get(parent, []) for pid in under(child) + [child]]

    return under(pid)


def stop_process(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and os.path.exists("/proc/%d" % pid):
        if state_of(pid) == "Z":
            return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def state_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rpartition(")")[2].split()[0]
    except OSError:
        return "gone"


class Desktop:
    """A session bus, the accessibility bus with its registry, an X server
    with a window manager, and the program: each started here and stopped by
    its id, with whatever it started in turn, the last started first."""

    def __init__(self, program):
        # What the buses start leaves their process tree; it comes back here.
        ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1)
        self.program = program
        self.started = []
        self.folder = tempfile.TemporaryDirectory(prefix="koraven-a11y-")
        self.log = open(os.path.join(self.folder.name, "desktop.log"), "w")
        runtime = os.path.join(self.folder.name, "runtime")
        os.mkdir(runtime, 0o700)
        self.environment = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for variable in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY"):
            self.environment.pop(variable, None)

    def __enter__(self):
        try:
            self.start_session_bus()
            self.start_x_server()
            self.start("icewm")
            wait_for("The window manager", self.window_manager_is_there)
            self.start("/usr/libexec/at-spi-bus-launcher", "--launch-immediately")
            wait_for("The accessibility bus", self.accessibility_bus_is_there)
            self.start("/usr/libexec/at-spi2-registryd")
            # The test reads the tree through the same buses.
            os.environ.update(self.environment)
            self.program_process = self.start_program()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *failure):
        self.stop()

    def start(self, *command, environment=None, **options):
        process = subprocess.Popen(command, env=environment or self.environment,
                                   stdout=self.log, stderr=self.log, **options)
        self.started.append(process)
        return process

    def start_session_bus(self):
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = self.start_and_read_line(
            "dbus-daemon", "--session", "--nofork", "--print-address={fd}")

    def start_x_server(self):
        self.environment["DISPLAY"] = ":" + self.start_and_read_line(
            "Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            "-noreset")

    def start_and_read_line(self, *command):
        """Starts a program that writes one line on the descriptor {fd} (the
        bus's address, the number of the free display that the X server took)
        once it is ready, and returns that line."""
        reading, writing = os.pipe()
        process = self.start(*[part.format(fd=writing) for part in command], pass_fds=(writing,))
        os.close(writing)
        line = b""
        with os.fdopen(reading, "rb") as said:
            while not line.endswith(b"\n"):
                chunk = said.read1(256)
                if not chunk:
                    raise AssertionError("%s ended before it was ready" % process.args[0])
                line += chunk
        return line.decode().strip()

    def window_manager_is_there(self):
        answer = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                env=self.environment, capture_output=True, text=True)
        return "window id" in answer.stdout

    # Asking the bus itself would start another launcher.
    def accessibility_bus_is_there(self):
        answer = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            env=self.environment, capture_output=True, text=True)
        return "true" in answer.stdout

    def start_program(self):
        settings = os.path.join(self.folder.name, "koraven.INI")
        with open(settings, "w") as file:
            # Template 1 chosen, so that "แก้ไข" opens the designer; it holds
            # nothing, so that no stored key is listed there.
            file.write("[CONFIG]\r\nTEMPLATE=1\r\n")
        environment = dict(self.environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_ACCESSIBILITY="1", QT_QPA_PLATFORM="xcb",
                           KORAVEN_PCSC_LIBRARY="/nonexistent/libpcsclite.so.1")
        return self.start(self.program, "--no-splash", "--ini", settings, environment=environment)

    def stop(self):
        for process in reversed(self.started):
            for pid in descendants(process.pid) + [process.pid]:
                stop_process(pid)
            process.wait()
        self.started = []
        # Those whose parent went first came to the test (a subreaper).
        for pid in descendants(os.getpid()):
            stop_process(pid)
        while True:
            try:
                os.waitpid(-1, 0)
            except ChildProcessError:
                break
        self.log.close()
        self.folder.cleanup()

    def program_log(self):
        with open(self.log.name) as log:
            return log.read()[-4000:]


def showing(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def focusable(node):
    return node.get_state_set().contains(Atspi.StateType.FOCUSABLE)


def size_of(node):
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    return extents.width, extents.height


def children_of(node):
    return [node.get_child_at_index(index) for index in range(node.get_child_count())]


def nodes_under(node, path=None):
    """Each node of the tree with the path to it and its parent."""
    path = path or ("%s %r" % (node.get_role_name(), node.get_name()),)
    for index, child in enumerate(children_of(node)):
        child_path = path + ("%s %s #%d" % (child.get_role_name(), repr(child.get_name()), index),)
        yield child, child_path, node
        yield from nodes_under(child, child_path)


def described(node, path):
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    return "%s, %d x %d at (%d, %d) on the screen" % (" > ".join(path), extents.width,
                                                      extents.height, extents.x, extents.y)


def is_qr_code(node):
    return node.get_role_name() not in ("frame", "dialog") and size_of(node) == QR_CODE_SIZE


def needs_name(node, parent):
    role = node.get_role_name()
    if role == "list item":
        return showing(parent)
    if role == "label":
        return focusable(node)
    return role in NAMED_ROLES or is_qr_code(node)


def unnamed_controls(window):
    return [described(node, path) for node, path, parent in nodes_under(window)
            if showing(node) and needs_name(node, parent) and not node.get_name().strip()]


def is_console_control(node, parent):
    role = node.get_role_name()
    return ((role == "push button" and node.get_name() in CONSOLE_BUTTONS)
            or node.get_name() in CONSOLE_COMMANDS
            or (role == "list" and parent.get_role_name() != "combo box"))


class ScreenReaderView(unittest.TestCase):
    """The windows as a screen reader presents them."""

    def application(self):
        ended = DESKTOP.program_process.poll()
        if ended is not None:
            raise AssertionError("The program ended with %d" % ended)
        desktop = Atspi.get_desktop(0)
        for application in children_of(desktop):
            if application.get_process_id() == DESKTOP.program_process.pid:
                # Always the states of now, never those of a cache.
                application.set_cache_mask(Atspi.Cache.NONE)
                return application
        return None

    def window(self, role, name_starts):
        application = self.application()
        for window in children_of(application) if application else []:
            if (window.get_role_name() == role and window.get_name().startswith(name_starts)
                    and showing(window)):
                return window
        return None

    def main_window(self):
        return wait_for("The main window", lambda: self.window("frame", "KORAVEN"))

    def options_dialog(self):
        dialog = self.window("dialog", "การตั้งค่า")
        if dialog is None:
            subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                            str(DESKTOP.program_process.pid), "--name", "^KORAVEN",
                            "windowactivate", "--sync", "key", "ctrl+comma"],
                           env=DESKTOP.environment, check=True, timeout=SECONDS_TO_APPEAR)
            dialog = wait_for("The options dialog", lambda: self.window("dialog", "การตั้งค่า"))
        return dialog

    def designer(self):
        designer = self.window("dialog", "Template Design")
        if designer is None:
            edit = [node for node, _, _ in nodes_under(self.options_dialog())
                    if node.get_role_name() == "push button" and node.get_name() == "แก้ไข"]
            self.assertEqual(len(edit), 1, "the options dialog has one button แก้ไข")
            edit[0].do_action(0)
            designer = wait_for("The template designer",
                                lambda: self.window("dialog", "Template Design"))
        return designer

    def assertNoneFound(self, found, what):
        if found:
            self.fail("%s:\n  %s" % (what, "\n  ".join(found)))

    def test_main_window_names_every_control_and_hides_the_console(self):
        window = self.main_window()
        with self.subTest("every control named"):
            self.assertNoneFound(unnamed_controls(window), "Shown without a name")
        with self.subTest("the QR Code"):
            self.assertEqual(len([node for node, _, _ in nodes_under(window)
                                  if showing(node) and is_qr_code(node)]), 1,
                             "one QR Code of %d x %d is shown" % QR_CODE_SIZE)
        with self.subTest("the console hidden"):
            self.assertNoneFound([described(node, path)
                                  for node, path, parent in nodes_under(window)
                                  if showing(node) and is_console_control(node, parent)],
                                 "Never shown, yet said to be showing")

    def test_options_dialog_names_every_control(self):
        self.assertNoneFound(unnamed_controls(self.options_dialog()), "Shown without a name")

    def test_template_designer_names_every_control_and_shows_no_raw_key(self):
        designer = self.designer()
        with self.subTest("every control named"):
            self.assertNoneFound(unnamed_controls(designer), "Shown without a name")
        with self.subTest("no raw key"):
            self.assertNoneFound([described(node, path) for node, path, _ in nodes_under(designer)
                                  if showing(node) and node.get_name() in FIELD_KEYS],
                                 "A raw field key shown")


if __name__ == "__main__":
    # A stop from outside (ctest's time limit) ends the tests at once, as
    # Ctrl+C does, and still stops the desktop.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    # The desktop of the tests below.
    with Desktop(sys.argv[1]) as DESKTOP:
        result = unittest.main(argv=sys.argv[:1], exit=False).result
        if not result.wasSuccessful():
            print("The desktop's output:\n" + DESKTOP.program_log(), file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() else 1)
