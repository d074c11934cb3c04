#include "ui/staleinput.h"

#include <dlfcn.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include <wx/window.h>

// The build has no GTK, GDK or Xlib headers: the few functions used are looked up at run time in
// the libraries the toolkit loaded, and the events are read through the leading fields of
// Xlib's event structures, which the X11 ABI fixes.
namespace {

template <class F>
F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Xlib's XKeyEvent and XButtonEvent, up to the time.
struct CoreInputEvent {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window, root, subwindow;
    unsigned long time;
};
// The head that Xlib's XGenericEventCookie and XIDeviceEvent (the cookie's data for input) share,
// and what follows it in each.
struct GenericEventHead {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    int extension;
    int evtype;
};
struct GenericEventCookie {
    GenericEventHead head;
    unsigned int cookie;
    void* data;
};
struct DeviceEvent {
    GenericEventHead head;
    unsigned long time;
};
static_assert(offsetof(GenericEventCookie, cookie) == sizeof(GenericEventHead) &&
                  offsetof(DeviceEvent, time) == sizeof(GenericEventHead),
              "the X11 ABI's layout: the fields follow the shared head without a gap");

constexpr int kKeyPress = 2, kKeyRelease = 3, kButtonPress = 4, kButtonRelease = 5, kGenericEvent = 35;
constexpr int kXiKeyPress = 2, kXiKeyRelease = 3, kXiButtonPress = 4, kXiButtonRelease = 5, kXiTouchBegin = 18,
              kXiTouchEnd = 20;
constexpr int kFilterContinue = 0, kFilterRemove = 2;
constexpr auto kHeldAtMost = std::chrono::minutes(1);

struct Cutoff {
    std::uint32_t serverTime;
    std::chrono::steady_clock::time_point at;
};
std::optional<Cutoff> g_cutoff;
int g_inputExtension = -1;  // the major opcode of the X input extension, -1 when absent

// The server time an input event was made at; nullopt for any other event.
std::optional<std::uint32_t> InputTime(const void* xevent) {
    int type;
    std::memcpy(&type, xevent, sizeof type);
    if (type == kKeyPress || type == kKeyRelease || type == kButtonPress || type == kButtonRelease) {
        CoreInputEvent e;
        std::memcpy(&e, xevent, sizeof e);
        return static_cast<std::uint32_t>(e.time);
    }
    if (type != kGenericEvent || g_inputExtension < 0) return std::nullopt;
    GenericEventCookie cookie;
    std::memcpy(&cookie, xevent, sizeof cookie);
    const int evtype = cookie.head.evtype;
    const bool input = evtype == kXiKeyPress || evtype == kXiKeyRelease || evtype == kXiButtonPress ||
                       evtype == kXiButtonRelease || (evtype >= kXiTouchBegin && evtype <= kXiTouchEnd);
    if (cookie.head.extension != g_inputExtension || !input || !cookie.data) return std::nullopt;
    DeviceEvent e;
    std::memcpy(&e, cookie.data, sizeof e);
    return static_cast<std::uint32_t>(e.time);
}

// Every event of the display passes here before GDK turns it into its own.
int DropStaleInput(void* xevent, void*, void*) {
    if (!g_cutoff) return kFilterContinue;
    if (std::chrono::steady_clock::now() - g_cutoff->at > kHeldAtMost) {
        g_cutoff.reset();
        return kFilterContinue;
    }
    const std::optional<std::uint32_t> made = InputTime(xevent);
    // Server time wraps around after some 49 days: the difference tells the order.
    const bool stale = made && static_cast<std::int32_t>(*made - g_cutoff->serverTime) <= 0;
    return stale ? kFilterRemove : kFilterContinue;
}

// The display's X11 connection filtered from now on; false when it is no X11 display.
bool Install(void* gdkWindow) {
    static bool installed = false;
    if (installed) return true;
    const auto windowType = Find<unsigned long (*)()>("gdk_x11_window_get_type");
    const auto isA = Find<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    const auto displayOf = Find<void* (*)(void*)>("gdk_window_get_display");
    const auto xdisplayOf = Find<void* (*)(void*)>("gdk_x11_display_get_xdisplay");
    const auto queryExtension = Find<int (*)(void*, const char*, int*, int*, int*)>("XQueryExtension");
    const auto addFilter = Find<void (*)(void*, int (*)(void*, void*, void*), void*)>("gdk_window_add_filter");
    if (!windowType || !isA || !displayOf || !xdisplayOf || !queryExtension || !addFilter ||
        !isA(gdkWindow, windowType()))
        return false;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (queryExtension(xdisplayOf(displayOf(gdkWindow)), "XInputExtension", &opcode, &firstEvent, &firstError))
        g_inputExtension = opcode;
    addFilter(nullptr, DropStaleInput, nullptr);
    installed = true;
    return true;
}

}  // namespace

bool DropInputMadeUntilNow(wxWindow* window) {
    const auto gdkWindowOf = Find<void* (*)(void*)>("gtk_widget_get_window");
    const auto serverTime = Find<std::uint32_t (*)(void*)>("gdk_x11_get_server_time");
    void* gdkWindow = window && window->GetHandle() && gdkWindowOf ? gdkWindowOf(window->GetHandle()) : nullptr;
    if (!gdkWindow || !serverTime || !Install(gdkWindow)) return false;
    // A round trip to the server: every input event made before it carries this time or less.
    g_cutoff = Cutoff{serverTime(gdkWindow), std::chrono::steady_clock::now()};
    return true;
}
