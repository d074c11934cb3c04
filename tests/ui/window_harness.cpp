#include "window_harness.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "core/appcore.h"
#include "model_fill.h"
#include "panels/paneledit.h"
#include "panels/panelgrafic.h"
#include "panels/panelmapa.h"
#include "panels/wxtext.h"
#include "toplevel_geometry.h"

std::string SamplePath() { return (std::filesystem::path(ORVANE_SOURCE_DIR) / "samples" / "ejemplo.voski").string(); }

WindowTest::WindowTest() {
    // The pictures the window loads, beside the models in the working folder.
    std::filesystem::copy(std::filesystem::path(ORVANE_SOURCE_DIR) / "icons", dir.Path() / "icons",
                          std::filesystem::copy_options::recursive);
    SetDialogs(&dialogs);
    frame = new MyFrame(nullptr, wxT("Vosk Orvane"));
    frame->Show();
    Resize(wxSize(1100, 760));
    frame->SetCore(core.get(), false, false);
}

WindowTest::~WindowTest() {
    delete frame;
    SetDialogs(nullptr);
    EXPECT_TRUE(dialogs.Done()) << "answers left unused";
}

namespace {
// Lets the toolkit run until ready holds, at most five seconds (a window manager answers within
// milliseconds); whether it held.
template <class Ready>
bool WaitUntil(Ready ready) {
    for (int i = 0; i < 500; ++i) {
        if (ready()) return true;
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return false;
}
}  // namespace

void WindowTest::Resize(wxSize size) {
    // The toolkit reports a size asked for at once; a window manager answers later, and GTK lays
    // the window out later still. Each step waits until the window on the screen and the toolkit
    // agree on its size, so that a test measures the layout of the size the manager gave, never
    // one it is still changing.
    ASSERT_TRUE(WaitUntil([&] { return Settled(frame); })) << "the window is not on the screen";
    // Only a window manager restores a maximised window (without one the flag just stays).
    if (frame->IsMaximized() && UnderWindowManager()) {
        frame->Maximize(false);
        EXPECT_TRUE(WaitUntil([&] { return !frame->IsMaximized() && Settled(frame); })) << "not restored";
    }
    // Through the client size, as the window sets its own, from the frame and the bars as they are
    // on the screen (the toolkit does not know the frame before the manager has drawn one).
    const wxSize inner = ServerSize(frame);
    const wxSize frameSize = FrameRect(frame)->GetSize() - inner;
    const wxSize bars = inner - frame->GetClientSize();
    frame->SetClientSize(size - frameSize - bars);
    EXPECT_TRUE(WaitUntil([&] { return Settled(frame) && FrameRect(frame)->GetSize() == size; }))
        << "the window did not take " << size.x << " x " << size.y;
    // Laid out at the size it has.
    frame->SendSizeEvent();
    wxTheApp->Yield(true);
}

bool WindowTest::Popup(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    return frame->GetEventHandler()->ProcessEvent(event);
}

CCompGraf* WindowTest::AimAtElement(int firstKind, int lastKind, CPanelMapa** canvasOut) {
    CPanelGrafic* plans = frame->GetEditView()->GetGraficPanel();
    if (!plans) return nullptr;
    CPanelMapa* canvas = plans->GetCanvas(0);
    if (canvasOut) *canvasOut = canvas;
    const wxSize size = canvas->GetClientSize();
    wxBitmap buffer(std::max(size.x, 1), std::max(size.y, 1));
    {
        wxMemoryDC dc(buffer);
        canvas->Render(dc, size);
    }
    const double scale = canvas->GetScale();
    for (CCompGraf* e : canvas->GetItems()) {
        if (e->GetTipus() < firstKind || e->GetTipus() > lastKind) continue;
        canvas->DrawStatePopup(static_cast<int>((e->GetPosX() + 5) * scale) + 1,
                               static_cast<int>((e->GetPosY() + 5) * scale) + 1);
        return canvas->GetCurrent() == e ? e : nullptr;
    }
    return nullptr;
}

void WindowTest::Flush() {
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

bool WindowTest::OpenSample() {
    // A copy, so that saving never touches the source tree.
    const std::filesystem::path copy = dir.Path() / "ejemplo.voski";
    std::filesystem::copy_file(SamplePath(), copy, std::filesystem::copy_options::overwrite_existing);
    dialogs.AnswerOpenPath(copy);
    if (!Run(ID_MENU_OPEN) || !frame->IsInstallationOpen()) return false;
    std::string error;
    std::vector<panelsim::ComponentFill> filled;
    return panelsim::FillFromInstallation(sim, core->GetInstalacio(), filled, error);
}

bool WindowTest::ConnectTcp() {
    core->GetConexio().AttachTransport(&pipe.LinkEnd());
    dialogs.AnswerChoice(4);  // "4 - TCP/IP"
    dialogs.AnswerText("127.0.0.1");
    dialogs.AnswerText("4000");
    if (!Run(ID_MENU_CONFIGURE)) return false;
    return Run(ID_MENU_CONNECT) && frame->IsConnected();
}

wxTreeItemId WindowTest::Item(const std::vector<std::string>& labels) const {
    wxTreeCtrl* tree = frame->GetTree();
    wxTreeItemId at = tree->GetRootItem();
    if (!at.IsOk() || labels.empty() || FromWx(tree->GetItemText(at)) != labels[0]) return {};
    for (std::size_t i = 1; i < labels.size(); ++i) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree->GetFirstChild(at, cookie);
        while (child.IsOk() && FromWx(tree->GetItemText(child)) != labels[i]) child = tree->GetNextChild(at, cookie);
        if (!child.IsOk()) return {};
        at = child;
    }
    return at;
}

bool WindowTest::Select(const std::vector<std::string>& labels) {
    const wxTreeItemId item = Item(labels);
    if (!item.IsOk()) return false;
    frame->GetTree()->SelectItem(item);
    return frame->GetTree()->GetSelection() == item;
}

namespace {
template <class F>
F XFunction(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
void XSyncOf(void* display) { XFunction<int (*)(void*, int)>("XSync")(display, 0); }
}  // namespace

ServerInput::ServerInput() : display_(XFunction<void* (*)(const char*)>("XOpenDisplay")(nullptr)) {}

ServerInput::~ServerInput() {
    if (display_) XFunction<int (*)(void*)>("XCloseDisplay")(display_);
}

bool ServerInput::Ok() const { return display_ && XFunction<void*>("XTestFakeButtonEvent"); }

void ServerInput::MoveTo(wxPoint at) {
    XFunction<int (*)(void*, int, int, int, unsigned long)>("XTestFakeMotionEvent")(display_, -1, at.x, at.y, 0);
    XSyncOf(display_);
}

void ServerInput::ClickAndDown() {
    const auto button = XFunction<int (*)(void*, unsigned, int, unsigned long)>("XTestFakeButtonEvent");
    const auto key = XFunction<int (*)(void*, unsigned, int, unsigned long)>("XTestFakeKeyEvent");
    const unsigned down = XFunction<unsigned char (*)(void*, unsigned long)>("XKeysymToKeycode")(display_, 0xFF54);
    for (int press : {1, 0}) button(display_, 1, press, 0);
    if (holder_) ++held_;
    for (int press : {1, 0}) key(display_, down, press, 0);
    XSyncOf(display_);
}

namespace {
bool g_serverRefused = false;
int NoteRefusal(void*, void*) {
    g_serverRefused = true;
    return 0;
}
}  // namespace

bool ServerInput::HoldClicks(wxWindow* topLevel) {
    const auto gdkWindowOf = XFunction<void* (*)(void*)>("gtk_widget_get_window");
    const auto xidOf = XFunction<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    void* gdkWindow = gdkWindowOf && xidOf ? gdkWindowOf(topLevel->GetHandle()) : nullptr;
    if (!gdkWindow) return false;
    // Held at the window's parent (the manager's frame, or the root window): a manager takes
    // the clicks at the window itself, and the server passes a click to the grab nearest the
    // root first, so the manager gets it only once it is passed on here.
    unsigned long root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XFunction<int (*)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*)>(
            "XQueryTree")(display_, xidOf(gdkWindow), &root, &parent, &children, &count))
        return false;
    if (children) XFunction<int (*)(void*)>("XFree")(children);
    // Button 1 without modifiers, the pointer frozen at each click (GrabModeSync), the keyboard
    // not (GrabModeAsync). A grab the manager already holds there makes the server refuse.
    using Handler = int (*)(void*, void*);
    const auto setHandler = XFunction<Handler (*)(Handler)>("XSetErrorHandler");
    g_serverRefused = false;
    const Handler previous = setHandler(NoteRefusal);
    XFunction<int (*)(void*, unsigned, unsigned, unsigned long, int, unsigned, int, int, unsigned long, unsigned long)>(
        "XGrabButton")(display_, 1, 0, parent, 0, (1u << 2) | (1u << 3), 0, 1, 0, 0);
    XSyncOf(display_);
    setHandler(previous);
    if (g_serverRefused) return false;
    holder_ = parent;
    held_ = 0;
    return true;
}

