#include "link/protocol.h"

#include <algorithm>

#include "datamodel/log.h"
#include "datamodel/seams.h"
#include "datamodel/strings.h"
#include "link/conexio.h"
#include "link/progress.h"

namespace {

const char* const kBusyText = kTextBusy;
const char* const kNotConnected = kTextNotConnected;
const char* const kLinkLostText = kTextConnectionLost;

}  // namespace

CProtocol::CProtocol() = default;

// The link and the timers may already be gone when this runs (they belong to others), so the
// destructor leaves them alone; the queue's frames are values and go with it.
CProtocol::~CProtocol() = default;

Clock& CProtocol::GetClock() const {
    if (clock_) return *clock_;
    if (link_) return link_->GetClock();
    return SystemClock();
}

void CProtocol::Sleep(int ms) { GetClock().SleepMs(ms); }

void CProtocol::Yield() {
    if (ui_) ui_->Yield();
}

int CProtocol::Kind() const { return link_ ? link_->GetKind() : ConexioNone; }

int CProtocol::PollInterval() const {
    int p = ConexioKindTable::Get(Kind()).pollInterval;
    return p > 0 ? p : 20;
}

void CProtocol::Trace(char direction, const std::uint8_t* bytes, int length) {
    if (!log_) return;
    log_->LogChar(direction);
    log_->LogHex(bytes, static_cast<std::size_t>(length));
}

void CProtocol::LogLine(const std::string& text) {
    if (log_) log_->LogLine(text);
}

std::uint8_t CProtocol::AddressFromHex(const std::string& text) {
    if (text.empty()) return 0;
    if (text.size() == 1) return static_cast<std::uint8_t>(HexCharToValue(text[0]));
    std::size_t n = text.size();
    return static_cast<std::uint8_t>(HexCharToValue(text[n - 2]) << 4 | HexCharToValue(text[n - 1]));
}

bool CProtocol::Connect(int ownAddress) {
    if (ownAddress != 255 && (ownAddress < 0 || ownAddress > PanelFrame::kAddressMask)) {
        error_ = kTextBadAddress;
        return false;
    }
    if (ownAddress == 255) {
        int byKind = ConexioKindTable::Get(Kind()).ownAddress;
        if (byKind >= 0) ownAddress_ = static_cast<std::uint8_t>(byKind);
    } else {
        ownAddress_ = static_cast<std::uint8_t>(ownAddress);
    }
    if (pump_) pump_->Start(kPumpInterval);
    if (idlePoll_) idlePoll_->Start(kIdlePollInterval);
    send_.Clear();
    answer_.Clear();
    connected_ = true;
    lost_ = false;
    toggle_ = false;
    ResetReceiver();
    idleMs_ = 0;
    drainPending_ = false;
    // A new connection: nothing of the last one is still due, and the panel may be another.
    mayRepeat_.clear();
    acksDue_.clear();
    answersDue_.clear();
    current_ = RequestKey{};
    heard_ = 0;
    offsetsNamed_ = Naming::Unknown;
    blocksNamed_ = Naming::Unknown;
    lastByteMs_ = GetClock().MonotonicMs() - kMaxDrainExtensionMs;
    return true;
}

bool CProtocol::ConnectTo(const std::string& ownAddressHex) { return Connect(AddressFromHex(ownAddressHex)); }

void CProtocol::Disconnect() {
    if (pump_) pump_->Stop();
    if (idlePoll_) idlePoll_->Stop();
    ClearQueue();
    send_.Clear();
    answer_.Clear();
    mayRepeat_.clear();
    connected_ = false;
    ResetReceiver();
}

void CProtocol::ResetReceiver() {
    inFrame_ = false;
    rxAckFrame_ = false;
    rxCount_ = 0;
    rxExpected_ = -1;
    partialMs_ = 0;
}

void CProtocol::ClearQueue() { queue_.clear(); }

bool CProtocol::CheckCancel() {
    if (!progress_) {
        Yield();
        return false;
    }
    if (!progress_->Cancelled()) return false;
    error_ = kTextCancelled;
    return true;
}

// ---- Sending ----

bool CProtocol::Send() {
    if (busy_) {  // refused before touching anything the running exchange uses
        error_ = kBusyText;
        return false;
    }
    lastTimedOut_ = false;
    if (send_.Empty()) {
        error_ = "Nada que enviar";
        return false;
    }
    if (!connected_ || !link_) {
        error_ = kNotConnected;
        return false;
    }
    Guard guard(busy_);
    const int poll = PollInterval();

    // Answers of an earlier exchange that ended unanswered may still be on their way.
    if (!DrainLateAnswers(poll)) return false;
    // Nothing that arrived before this frame goes out can acknowledge or answer it.
    ClearQueue();
    answer_.Clear();
    return Transmit();
}

