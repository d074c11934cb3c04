// MyFrame: the program's one main window. The installation tree and the edit view side by side
// in the inner splitter, the log pane below them in the outer splitter, the keypad pane at the
// bottom, the menu bar, the toolbar and the status bar. It owns no data: every command calls an
// operation of the application core and shows its outcome.
//
// Files: mainframe.cpp (construction, seam wiring, title, enabling), mainframe_menus.cpp (menus,
// toolbar, bindings), mainframe_file.cpp (installation and tree commands), mainframe_link.cpp
// (link dialogue, panel commands, timers, closing).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <wx/frame.h>

#include "core/views.h"
#include "ui/windowlogic.h"

class CAppCore;
class CPanelEdit;
class CPanelKeyPad;
class CPanelLlegenda;
class WxLogSink;
class WxTimer;
class WxTreeView;
class WxUiServices;
class wxMenu;
class wxPanel;
class wxSplitterWindow;
class wxTextCtrl;
class wxToolBar;
class wxTreeCtrl;
class wxTreeEvent;
class wxIdleEvent;
class wxTimerEvent;

class MyFrame : public wxFrame {
public:
    MyFrame(wxWindow* parent, const wxString& title);
    ~MyFrame() override;

    // Binds the core and hands it the window's parts: the tree, the edit view, the legend pane,
    // the log pane and the handlers of a lost link and of a changed status; then lets it finish
    // its wiring (CreateImageList). With toolkitServices the core also gets the window's
    // progress dialogs and timers (tests keep their virtual clock and fakes). owned: the window
    // deletes the core when it is destroyed.
    void SetCore(CAppCore* core, bool owned, bool toolkitServices);
    CAppCore* GetCore() const { return core_; }

    // ---- state (the only writers of the two flags) ----
    void SetConnected(bool connected);
    void SetInstallationOpen(bool open);
    bool IsConnected() const { return state_.connected; }
    bool IsInstallationOpen() const { return state_.open; }
    const WindowState& GetState() const { return state_; }

    void UpdateTitle();
    void BuildInstallationMenu(wxMenu* menu);
    // Opens an installation file (the command line and the open commands).
    void OpenInstallationFile(const std::string& path);
    // False when the user cancelled; stores the panels first.
    bool AskSaveIfModified();

    // ---- parts, for the program's start-up and the tests ----
    wxTreeCtrl* GetTree() const { return tree_; }
    CPanelEdit* GetEditView() const { return editView_; }
    CPanelKeyPad* GetKeyPad() const { return keypad_; }
    CPanelLlegenda* GetLegend() const { return legend_; }
    wxTextCtrl* GetLogPane() const { return logPane_; }
    wxSplitterWindow* GetOuterSplitter() const { return outer_; }
    wxPanel* GetRightPanel() const { return right_; }
    // Whether the menu item or tool is enabled now (the one that exists; menu item first).
    bool IsCommandEnabledNow(int id) const;
    // Runs a command as a click would: a disabled menu item or tool does nothing (false); a
    // toggle tool changes its state first.
    bool RunCommand(int id);
    // The tty class folder of sysfs and the device folder the serial port list is read from
    // (tests point them elsewhere).
    void SetSerialPortFolders(const std::string& sysClassTty, const std::string& devFolder) {
        ttyClassFolder_ = sysClassTty;
        devFolder_ = devFolder;
    }

private:
    // ---- construction (mainframe.cpp, mainframe_menus.cpp) ----
    void CreateLayout();
    wxMenuBar* CreateMenus();
    void CreateTools();
    void BindEvents();
    void ApplyEnabling();
    void EnableEntry(int id, bool on);
    void OnConnectionLost();
    void ReportLostConnection();

    // ---- installation and tree commands (mainframe_file.cpp) ----
    void OnNew(wxCommandEvent&);
    void OnOpenDialog(wxCommandEvent&);
    void OnOpenRecent(wxCommandEvent& event);
    void OnOpen(int index);
    void OnSave(wxCommandEvent&);
    void OnSaveAs(wxCommandEvent&);
    void OnExport(wxCommandEvent&);
    void OnCloseInstallation(wxCommandEvent&);
    void OnAddComponent(wxCommandEvent&);
    void OnRemoveComponent(wxCommandEvent&);
    void OnRename(wxCommandEvent&);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnTreeItemMenu(wxTreeEvent& event);
    bool Save();
    bool SaveAs();
    bool ChooseCentralModel(std::string& model, std::string& version);
    bool ChooseComponentModel(std::string& model, std::string& version, std::string& busdir);
    // A save path chosen in the file dialog as record text, after asking before replacing a
    // file; nullopt when cancelled or refused (the reason shown).
    std::optional<std::string> ChooseSaveTarget(const std::string& wildcard);
    // Ends a live connection before a command that replaces or closes the installation. The
    // commands call it only when no exchange with the panel runs (they wait for its end), so a
    // failed disconnect still closes the link; false, and the command stops, only should the core
    // have refused it.
    bool DisconnectIfConnected();
    void RememberRecent(const std::string& path);
    void ShowError(const std::string& text);

