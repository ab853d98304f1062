#!/usr/bin/python3
"""The GNOME screen saver's D-Bus face for tests: screen_saver_stub.py BUS.

org.gnome.ScreenSaver at /org/gnome/ScreenSaver answers GetActive and sends
ActiveChanged; SetActive (the test's own) switches it; Quit leaves the bus.
Prints "ready" once the name is owned.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
IFACE = "org.gnome.ScreenSaver"


class Saver(dbus.service.Object):
    active = False

    @dbus.service.method(IFACE, out_signature="b")
    def GetActive(self):
        return self.active

    @dbus.service.method(IFACE, in_signature="b")
    def SetActive(self, active):
        self.active = bool(active)
        self.ActiveChanged(self.active)

    @dbus.service.method(IFACE)
    def Quit(self):
        GLib.idle_add(loop.quit)

    @dbus.service.signal(IFACE, signature="b")
    def ActiveChanged(self, active):
        pass


saver = Saver(bus, "/org/gnome/ScreenSaver")
name = dbus.service.BusName(IFACE, bus)
loop = GLib.MainLoop()
print("ready", flush=True)
loop.run()
