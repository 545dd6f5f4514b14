// A stand-in notification daemon on the session bus for the reminder delivery test: answers Notify
// with ids from 1, prints each call (with its icon and desktop-entry hint) on stdout, and closes every
// notification 300 ms after showing it.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Plays the notification service's side of D-Bus from a single GLib main loop. main parses this
// XML, claims the bus name and registers OnCall for the interface described here. OnCall answers
// each method and, for Notify, leaves a Pending record with a timer that CloseLater later
// consumes. Callbacks all run on that loop, so the id counter needs no lock.
const char* const Introspection =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    "</interface></node>";

guint nextId = 1;

// Carries one notification to its timer. The connection is borrowed without a reference; the name
// main owns until exit keeps it alive.
struct Pending {
    GDBusConnection* connection;
    guint id;
};

// Frees the record it was handed, so it must run once per Pending; G_SOURCE_REMOVE guarantees
// that. The null destination broadcasts the signal.
gboolean CloseLater(gpointer data) {
    auto* p = static_cast<Pending*>(data);
    g_dbus_connection_emit_signal(p->connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "NotificationClosed",
                                  g_variant_new("(uu)", p->id, 1u), nullptr);
    delete p;
    return G_SOURCE_REMOVE;
}

void OnCall(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    const std::string_view m(method);
    if (m == "Notify") {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint replaces = 0;
        // "&s" lends pointers into parameters, so these strings must not be freed or kept after
        // the call.
        g_variant_get_child(parameters, 0, "&s", &app);
        g_variant_get_child(parameters, 1, "u", &replaces);
        g_variant_get_child(parameters, 2, "&s", &icon);
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        GVariant* hints = g_variant_get_child_value(parameters, 6);
        gchar* entry = nullptr;
        // "s" without the ampersand returns a copy; the missing case is duplicated too, so one
        // g_free suits both paths.
        if (!g_variant_lookup(hints, "desktop-entry", "s", &entry)) entry = g_strdup("");
        const guint id = nextId++;
        std::printf("notify %u %s|%s|%s|icon=%s|desktop-entry=%s\n", id, app, summary, body, icon, entry);
        g_free(entry);
        g_variant_unref(hints);
        // A piped stdout is block buffered; flushing here puts the line out before the caller gets
        // its reply.
        std::fflush(stdout);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
        g_timeout_add(300, CloseLater, new Pending{connection, id});
    } else if (m == "CloseNotification") {
        guint id = 0;
        g_variant_get(parameters, "(u)", &id);
        std::printf("close %u\n", id);
        std::fflush(stdout);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (m == "GetCapabilities") {
        const gchar* caps[] = {"actions", "body", "body-markup", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else {
        // GDBus rejects methods absent from the XML before OnCall runs, so only
        // GetServerInformation reaches this branch.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "hoplark", "1", "1.2"));
    }
}

}  // namespace

int main() {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    static const GDBusInterfaceVTable vtable{OnCall, nullptr, nullptr, {}};
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection* connection, const gchar*, gpointer data) {
            // Registered when the bus connects, before the name is requested, so no client can
            // find the name without its object.
            g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                              static_cast<GDBusNodeInfo*>(data)->interfaces[0], &vtable, nullptr,
                                              nullptr, nullptr);
        },
        [](GDBusConnection*, const gchar*, gpointer) {
            // Printed only once the name is owned, so a reader may send calls after this line.
            std::printf("ready\n");
            std::fflush(stdout);
        },
        [](GDBusConnection*, const gchar*, gpointer) { std::exit(3); }, info, nullptr);
    // Nothing quits the loop: the process runs until killed, or exits with 3 if the bus is
    // unreachable or the name is taken or lost.
    g_main_loop_run(loop);
}