bool ServerInput::PassHeldClicks() {
    if (!holder_) return true;
    // Each held click comes to this connection as it is taken (the first at once, the next once
    // the one before it was passed on and released) and is then passed on as if never taken.
    const auto pending = XFunction<int (*)(void*)>("XPending");
    const auto next = XFunction<int (*)(void*, void*)>("XNextEvent");
    const auto allow = XFunction<int (*)(void*, int, unsigned long)>("XAllowEvents");
    constexpr int kButtonPress = 4, kReplayPointer = 2;
    bool all = true;
    for (int passed = 0; passed < held_;) {
        int waited = 0;
        while (!pending(display_) && waited < 5000) wxMilliSleep(1), ++waited;
        if (!pending(display_)) {
            all = false;
            break;
        }
        long event[24];  // an XEvent
        next(display_, event);
        if (*reinterpret_cast<int*>(event) != kButtonPress) continue;
        allow(display_, kReplayPointer, 0);
        XSyncOf(display_);
        ++passed;
    }
    XFunction<int (*)(void*, unsigned, unsigned, unsigned long)>("XUngrabButton")(display_, 1, 0, holder_);
    XSyncOf(display_);
    holder_ = 0;
    return all;
}

void ServerInput::LetToolkitTake() {
    for (int i = 0; i < 10; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}
