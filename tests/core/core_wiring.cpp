/*
 * Builds the world of a core test: it copies the models folder and config.xml from the source tree
 * into a temporary folder, makes that folder the working directory, and wires a CAppCore to the
 * fake window services, timers and virtual clock. The loaders fill the core's installation and the
 * simulated panel from the same installation, so the two agree before any exchange. ConnectForTest
 * brings up the frame layer on the pipe and marks the core connected without going through
 * Connect. Setup failures go to onFailure when one is set, otherwise to stderr.
 */
#include "core_wiring.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "datamodel/codi.h"
#include "datamodel/grup.h"
#include "datamodel/instalacio.h"
#include "model_fill.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
// The source tree's folder, from which the models, the config and the sample installation are
// taken.
const fs::path kSource = ORVANE_SOURCE_DIR;

// Copies a file or a folder, again when a signal interrupted the copy (the fuzz target runs under
// libFuzzer's timer signal): what the interrupted copy left is overwritten.
void CopyInterruptible(const fs::path& from, const fs::path& to) {
    for (;;) {
        try {
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            return;
        } catch (const fs::filesystem_error& e) {
            // Only an interrupted copy is retried; any other filesystem error goes to the caller.
            if (e.code() != std::errc::interrupted) throw;
        }
    }
}
}  // namespace

// ---- CoreWiring ----

CoreWiring::CoreWiring() {
    CopyInterruptible(kSource / "models", dir.Path() / "models");
    CopyInterruptible(kSource / "samples" / "config.xml", dir.Path() / "config.xml");
    // The copies come first, so the core built in Wire finds its models and config.xml in the
    // working directory.
    cwd_ = std::make_unique<ScopedWorkingDir>(dir.Path());
    Wire();
}

CoreWiring::~CoreWiring() {
    // The core goes first, while the working directory is still the temporary folder.
    core.reset();
    cwd_.reset();
}

void CoreWiring::Fail(const std::string& message) {
    if (onFailure)
        onFailure(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

// Every fake is attached before CreateImageList, the last step.
void CoreWiring::Wire() {
    core = std::make_unique<CAppCore>(&ui, dir.Path());
    core->SetLogSink(&sink);
    core->SetTreeView(&tree);
    core->SetTimers(&pollTimer, &pumpTimer);
    core->SetEditView(&edit);
    core->SetUiServices(&ui);
    core->SetClock(&clock);
    core->CreateImageList();
}

// A new core over the same fakes, folder and simulated panel, so a test can see what outlives the
// core.
void CoreWiring::Rebuild() {
    core.reset();
    Wire();
}

bool CoreWiring::LoadSample() {
    std::string error;
    CInstalacio& inst = core->GetInstalacio();
    if (!panelsim::LoadInstallationFile((kSource / "samples" / "ejemplo.voski").string(), inst, error)) {
        Fail("sample installation: " + error);
        return false;
    }
    // The modified flag is cleared after loading, so tests that check IsModified see only their
    // own changes.
    inst.ClearModified();
    std::vector<panelsim::ComponentFill> filled;
    if (!panelsim::FillFromInstallation(sim, inst, filled, error)) {
        Fail("simulated panel: " + error);
        return false;
    }
    return true;
}

bool CoreWiring::LoadCentral(const std::string& model, const std::string& versio) {
    CInstalacio& inst = core->GetInstalacio();
    inst.Clear();
    // The central takes bus address "01", the address the callback login in the connect tests
    // expects.
    if (!inst.InitCentral("Central", model, versio, "01")) {
        Fail("central: " + inst.GetError());
        return false;
    }
    inst.ClearModified();
    std::string error;
    std::vector<panelsim::ComponentFill> filled;
    if (!panelsim::FillFromInstallation(sim, inst, filled, error)) {
        Fail("simulated panel: " + error);
        return false;
    }
    return true;
}

bool CoreWiring::ConnectForTest(int kind) {
    CConexio& link = core->GetConexio();
    // An open link is kept as it is; a closed one is set to TCP on the pipe and opened.
    if (!link.IsOpen()) {
        link.SetKind(ConexioTcpIp);
        link.SetIp("127.0.0.1");
        link.SetIpPort(4000);
        if (!link.AttachTransport(&pipe.LinkEnd()) || !link.Open()) {
            Fail("link: " + link.GetError());
            return false;
        }
    }
    // A nonnegative kind replaces the opened link's kind through test access, with the pipe still
    // under it.
    if (kind >= 0) ConexioTestAccess::SetKind(link, kind);
    CProtocol& proto = core->GetProtocol();
    proto.SetLoginDestination("15");
    sim.AuditNewConnection();  // the frame layer starts anew, on the link as it is
    if (!proto.Connect()) {
        Fail("frame layer: " + proto.GetError());
        return false;
    }
    CoreTestAccess::SetConnected(*core, true);
    // Both timers start as after a real connect, where the connect tests expect them running.
    pumpTimer.Start(CAppCore::kPumpInterval);
    pollTimer.Start(CAppCore::kPollInterval);
    return true;
}

void CoreWiring::Idle(int ms) {
    // Virtual time moves in pump-interval steps with a pump after each, rounding up: were the
    // interval 10 ms, Idle(25) would sleep three times, 30 ms in all.
    for (int t = 0; t < ms; t += CAppCore::kPumpInterval) {
        clock.SleepMs(CAppCore::kPumpInterval);
        core->PumpLink();
    }
}

int CoreWiring::Count(panelsim::SimEvent::Kind kind) const {
    int n = 0;
    // Counts every event of the kind since the events were last cleared.
    for (const auto& e : sim.Events()) n += e.kind == kind;
    return n;
}
