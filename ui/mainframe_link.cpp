// Link dialogue, panel commands (connect, disconnect, receive, send, verify, apply, factory
// values and resets), the pane toggles, the two timers, the about box and closing.
#include <utility>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "core/appcore.h"
#include "datamodel/dades.h"
#include "datamodel/strings.h"
#include "link/conexio.h"
#include "link/serial.h"
#include "panels/dialogs.h"
#include "panels/paneledit.h"
#include "ui/keypad.h"
#include "ui/mainframe.h"
#include "ui/staleinput.h"

namespace {
// Yes, No or Cancel (nullopt) to a question of the link dialogue.
std::optional<bool> AskOnOff(const std::string& text, const std::string& caption) {
    switch (GetDialogs().AskYesNoCancel(text, caption)) {
        case Answer::Yes: return true;
        case Answer::No: return false;
        case Answer::Cancel: break;
    }
    return std::nullopt;
}
}  // namespace

void MyFrame::ShowOperationError() { ShowError(core_->GetLastError()); }

// ---- link dialogue ----

void MyFrame::OnConfigure(wxCommandEvent&) {
    if (core_) RunLinkDialogue();
}

bool MyFrame::RunLinkDialogue() {
    core_->StorePanels();
    const std::vector<std::string>& kinds = LinkKindChoices();
    const CDades& dades = core_->GetInstalacio().GetDades();
    // The installation's own kind is offered first: OK without looking keeps the link it has.
    const int current = dades.GetTipusConexio();
    auto kindChoice = GetDialogs().ChooseOne("Seleccione es tipo de conexión que va a usar:", "Elegir tipo conexión",
                                             kinds, current >= 0 && current < static_cast<int>(kinds.size()) ? current : 0);
    if (!kindChoice) return false;
    const int kind = LinkKindOfChoice(kinds[static_cast<std::size_t>(*kindChoice)]);

    int port = 0;
    std::string phone, address;
    bool callback = false, special = false;
    int ipPort = 0;
    if (kind >= ConexioLocal && kind <= ConexioGsm) {
        const std::vector<SerialPortInfo> ports = ListSerialPorts(ttyClassFolder_, devFolder_);
        if (ports.empty()) {
            GetDialogs().Error("No se encontró ningún puerto serie en este equipo", "Error");
            return false;
        }
        auto choice = GetDialogs().ChooseOne("Puerto COM (puerto serie) donde está conectado el modem o la conexión local",
                                             "Puerto com", SerialPortChoices(ports));
        if (!choice) return false;
        port = ports[static_cast<std::size_t>(*choice)].number;
    }
    if (kind == ConexioModem || kind == ConexioGsm) {
        auto number = GetDialogs().GetText("Número de teléfono donde llamar", "Número de teléfono",
                                           kind == ConexioModem ? dades.GetTelfConexio() : dades.GetTelfConexioCSD());
        if (!number || number->empty()) return false;
        phone = *number;
        auto on = AskOnOff("Usar modo callback?", "Modo callback");
        if (!on) return false;
        callback = *on;
    }
    if (kind == ConexioModem) {
        auto on = AskOnOff("Llamada especial?", "Llamada especial");
        if (!on) return false;
        special = *on;
    }
    if (kind >= ConexioTcpIp && kind <= ConexioCraLink) {
        const std::string defaultAddress = kind == ConexioTcpIp ? dades.GetIpDest()
                                           : kind == ConexioGprs ? dades.GetIpGprsDest()
                                                                 : dades.GetIpCraLnkDest();
        const int defaultPort = kind == ConexioTcpIp ? dades.GetIpPort()
                                : kind == ConexioGprs ? dades.GetIpGprsPort()
                                                      : dades.GetIpCraLnkPort();
        auto ip = GetDialogs().GetText("Escriba la IP destino", "IP destino", defaultAddress);
        if (!ip || ip->empty()) return false;
        address = *ip;
        // An invalid port is asked for again (showing what was typed), so the kind and address
        // already chosen are not lost; Cancel or an empty answer still ends the dialogue.
        std::string shownPort = IntToString(defaultPort);
        for (;;) {
            auto portText = GetDialogs().GetText("Escriba el puerto IP de destino", "Puerto IP destino", shownPort);
            if (!portText || portText->empty()) return false;
            if (auto parsed = ParseIpPort(*portText)) {
                ipPort = *parsed;
                break;
            }
            GetDialogs().Error("Puerto IP incorrecto: " + *portText + "\n(un número de 1 a 65535)", "Error");
            shownPort = *portText;
        }
    }

    const bool ok = core_->SetConexioSettings(kind, port, phone, callback, special, address, ipPort);
    if (!ok) ShowOperationError();
    editView_->TransferToPanels();
    return ok;
}

