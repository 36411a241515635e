# A small form of three entries that runs natively on Wayland (GTK 3). It
# prints "active" once it first has the keyboard focus; Enter in any entry
# prints the entries, separated by "|", empties them and goes back to the
# first.
#   python3 gtk_form.py TITLE
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title=sys.argv[1])
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
entries = [Gtk.Entry() for _ in range(3)]
told_active = False


def submitted(_entry):
    print("|".join(entry.get_text() for entry in entries), flush=True)
    for entry in entries:
        entry.set_text("")
    entries[0].grab_focus()


def activated(_window, _property):
    global told_active
    if window.is_active() and not told_active:
        told_active = True
        print("active", flush=True)


for entry in entries:
    entry.connect("activate", submitted)
    box.add(entry)
window.add(box)
window.connect("notify::is-active", activated)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