    // ---- link dialogue, panel commands, timers, closing (mainframe_link.cpp) ----
    void OnConfigure(wxCommandEvent&);
    bool RunLinkDialogue();
    void OnConnect(wxCommandEvent&);
    void OnDisconnect(wxCommandEvent&);
    // The core's disconnect, for every command that ends a connection: the window repaints
    // meanwhile, shows that it is busy ("Desconectando..." in the status bar, the busy cursor) and
    // lets no click or key made meanwhile reach a control, then or later. The connected state
    // and the title then show the link as the core left it. The core's result.
    bool DisconnectCore();
    void OnReceive(wxCommandEvent&);
    void OnSend(wxCommandEvent&);
    void OnVerify(wxCommandEvent&);
    void OnApply(wxCommandEvent&);
    void OnResetSoft(wxCommandEvent&);
    void OnResetHard(wxCommandEvent&);
    void OnCopyEepToFlash(wxCommandEvent&);
    void OnCopyFlashToEep(wxCommandEvent&);
    void OnToggleKeyPad(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    void OnTimer1(wxTimerEvent&);
    void OnTimer2(wxTimerEvent&);
    // Reads the status of a status view in sight when it is older than the poll interval.
    void RefreshStatusView();
    // After an idle poll or a status view's refresh: a lost connection is shown and ends the
    // connected state.
    void PollEnded(bool connectionKept);
    void OnAbout(wxCommandEvent&);
    void OnExit(wxCommandEvent&);
    void OnCloseWindow(wxCloseEvent& event);
    // A command that came during an exchange with the panel, to run at its end as from rest,
    // questions included: a menu item or tool (Command, by its id), the window's close, or a close
    // that cannot be refused (ForcedClose, without questions).
    struct WaitingCommand {
        enum class Kind { None, Command, Close, ForcedClose };  // in rising precedence
        Kind kind = Kind::None;
        int id = 0;
    };
    // For the commands that need the core the running exchange uses (a disconnect, whatever ends
    // the connection first, the close), reached through the exchange's wait: an idle poll or a
    // status read shows no dialog, so the window takes clicks meanwhile. True when an exchange
    // runs: the command is kept to run once it is over (OnIdle) and its handler stops there.
    bool WaitsForExchange(WaitingCommand command);
    // The same for the menu item or tool of a command event.
    bool WaitsForExchange(const wxCommandEvent& event);
    // Runs the command that waited for the end of an exchange with the panel, from the main loop.
    void OnIdle(wxIdleEvent& event);
    // Shows the core's error after a failed panel operation (the loss of the link is then
    // reported by that box).
    void ShowOperationError();
    TreeItemId SelectedItem() const;

    CAppCore* core_ = nullptr;
    bool ownsCore_ = false;
    WindowState state_;
    std::string titleFileName_;
    std::string lostMessage_;  // the reason of the last lost link
    // The one command waiting for the end of an exchange. Of several pressed meanwhile, the
    // window's close wins over the other commands and a close that cannot be refused over
    // everything; otherwise the first pressed wins and the later ones are dropped.
    WaitingCommand waiting_;
    std::string ttyClassFolder_ = "/sys/class/tty";
    std::string devFolder_ = "/dev";

    wxSplitterWindow* outer_ = nullptr;
    wxSplitterWindow* inner_ = nullptr;
    wxTextCtrl* logPane_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    CPanelEdit* editView_ = nullptr;
    CPanelKeyPad* keypad_ = nullptr;
    CPanelLlegenda* legend_ = nullptr;
    wxPanel* right_ = nullptr;
    wxToolBar* toolbar_ = nullptr;
    std::unique_ptr<WxTimer> timer1_;
    std::unique_ptr<WxTimer> timer2_;
    std::unique_ptr<WxTreeView> treeView_;
    std::unique_ptr<WxLogSink> logSink_;
    std::unique_ptr<WxUiServices> ui_;
};

// The texts of the window that tests and the screenshot tool look for.
namespace WindowText {
constexpr const char* kSaveQuestion =
    "La instalación actual ha sido modificada y no se ha guardado. Desea guardarla ahora?";
constexpr const char* kCloseQuestion = "¿Está seguro de querer cerrar Orvane ?";
}  // namespace WindowText