// ---- connect, disconnect ----

void MyFrame::OnConnect(wxCommandEvent&) {
    if (!core_ || state_.connected) return;
    core_->StorePanels();
    if (core_->NeedsConexioSettings()) RunLinkDialogue();
    bool ok;
    {
        wxBusyCursor busy;
        ok = core_->Connect();
    }
    if (!ok) {
        ShowOperationError();
        SetConnected(false);
        UpdateTitle();
        return;
    }
    core_->TakeLostLinkReport();  // a new link: an earlier loss is no longer news
    GetDialogs().Info("Conectado", "Información");
    SetConnected(true);
    RefreshStatusView();
}

bool MyFrame::DisconnectCore() {
    // The commands that disconnect wait for the end of any exchange with the panel first. Should
    // one still run, the core refuses at once: the link stays, and so does the window.
    if (core_->IsExchanging()) return core_->Disconnect();
    // The disconnect takes some seconds of pauses during which the core lets the window's events
    // run, so the window repaints. Meanwhile it shows that it is busy and takes no input: its
    // windows are insensitive, and GTK drops the clicks and keys aimed at an insensitive window
    // rather than keeping them for later. Input made meanwhile that reaches the program only
    // after the pauses (held up on its way, by a window manager or a busy machine) is dropped
    // by the time it was made.
    wxBusyCursor busy;
    // The help of the tool under the pointer gives way to the busy text.
    DoGiveHelp(wxEmptyString, false);
    PushStatusText(wxT("Desconectando..."));
    // GTK takes the focus from a window that becomes insensitive; it goes back where it was.
    const wxWindowRef focus = FindFocus();
    bool ok;
    {
        wxWindowDisabler disabled;
        ok = core_->Disconnect();
        DropInputMadeUntilNow(this);
        // Before the windows come back: the tool under the pointer then shows its help again, and
        // the text it gives back when the pointer leaves must be this one, not the busy text.
        PopStatusText();
    }
    if (focus) focus->SetFocus();
    // The window shows the link as the disconnect left it: closed, even after a failure.
    SetConnected(core_->IsConnected());
    return ok;
}

void MyFrame::OnDisconnect(wxCommandEvent& event) {
    if (!core_ || WaitsForExchange(event)) return;
    if (!DisconnectCore()) ShowOperationError();
    else GetDialogs().Info("Conexión cerrada", "Información");
}

// ---- transfers ----

void MyFrame::OnReceive(wxCommandEvent&) {
    if (!core_) return;
    // The alarm-receiving-centre link only listens: nothing to receive from it.
    if (core_->GetConexio().GetKind() == ConexioCraLink) return;
    if (!core_->Receive(SelectedItem())) ShowOperationError();
    UpdateTitle();
}

void MyFrame::OnSend(wxCommandEvent&) {
    if (core_ && !core_->Send(SelectedItem())) ShowOperationError();
}

void MyFrame::OnVerify(wxCommandEvent&) {
    if (!core_) return;
    if (!core_->Verify(SelectedItem())) ShowOperationError();
    else GetDialogs().Info("Valores verificados correctamente", "Información");
}

void MyFrame::OnApply(wxCommandEvent&) {
    if (!core_) return;
    if (!core_->Apply(SelectedItem())) {
        ShowOperationError();
        return;
    }
    // The panel takes ten seconds to apply the programming; the window waits with it.
    UiServices* ui = core_->GetUiServices();
    ProgressOptions options;
    options.canCancel = false;
    std::unique_ptr<ProgressDialog> progress =
        ui ? ui->OpenProgress("Aplicando...", "Aplicando...", 10, options) : nullptr;
    for (int i = 1; i <= 10; ++i) {
        core_->GetClock().SleepMs(1000);
        if (progress) progress->Update(i);
    }
}

// ---- factory values and resets ----
// Each of these overwrites the programming (the panel's, or the installation's for the soft
// reset): the question defaults to No, so Return alone changes nothing.

void MyFrame::OnResetSoft(wxCommandEvent&) {
    if (!core_ ||
        !GetDialogs().AskYesNo("¿Seguro que desea aplicar valores de fábrica (soft)?", "Reset", DefaultButton::No))
        return;
    if (!core_->ApplyFactoryValues(SelectedItem())) ShowOperationError();
}