bool CProtocol::Transmit() {
    const int poll = PollInterval();
    const bool broadcast = (send_[1] & PanelFrame::kBroadcast) != 0;
    const ConexioKindEntry& timing = ConexioKindTable::Get(Kind());
    bool done = false;
    bool wentOut = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!connected_) {
            error_ = kLinkLostText;
            return false;
        }
        if (!SettleLine(poll)) {
            if (broadcast && wentOut) return true;
            EndUnanswered();
            return false;
        }
        // The panel may have acknowledged the last transmission while the line was read.
        if (wentOut && !broadcast && heard_ == current_.serial) {
            done = true;
            break;
        }
        const bool first = send_[0] == PanelFrame::kStart;
        // Decided on the line as it stands now, right before the request takes its toggle bit.
        if (first && NeedsResynchronising()) {
            if (!Resynchronise()) return false;
            ClearQueue();
            answer_.Clear();
        }
        if (first) BeginRequest();
        ++current_.writes;
        if (!link_->Send(send_.Bytes(), send_.Length())) {
            // A link that can no longer write is gone, as one that can no longer read: the
            // connection is lost (once), not only this frame.
            LoseLink();
            return broadcast && wentOut;
        }
        wentOut = true;
        if (!broadcast && send_.AnswerWanted()) {
            std::deque<AckDue>& due = acksDue_[current_.destination];
            due.push_back(AckDue{current_.serial, first ? BitMask(send_.ToggleBit()) : std::uint8_t{3}});
            if (due.size() > kMaxDue) due.pop_front();
        }
        Trace('>', send_.Bytes(), send_.Length());
        send_.MakeRepeat();  // every later transmission is a repeat, with the same toggle bit
        if (broadcast) {
            // Only the disconnect broadcasts, with no dialog on the screen: the window repaints
            // between the copies.
            GetClock().SleepMs(500, [this] { Yield(); });
            done = true;
            continue;
        }
        int made = 0;
        PollEnd end = PollFor(sendExpected_, poll, timing.replyWait / poll + 1, made, true);
        if (end == PollEnd::Stopped) {
            EndUnanswered();
            return false;
        }
        if (end == PollEnd::Found) {
            if (!answer_.IsNak()) {
                done = true;
                break;
            }
            ++current_.refused;
            Sleep(Kind() == ConexioModem ? 70 : 20);
            ConsumeAnswer(sendExpected_);
            continue;
        }
        // A frame that asks for no acknowledgement counts as sent, unless it waits for answers
        // of its own (the read before a request): unanswered, it goes again like a frame whose
        // acknowledgement did not come.
        if (!send_.AnswerWanted() && !sendExpected_.Any()) return true;
    }
    if (!broadcast && answer_.IsAck()) ConsumeAnswer(sendExpected_);
    if (!done) {
        EndUnanswered();
        error_ = kTextNoResponse;
        lastTimedOut_ = true;  // no acknowledgement: callers retry as after a time-out
    }
    return done;
}

bool CProtocol::NeedsResynchronising() const {
    if ((send_[1] & PanelFrame::kBroadcast) != 0 || !send_.AnswerWanted()) return false;
    // No acknowledgement due can carry the bit the request goes out with.
    if ((BitsDue(sendKey_.destination) & BitMask(toggle_)) == 0) return false;
    // An answer can tell the request apart, unless an earlier request may send the same.
    return !sendKey_.answers.Any() || SharedWithEarlier(sendKey_);
}

std::uint8_t CProtocol::BitsDue(std::uint8_t destination) const {
    std::uint8_t bits = 0;
    if (auto it = acksDue_.find(destination); it != acksDue_.end())
        for (const AckDue& due : it->second) bits |= due.bits;
    return bits;
}

