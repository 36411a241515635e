# A window that accepts pictures and runs natively on Wayland (GTK 3): on
# Ctrl+V it prints the size of the picture on the clipboard and a checksum
# of its pixels, "WIDTHxHEIGHT CHECKSUM" (the checksum of image_checksum.h),
# or "none" when the clipboard holds no picture.
#   python3 gtk_paste_target.py TITLE
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

FNV_OFFSET = 14695981039346656037
FNV_PRIME = 1099511628211
MASK = (1 << 64) - 1


# FNV-1a over the pixels as 32-bit ARGB in memory order (B, G, R, A), row by
# row.
def checksum(pixbuf):
    channels = pixbuf.get_n_channels()
    stride = pixbuf.get_rowstride()
    pixels = pixbuf.get_pixels()
    value = FNV_OFFSET
    for y in range(pixbuf.get_height()):
        row = y * stride
        for x in range(pixbuf.get_width()):
            at = row + x * channels
            alpha = pixels[at + 3] if channels == 4 else 255
            for byte in (pixels[at + 2], pixels[at + 1], pixels[at], alpha):
                value = ((value ^ byte) * FNV_PRIME) & MASK
    return value


def pressed(_window, event):
    control = event.state & Gdk.ModifierType.CONTROL_MASK
    if not control or Gdk.keyval_to_lower(event.keyval) != Gdk.KEY_v:
        return False
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    picture = clipboard.wait_for_image()
    if picture is None:
        print("none", flush=True)
    else:
        print(f"{picture.get_width()}x{picture.get_height()} {checksum(picture)}", flush=True)
    return True


window = Gtk.Window(title=sys.argv[1])
window.set_default_size(200, 150)
window.connect("key-press-event", pressed)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
