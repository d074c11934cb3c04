// Serves a simulated panel at the far end of an in-memory pipe on the virtual clock: the panel
// hears every byte as it is written and runs its timers on every sleep, so a test runs a panel
// exchange as a plain call. A test may watch what the panel hears and rewrite what it says, and
// put a faulty line between the two (`line`, support/faulty_line.h): the PC's bytes go through it
// before the panel hears them, the panel's (after the rewrite) before they reach the link. A line
// without rules does nothing.
//
// The panel's toggle audit (PanelSim::AuditFromPc, AuditToPc) is fed here, not by the panel's
// own steps: with what the PC wrote, before the line; with what reached the PC, after the line and
// the rewrite; and with how much of it the PC read, as it reads it. So each frame of the PC is
// judged by what the PC had received when it sent it. A close of the PC's link starts its bit
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "panelsim.h"
#include "support/faulty_line.h"
#include "support/pipe_transport.h"
#include "support/virtual_clock.h"

class SimService {
public:
    using Bytes = std::vector<std::uint8_t>;

    SimService(panelsim::PanelSim& sim, PipeTransport& pipe, VirtualClock& clock) : sim_(sim), pipe_(pipe), clock_(clock) {
        pipe_.PeerEnd().OnArrival([this] { Service(); });
        clock_.OnSleep([this](std::int64_t) { Service(); });
        sim_.FeedAuditFromHost();
        pipe_.LinkEnd().OnClose([this] { sim_.AuditNewConnection(); });
        pipe_.LinkEnd().OnRead([this](const unsigned char*, int n) { sim_.AuditPcRead(static_cast<std::size_t>(n)); });
    }
    SimService(const SimService&) = delete;
    SimService& operator=(const SimService&) = delete;

    // One step of the panel: the bytes that reached it in, its answers out; a dropped connection
    // breaks the pipe.
    void Service() {
        if (serving_ || pipe_.IsBroken()) return;
        serving_ = true;
        const std::int64_t now = clock_.Elapsed();
        Bytes in(static_cast<std::size_t>(pipe_.PeerEnd().BytesWaiting()));
        if (!in.empty()) pipe_.PeerEnd().Read(in.data(), static_cast<int>(in.size()));
        // The PC wrote these after it received what earlier calls delivered, and before what
        // this call delivers.
        if (!in.empty()) sim_.AuditFromPc(now, in);
        if (!in.empty()) line.Enter(LineDir::ToPanel, now, in);
        in = line.Deliver(LineDir::ToPanel, now);
        if (heard && !in.empty()) heard(in);
        Bytes out = sim_.Step(now, in);
        if (rewrite && !out.empty()) out = rewrite(out);
        line.transitMs = transitMs;
        if (!out.empty()) line.Enter(LineDir::ToPc, now, out);
        out = line.Deliver(LineDir::ToPc, now);
        if (!out.empty()) {
            sim_.AuditToPc(now, out);
            pipe_.PeerEnd().Write(out.data(), static_cast<int>(out.size()));
        }
        if (sim_.Dropped()) pipe_.Break();
        serving_ = false;
    }

    // A new line: nothing in flight, nothing waiting at either end; the PC's toggle bit starts
    // again, as on a new connection.
    void Clear() {
        line.Clear();
        for (PipeTransport::End* end : {&pipe_.LinkEnd(), &pipe_.PeerEnd()}) {
            Bytes junk(static_cast<std::size_t>(end->BytesWaiting()));
            if (!junk.empty()) end->Read(junk.data(), static_cast<int>(junk.size()));
        }
        sim_.AuditNewConnection();
    }

    std::function<void(const Bytes&)> heard;     // the bytes the panel received
    std::function<Bytes(const Bytes&)> rewrite;  // the panel's bytes before they reach the link
    int transitMs = 0;  // how long the panel's bytes take to reach the link (they may cross ours)
    FaultyLine line;    // between the two ends; does nothing until given rules or a callback

private:
    panelsim::PanelSim& sim_;
    PipeTransport& pipe_;
    VirtualClock& clock_;
    bool serving_ = false;
};