bool CProtocol::Resynchronise() {
    // A read of a RAM variable that every component whose status the program shows has (the
    // clock, the event pointer, the outputs, the measures, the relays, the radio flags), the
    // first that no earlier request may still answer; reading changes nothing in the panel.
    // When every one may still be answered, nothing can be told apart until the link is new.
    const PanelFrame request = send_;
    const RequestKey requestKey = sendKey_;
    const ExpectedAnswers requestExpected = sendExpected_;
    auto restore = [&] {
        send_ = request;
        sendKey_ = requestKey;
        sendExpected_ = requestExpected;
    };
    // The request did not go out: the panel answered nothing, as for a request never acknowledged.
    auto fail = [&] {
        restore();
        error_ = kTextNoResponse;
        lastTimedOut_ = true;
        return false;
    };
    struct Variable {
        unsigned address;
        int count;
        int offset;
    };
    static constexpr Variable kVariables[] = {{0x0003, 6, 0}, {0x0002, 3, 0x13}, {0x0006, 1, 0}, {0x0010, 1, 0}, {0x0032, 1, 0}, {0x0016, 1, 0}};
    for (const Variable& v : kVariables) {
        if (!ReadAt(requestKey.destination, v.address, true, v.count, v.offset)) break;
        send_.ClearAnswerWanted();
        sendExpected_ = ExpectedAnswers{{kCmdNone, kCmdNone, kCmdWriteRam}};
        sendKey_.answers = sendExpected_;
        if (SharedWithEarlier(sendKey_)) continue;
        LogLine(kResynchroniseLine);
        const bool heard = Transmit() && WaitOwn(sendExpected_) == WaitEnd::Own && heard_ == current_.serial;
        if (!heard && lastTimedOut_) return fail();
        restore();
        return heard;  // when not, the read's error stands (a cancel, a lost link)
    }
    return fail();
}

void CProtocol::BeginRequest() {
    // Requests are numbered in the order they go out: "earlier" below means written before.
    current_ = sendKey_;
    current_.serial = nextSerial_++;
    if ((send_[1] & PanelFrame::kBroadcast) != 0) return;  // no toggle bit, nothing comes back
    // The toggle bit as it stands when the request first goes out: frames received since it was
    // built have moved it on, and the panel expects it moved.
    send_.SetToggleBit(toggle_);
    if (current_.answers.Any()) {
        answersDue_.push_back(current_);
        if (answersDue_.size() > kMaxDue) answersDue_.pop_front();
    }
}

bool CProtocol::WaitAnswer(std::uint8_t command1, std::uint8_t command2, std::uint8_t command3) {
    ExpectedAnswers commands;
    commands.c[0] = command1;
    commands.c[1] = command2;
    commands.c[2] = command3;
    return WaitOnce(commands, false) == WaitEnd::Own;
}

CProtocol::WaitEnd CProtocol::WaitOnce(const ExpectedAnswers& commands, bool reportForeign) {
    if (busy_) {
        error_ = kBusyText;
        return WaitEnd::Stopped;
    }
    if (!connected_) {
        lastTimedOut_ = false;
        answer_.Clear();
        return WaitEnd::Stopped;
    }
    Guard guard(busy_);
    return WaitOwn(commands, reportForeign);
}

CProtocol::WaitEnd CProtocol::WaitOwn(const ExpectedAnswers& commands, bool reportForeign) {
    lastTimedOut_ = false;
    answer_.Clear();
    const int poll = PollInterval();
    const int polls = ConexioKindTable::Get(Kind()).rxTimeout / poll;

    Receive(poll);
    int made = 0;
    for (;;) {
        // One poll count serves the whole wait, whatever frames come that are not its answer.
        PollEnd end = PollFor(commands, poll, polls + 1, made, false, false);
        if (end == PollEnd::Stopped) {
            EndUnanswered();
            return WaitEnd::Stopped;
        }
        if (end == PollEnd::Expired) break;
        if (answer_.IsAckFrame()) {
            // An acknowledgement is no answer (a NAK neither): drop it and wait on.
            ConsumeAnswer(commands, false);
            continue;
        }
        FindAnswer(commands, true, false);
        if (answerOwner_ != current_.serial || current_.serial == 0) {
            if (reportForeign) return WaitEnd::Foreign;
            answer_.Clear();
            continue;
        }
        // A request answered by one frame has nothing more to send (but repeats of it).
        if (current_.command != kCmdMemoryRead && current_.command != kCmdBlockRead) AllAnswered();
        Sleep(100);
        return WaitEnd::Own;
    }
    error_ = kTextTimeout;
    lastTimedOut_ = true;
    answer_.Clear();
    EndUnanswered();
    return WaitEnd::Stopped;
}

CProtocol::PollEnd CProtocol::PollFor(const ExpectedAnswers& commands, int poll, int limit, int& made,
                                      bool yieldFirst, bool ownOnly) {
    while (!HasAnswer(commands, ownOnly)) {
        if (made >= limit) return PollEnd::Expired;
        if (yieldFirst) Yield();
        if (CheckCancel()) return PollEnd::Stopped;
        // Cadence: due one interval after the waits before it, so a poll whose time has come
        // reads at once and the lateness of the steps before it does not add up.
        GetClock().PollMs(poll);
        Receive(poll);
        ++made;
        if (!connected_) {
            error_ = kLinkLostText;
            return PollEnd::Stopped;
        }
    }
    return PollEnd::Found;
}

