#!/usr/bin/python3
"""A small NetworkManager for the connection monitor's tests.

  network_manager_stub.py BUS_ADDRESS ACTIVATE_MS NAME=ADDRESS ...

Owns org.freedesktop.NetworkManager on the private bus BUS_ADDRESS and
implements what the program uses: the profiles (Settings.ListConnections,
Settings.Connection.GetSettings), ActivateConnection and
DeactivateConnection, the active connections with their state, devices and
IPv4 configurations, Properties.GetAll, and the PropertiesChanged and
StateChanged signals. Activating profile NAME goes through "activating" for
ACTIVATE_MS milliseconds and comes up with ADDRESS. The tests steer it
through org.lumetra.TestControl at /test. Prints "ready" once on the bus.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
ACTIVATE_MS = int(sys.argv[2])
PROFILES = [arg.split("=", 1) for arg in sys.argv[3:]]

NM = "org.freedesktop.NetworkManager"
PROPS = "org.freedesktop.DBus.Properties"
ROOT = "/org/freedesktop/NetworkManager"
NO_PATH = dbus.ObjectPath("/")
ACTIVATING, ACTIVATED, DEACTIVATED = 1, 2, 4


class Exposed(dbus.service.Object):
    """An object with properties under one interface."""

    def __init__(self, path, interface, props):
        super().__init__(bus, path)
        self.path = dbus.ObjectPath(path)
        self.interface = interface
        self.props = props

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props if interface == self.interface else {}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props[name]

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def update(self, **changed):
        self.props.update(changed)
        self.PropertiesChanged(self.interface, changed, dbus.Array([], signature="s"))


class Active(Exposed):
    @dbus.service.signal(NM + ".Connection.Active", signature="uu")
    def StateChanged(self, state, reason):
        pass

    def set_state(self, state, **more):
        self.update(State=dbus.UInt32(state), **more)
        self.StateChanged(dbus.UInt32(state), dbus.UInt32(0))


class Profile(dbus.service.Object):
    def __init__(self, path, name, address):
        super().__init__(bus, path)
        self.path = dbus.ObjectPath(path)
        self.name = name
        self.address = address

    @dbus.service.method(NM + ".Settings.Connection", out_signature="a{sa{sv}}")
    def GetSettings(self):
        return {"connection": {"id": self.name, "type": "ppp"}}


class Settings(dbus.service.Object):
    def __init__(self, profiles):
        super().__init__(bus, ROOT + "/Settings")
        self.profiles = profiles

    @dbus.service.method(NM + ".Settings", out_signature="ao")
    def ListConnections(self):
        return dbus.Array([p.path for p in self.profiles], signature="o")


class Manager(Exposed):
    def __init__(self, profiles):
        super().__init__(ROOT, NM, {"ActiveConnections": dbus.Array([], signature="o"),
                                    "PrimaryConnection": NO_PATH, "State": dbus.UInt32(20)})
        self.profiles = profiles
        self.actives = []
        self.count = 0
        self.fail_next = 0
        self.hang_next = False
        self.held = []
        self.log = []
        self.device = Exposed(ROOT + "/Devices/1", NM + ".Device", {"State": dbus.UInt32(30)})

    def publish(self):
        up = [a for a in self.actives if a.props["State"] == ACTIVATED]
        self.update(ActiveConnections=dbus.Array([a.path for a in self.actives], signature="o"),
                    PrimaryConnection=up[0].path if up else NO_PATH,
                    State=dbus.UInt32(70 if up else 20))
        self.StateChanged(self.props["State"])

    @dbus.service.signal(NM, signature="u")
    def StateChanged(self, state):
        pass

    def start(self, profile):
        self.count += 1
        active = Active(f"{ROOT}/ActiveConnection/{self.count}", NM + ".Connection.Active",
                        {"State": dbus.UInt32(ACTIVATING), "Id": profile.name, "Ip4Config": NO_PATH,
                         "Devices": dbus.Array([self.device.path], signature="o")})
        active.profile = profile
        self.actives.append(active)
        self.device.update(State=dbus.UInt32(70))
        self.publish()
        fail = self.fail_next > 0
        if fail:
            self.fail_next -= 1
        GLib.timeout_add(ACTIVATE_MS, self.finish, active, fail)
        return active

    def finish(self, active, fail):
        if active not in self.actives:
            return False
        if fail:
            self.drop(active)
            return False
        config = Exposed(f"{ROOT}/IP4Config/{self.count}", NM + ".IP4Config", {})
        config.props["AddressData"] = dbus.Array(
            [{"address": active.profile.address, "prefix": dbus.UInt32(24)}], signature="a{sv}")
        active.config = config
        self.device.update(State=dbus.UInt32(100))
        active.set_state(ACTIVATED, Ip4Config=config.path)
        self.publish()
        return False

    def drop(self, active):
        self.actives.remove(active)
        active.set_state(DEACTIVATED)
        self.device.update(State=dbus.UInt32(30))
        self.publish()

    @dbus.service.method(NM, in_signature="ooo", out_signature="o", async_callbacks=("reply", "error"))
    def ActivateConnection(self, connection, device, specific, reply, error):
        profile = next((p for p in self.profiles if p.path == connection), None)
        if profile is None:
            error(dbus.exceptions.DBusException("no such connection",
                                                name=NM + ".Manager.UnknownConnection"))
            return
        self.log.append("activate:" + profile.name)
        if self.hang_next:
            self.hang_next = False
            self.held.append((reply, error))  # never answered
            return
        reply(self.start(profile).path)

    @dbus.service.method(NM, in_signature="o")
    def DeactivateConnection(self, path):
        active = next((a for a in self.actives if a.path == path), None)
        if active is None:
            raise dbus.exceptions.DBusException("not active", name=NM + ".Manager.ConnectionNotActive")
        self.log.append("deactivate:" + active.profile.name)
        self.drop(active)


class Control(dbus.service.Object):
    def __init__(self, manager):
        super().__init__(bus, "/test")
        self.manager = manager

    @dbus.service.method("org.lumetra.TestControl", in_signature="u")
    def FailNext(self, count):
        self.manager.fail_next = int(count)

    @dbus.service.method("org.lumetra.TestControl")
    def HangNext(self):
        self.manager.hang_next = True

    @dbus.service.method("org.lumetra.TestControl", out_signature="as")
    def Log(self):
        return dbus.Array(self.manager.log, signature="s")

    @dbus.service.method("org.lumetra.TestControl", in_signature="s")
    def Up(self, name):
        """A line brought up by someone else (the desktop, the user)."""
        self.manager.start(next(p for p in self.manager.profiles if p.name == name))

    @dbus.service.method("org.lumetra.TestControl", in_signature="s")
    def ChangeAddress(self, address):
        for active in self.manager.actives:
            if active.props["State"] == ACTIVATED:
                active.config.update(AddressData=dbus.Array(
                    [{"address": address, "prefix": dbus.UInt32(24)}], signature="a{sv}"))

    @dbus.service.method("org.lumetra.TestControl")
    def Quit(self):
        GLib.idle_add(loop.quit)


profiles = [Profile(f"{ROOT}/Settings/{i + 1}", name, address) for i, (name, address) in enumerate(PROFILES)]
Settings(profiles)
manager = Manager(profiles)
Control(manager)
name = dbus.service.BusName(NM, bus)
loop = GLib.MainLoop()
print("ready", flush=True)
loop.run()