void MyFrame::OnCopyEepToFlash(wxCommandEvent&) {
    if (!core_ || !GetDialogs().AskYesNo(
                      "¿Está seguro de querer establecer la programación actual como valores de fábrica en Flash?",
                      "Reset", DefaultButton::No))
        return;
    if (!core_->StoreFactoryValues()) ShowOperationError();
}

void MyFrame::OnCopyFlashToEep(wxCommandEvent&) {
    if (!core_ || !GetDialogs().AskYesNo(
                      "¿Está seguro de querer recuperar los valores de fábrica en flash como programación en curso?",
                      "Reset", DefaultButton::No))
        return;
    if (!core_->RestoreFactoryValues()) ShowOperationError();
}

void MyFrame::OnResetHard(wxCommandEvent&) {
    if (!core_ || !GetDialogs().AskYesNo(
                      "¿Está seguro de querer realizar un reset profundo (hard) de la programación eeprom?", "Reset",
                      DefaultButton::No))
        return;
    if (!core_->HardResetEeprom()) ShowOperationError();
}

// ---- panes ----

void MyFrame::OnToggleKeyPad(wxCommandEvent& event) {
    keypad_->Show(event.IsChecked());
    Layout();
}

void MyFrame::OnToggleLog(wxCommandEvent& event) {
    if (event.IsChecked()) {
        if (!outer_->IsSplit()) outer_->SplitHorizontally(inner_, logPane_, -100);
        logPane_->Show();
    } else {
        if (outer_->IsSplit()) outer_->Unsplit(logPane_);
        logPane_->Hide();
    }
    Layout();
}

// ---- timers ----

void MyFrame::OnTimer1(wxTimerEvent&) {
    // A lost link found here reaches the window through the core's lost-link handler.
    if (core_) core_->PumpLink();
}

void MyFrame::OnTimer2(wxTimerEvent&) {
    if (core_) PollEnded(core_->OnPollTimer());
}

void MyFrame::RefreshStatusView() {
    // A status view shown right after a connect, or brought into sight, shows the panel's state
    // at once rather than the file's or one read long ago.
    if (core_ && state_.connected) PollEnded(core_->RefreshStatusView());
}

void MyFrame::PollEnded(bool connectionKept) {
    if (connectionKept) return;
    ShowOperationError();
    SetConnected(false);
}

// ---- about, leaving ----

void MyFrame::OnAbout(wxCommandEvent&) {
    if (!core_) return;
    std::string text;
    core_->GetAboutText(text);
    GetDialogs().Info(text, "Sobre");
}

void MyFrame::OnExit(wxCommandEvent&) { Close(false); }

bool MyFrame::WaitsForExchange(WaitingCommand command) {
    if (!core_ || !core_->IsExchanging()) return false;
    // The exchange goes on undisturbed: the panel hears nothing else until it has answered, and
    // no question comes up inside it.
    if (command.kind > waiting_.kind) waiting_ = command;
    return true;
}

bool MyFrame::WaitsForExchange(const wxCommandEvent& event) {
    return WaitsForExchange({WaitingCommand::Kind::Command, event.GetId()});
}

void MyFrame::OnCloseWindow(wxCloseEvent& event) {
    const bool canStay = event.CanVeto();
    // The exchange needs the core that closing deletes: a close that cannot be refused waits
    // too, and then runs without questions.
    if (WaitsForExchange({canStay ? WaitingCommand::Kind::Close : WaitingCommand::Kind::ForcedClose})) {
        if (canStay) event.Veto();
        return;
    }
    if (canStay && !AskSaveIfModified()) {
        event.Veto();
        return;
    }
    if (core_ && state_.connected) DisconnectCore();
    if (canStay && !GetDialogs().AskYesNo(WindowText::kCloseQuestion, "Cerrar Orvane")) {
        event.Veto();
        return;
    }
    if (core_) core_->SaveConfig();
    Destroy();
}

void MyFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (waiting_.kind == WaitingCommand::Kind::None) return;
    // Only when the main loop itself is idle: an idle event also comes from the yields inside a
    // handler (which may still be using the core) and from a dialog's own loop. The main loop
    // goes idle after every event it handles; while connected, the link pump's ticks bring it.
    // (A command that still meets a running exchange waits again.)
    if (const wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && (!loop->IsMain() || loop->IsYielding()))
        return;
    const WaitingCommand command = std::exchange(waiting_, WaitingCommand{});
    // As a click made now: a menu item or tool disabled meanwhile (the link was lost) does nothing.
    CallAfter([this, command] {
        if (command.kind == WaitingCommand::Kind::Command) RunCommand(command.id);
        else Close(command.kind == WaitingCommand::Kind::ForcedClose);
    });
}