void CProtocol::EndUnanswered() { ExpectLateAnswers(ConexioKindTable::Get(Kind()).rxTimeout); }

void CProtocol::ExpectLateAnswers(int forMs) {
    const std::int64_t until = GetClock().MonotonicMs() + forMs;
    drainUntilMs_ = drainPending_ ? std::max(drainUntilMs_, until) : until;
    drainPending_ = true;
}

int CProtocol::QuietMs() const { return ConexioKindTable::Get(Kind()).replyWait; }

bool CProtocol::DrainLateAnswers(int poll) {
    if (!drainPending_) return true;
    for (bool first = true;; first = false) {
        const std::int64_t now = GetClock().MonotonicMs();
        // Past its time the drain goes on while the line still brings frames (bounded).
        const bool due = now < drainUntilMs_ ||
                         (now - lastByteMs_ < QuietMs() && now - drainUntilMs_ < kMaxDrainExtensionMs);
        if (!first && !due) break;
        if (CheckCancel()) return false;
        if (due) Sleep(poll);
        Receive(poll);  // traced, acknowledged and judged like any frame, so the panel does not repeat
        ClearQueue();
        if (!connected_) {
            error_ = kLinkLostText;
            return false;
        }
    }
    drainPending_ = false;
    answer_.Clear();
    return true;
}

bool CProtocol::SettleLine(int poll) {
    const std::uint64_t before = bytesIn_;
    Receive(0);
    if (!connected_) {
        error_ = kLinkLostText;
        return false;
    }
    if (bytesIn_ == before && !inFrame_) return true;
    // The request being repeated was heard: its answers stay queued, and no repeat goes out.
    if (current_.serial != 0 && heard_ == current_.serial && send_[0] != PanelFrame::kStart) return true;
    ExpectLateAnswers(0);
    if (!DrainLateAnswers(poll)) return false;
    ClearQueue();
    answer_.Clear();
    return true;
}

const unsigned char* CProtocol::GetAnswer(int& length) const {
    std::span<const std::uint8_t> payload = answer_.Payload();
    if (answer_.Empty() || answer_.IsAckFrame()) {
        length = 0;
        return nullptr;
    }
    length = static_cast<int>(payload.size());
    return payload.data();
}

bool CProtocol::FindAnswer(const ExpectedAnswers& commands, bool remove, bool ownOnly) {
    answer_.Clear();
    answerOwner_ = 0;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        const PanelFrame& f = it->frame;
        // Its owner was judged as it came; what was learned since about how the panel names the
        // place of its data may rule it out still.
        const bool own = current_.serial != 0 && it->owner == current_.serial && (f.IsAckFrame() || MayAnswer(current_, f));
        // An ACK only when it is this request's; a NAK from its destination (or from address 0)
        // makes it go out again whatever it answers, which never does harm.
        bool match = f.IsAck() ? own
                     : f.IsNak() ? (f.Source() == current_.destination || f.Source() == 0)
                                 : commands.Has(f.Command()) && (own || !ownOnly);
        if (!match) continue;
        answer_ = f;
        answerOwner_ = own ? it->owner : 0;
        if (remove) queue_.erase(it);
        return true;
    }
    return false;
}

void CProtocol::ConsumeAnswer(const ExpectedAnswers& commands, bool ownOnly) {
    FindAnswer(commands, true, ownOnly);
    answer_.Clear();
}

void CProtocol::QueueFrame(const PanelFrame& frame, std::uint64_t owner) {
    if (queue_.size() >= kQueueLimit) {
        queue_.pop_front();
        LogLine("Cola de recepción llena: trama antigua descartada");
    }
    queue_.push_back(Queued{frame, owner});
}

bool CProtocol::SendAck(std::uint8_t address) { return WriteAcknowledgement(true, address, toggle_); }

bool CProtocol::SendNak(std::uint8_t address) { return WriteAcknowledgement(false, address, toggle_); }

bool CProtocol::WriteAcknowledgement(bool ack, std::uint8_t address, bool toggle) {
    PanelFrame f = PanelFrame::Acknowledgement(ack, address, toggle, ownAddress_);
    if (!link_ || !link_->Send(f.Bytes(), f.Length())) {
        error_ = "Error enviando datos";
        return false;
    }
    Trace('>', f.Bytes(), f.Length());
    return true;
}

void CProtocol::LoseLink() {
    error_ = kLinkLostText;
    Disconnect();
    lost_ = true;
    if (linkLost_) linkLost_();
}

