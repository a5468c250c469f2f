#!/usr/bin/python3
# Prints the accessible objects of the application named argv[1] as AT-SPI shows them, one line
# each: depth, role, name (quoted), whether it is inside a menu and whether it is selected. Exits
# 1 when the application is not on the accessibility bus within argv[2] seconds.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(name, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name and app.get_child_count() > 0:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth, in_menu, out):
    role = node.get_role_name()
    menu = in_menu or role in ("menu bar", "menu", "menu item", "popup menu")
    selected = node.get_state_set().contains(Atspi.StateType.SELECTED)
    out.append("%d\t%s\t\"%s\"\t%s\t%s" % (depth, role, node.get_name() or "", "menu" if menu else "-",
                                            "selected" if selected else "-"))
    for i in range(min(node.get_child_count(), 500)):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, menu, out)


app = find(sys.argv[1], float(sys.argv[2]))
if app is None:
    sys.exit(1)
lines = []
walk(app, 0, False, lines)
print("\n".join(lines))
