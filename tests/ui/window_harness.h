// The fixture of the window tests and of the screenshot program: the real main window on top of
// the core test harness (virtual clock, simulated panel in process, fake progress dialogs and
// timers), with scripted dialogs. Commands run through the window's own ids (RunCommand skips a
// disabled item as a click would) and tree selections.
#pragma once

#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/window.h>
#include <wx/treebase.h>

#include "core_harness.h"
#include "support/fake_dialogs.h"
#include "ui/ids.h"
#include "ui/mainframe.h"

class CCompGraf;
class CPanelMapa;

class WindowTest : public CoreTest {
protected:
    WindowTest();
    ~WindowTest() override;

    bool Run(int id) { return frame->RunCommand(id); }
    // Opens samples/ejemplo.voski through "Abrir..." and fills the simulated panel from it.
    bool OpenSample();
    // Configures TCP/IP 127.0.0.1:4000 through the link dialogue and connects through
    // "Conectar", the link running on the in-process panel.
    bool ConnectTcp();
    // The tree item reached through these labels (the root's own label first); invalid when
    // there is none.
    wxTreeItemId Item(const std::vector<std::string>& labels) const;
    // Selects the item as a click would (the selection-changed event runs).
    bool Select(const std::vector<std::string>& labels);
    // An item of a tree pop-up menu (ids the menu bar may not hold).
    bool Popup(int id);
    // Gives the window this outer size, not maximised (a window manager maximises it at first),
    // and returns once the window on the screen has it and the window is laid out at it.
    void Resize(wxSize size);
    // Runs the events queued with CallAfter.
    void Flush();
    // The first element of the first site-plan page shown whose kind lies in firstKind to
    // lastKind, made current as a press on it does (the canvas drawn once for its scale); its
    // canvas in canvas. Null when none.
    CCompGraf* AimAtElement(int firstKind, int lastKind, CPanelMapa** canvas = nullptr);

    FakeDialogs dialogs;
    MyFrame* frame = nullptr;
};

// The sample installation in the source tree.
std::string SamplePath();

// Real input made through the X server's test extension (found at run time in the libraries the
// toolkit loaded), at once: the toolkit's own simulator yields after every event, which would
// hand the input to the window itself.
class ServerInput {
public:
    ServerInput();
    ~ServerInput();
    ServerInput(const ServerInput&) = delete;
    ServerInput& operator=(const ServerInput&) = delete;
    bool Ok() const;
    void MoveTo(wxPoint at);
    // A left click where the pointer is and the Down key; returns once the server has made them.
    void ClickAndDown();
    // Lets the toolkit take what the X server has sent (some 50 ms).
    static void LetToolkitTake();
    // From now on the server holds the left clicks made in the top-level window until
    // PassHeldClicks, as a window manager that sees clicks first (to raise and focus a window)
    // holds each one until it passes it on. False when the server refused.
    bool HoldClicks(wxWindow* topLevel);
    // Passes the held clicks on to the window, one after another, and holds no more. False
    // when one of them did not come within five seconds.
    bool PassHeldClicks();

private:
    void* display_;
    unsigned long holder_ = 0;  // the window the clicks are held at (0: none)
    int held_ = 0;              // the clicks made while holding
};