// ---- Receiving ----

void CProtocol::Receive(int elapsedMs) {
    if (!connected_ || !link_ || inReceive_) return;
    Guard guard(inReceive_);
    std::uint8_t input[kReadBufferSize];
    int n = link_->Receive(input, kReadBufferSize);
    if (n < 0) {
        LoseLink();
        return;
    }
    if (n > 0) {
        bytesIn_ += static_cast<std::uint64_t>(n);
        lastByteMs_ = GetClock().MonotonicMs();
    }
    if (n == 0) {
        if (inFrame_) {
            partialMs_ += elapsedMs;
            if (partialMs_ > kPartialFrameTimeout) ResetReceiver();
        } else {
            idleMs_ += elapsedMs;
            if (idleMs_ > kIdleQueueTimeout) {
                answer_.Clear();
                idleMs_ = 0;
                ClearQueue();
            }
        }
        return;
    }
    for (int i = 0; i < n && connected_; ++i) {
        std::uint8_t b = input[i];
        if (!inFrame_) {
            rx_[0] = b;
            if (b == PanelFrame::kStart || b == PanelFrame::kRepeatStart) {
                inFrame_ = true;
                rxAckFrame_ = false;
                rxExpected_ = -1;
            } else if (b == PanelFrame::kAck || b == PanelFrame::kNak) {
                inFrame_ = true;
                rxAckFrame_ = true;
                rxExpected_ = 0;
            } else {
                continue;  // noise between frames
            }
            rxCount_ = 1;
            partialMs_ = 0;
            continue;
        }
        partialMs_ = 0;
        if (!rxAckFrame_ && rxCount_ < 4 && rx_[0] == PanelFrame::kRepeatStart && b == PanelFrame::kStart) {
            rx_[0] = b;  // a fresh frame starts inside a repeat's header
            rxCount_ = 1;
            rxExpected_ = -1;
            continue;
        }
        rx_[rxCount_++] = b;
        if (!rxAckFrame_ && rxCount_ == 4 && rxExpected_ < 0) rxExpected_ = PanelFrame::PayloadLength(b);
        bool complete = rxAckFrame_ ? rxCount_ >= PanelFrame::kAckLength
                                    : (rxExpected_ >= 0 && rxCount_ >= rxExpected_ + 6);
        if (complete) {
            HandleFrame();
            ResetReceiver();
        }
    }
    idleMs_ = 0;
}

void CProtocol::HandleFrame() {
    PanelFrame f(rx_, rxCount_);
    const std::uint8_t destination = f.Destination();
    if (destination != ownAddress_ && destination != PanelFrame::kBroadcast) {
        Trace('?', f.Bytes(), f.Length());
        return;
    }
    if (!f.CrcOk()) {
        Trace('c', f.Bytes(), f.Length());
        // A data frame's first transmission: the panel has moved on from the frame it sent before,
        // so the repeat this NAK asks for is the new frame.
        if (!f.IsAckFrame() && !f.IsRepeat()) mayRepeat_.erase(f.Source());
        SendNak(f.Source());
        return;
    }
    if (f.IsAckFrame()) {
        const bool counts = f.IsAck() && destination != PanelFrame::kBroadcast;
        QueueFrame(f, counts ? OwnerOfAcknowledgement(f) : 0);
        Trace('<', f.Bytes(), f.Length());
        if (counts) toggle_ = !toggle_;
        return;
    }
    const bool wanted = !ConexioKindTable::Get(Kind()).ackOnlyWithSourceBit7 || f.AnswerWanted();
    // The panel did not hear our acknowledgement and repeats the frame it sent last: its data is
    // already queued, and queueing it again would hand a read the same bytes twice.
    const auto last = mayRepeat_.find(f.Source());
    const bool duplicate = f.IsRepeat() && last != mayRepeat_.end() && f.SameContent(last->second.frame);
    if (!duplicate) {
        QueueFrame(f, OwnerOfAnswer(f));
        mayRepeat_[f.Source()] = MayRepeat{f, current_.serial};
    }
    Trace('<', f.Bytes(), f.Length());
    Sleep(10);
    if (destination == PanelFrame::kBroadcast) {
        if (f.Source() == 0) SendAck(0);
        return;
    }
    // Only a first transmission (0x16) gives the toggle bit; a repeat (0x02) is acknowledged with
    // the bit as it stands. Either way the bit inverts after the frame.
    if (!f.IsRepeat()) toggle_ = f.ToggleBit();
    if (wanted) SendAck(f.Source());
    toggle_ = !toggle_;
}
