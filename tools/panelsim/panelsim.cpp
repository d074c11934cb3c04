/*
 * Simulates the panel's side of a serial bus link. In PanelSim::Step, FrameReader turns incoming
 * bytes into frames, and each frame is CRC-checked and acknowledged. Data frames are executed
 * against a SimComponent's EEPROM, sparse RAM and flash blocks. Answers go into the pending queue,
 * where Pump sends them one at a time and repeats each until it is acknowledged or gives up; Emit
 * spaces the outgoing chunks on the outbox timeline. PanelSim and the PC share one toggle bit,
 * which each ACK and each accepted request inverts. SimFaults counters, spent through Strike and
 * Periodic, inject faults. ToggleAudit separately tracks which toggle bits the PC should send and
 * counts its PC frames that break them.
 */
#include "panelsim.h"

#include <algorithm>
#include <cstdio>

namespace panelsim {

namespace {

// Start bytes: kFirst opens a data frame's first transmission and kRepeat a repeat of it; kAck and
// kNak open the five-byte acknowledgement frames. kBroadcast is the destination taken as a
// broadcast.
constexpr std::uint8_t kFirst = 0x16;
constexpr std::uint8_t kRepeat = 0x02;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kBroadcast = 0x40;
// Counts every transmission, the first included: a frame goes out at most four times before GaveUp
// is logged.
constexpr int kMaxAttempts = 4;

// Length of a data frame from its command byte.
int DataFrameLength(std::uint8_t command) { return command == 0xF0 ? 24 : (command >> 4) + 6; }

// Computes the CRC over all but the last two bytes and stores it big-endian in them, so the frame
// must already have its final length of at least two bytes.
void PutCrc(std::vector<std::uint8_t>& frame) {
    std::uint16_t crc = Crc(std::span<const std::uint8_t>(frame.data(), frame.size() - 2));
    frame[frame.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    frame[frame.size() - 1] = static_cast<std::uint8_t>(crc & 0xFF);
}

bool CrcOk(const std::vector<std::uint8_t>& f) {
    // Three bytes is the shortest frame that can hold content plus a two-byte CRC.
    if (f.size() < 3) return false;
    std::uint16_t crc = Crc(std::span<const std::uint8_t>(f.data(), f.size() - 2));
    return f[f.size() - 2] == (crc >> 8) && f[f.size() - 1] == (crc & 0xFF);
}

// Same frame apart from the start byte and the CRC.
bool SameContent(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Skips the start byte, so a repeat can equal its first transmission, and skips the CRC. Byte
    // 1 is compared, so the toggle bit must also match.
    return a.size() == b.size() && a.size() > 3 && std::equal(a.begin() + 1, a.end() - 2, b.begin() + 1);
}

}  // namespace

// A bitwise CRC-16 over each byte, most significant bit first: polynomial 0x1021, register
// starting at 0, no final inversion. Empty input gives 0.
std::uint16_t Crc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            bool in = ((b >> bit) & 1) != 0;
            bool top = (crc & 0x8000) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            // Comparing the incoming bit with the top bit before the shift feeds that bit into the
            // register without a separate xor.
            if (in != top) crc ^= 0x1021;
        }
    }
    return crc;
}

// Two upper-case hex digits per byte with a single space between them, e.g. {0x06, 0x81} gives "06
// 81"; no bytes give an empty string. The four-byte buffer holds two digits plus the terminator.
std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

// ---- SimComponent ----

SimComponent::SimComponent() : eeprom_(0x10000, 0xFF), initialEeprom_(eeprom_), factoryEeprom_(eeprom_) {}

// The address is masked to 16 bits, so every address falls inside the 64 KiB image.
std::uint8_t SimComponent::Eeprom(std::uint32_t address) const { return eeprom_[address & 0xFFFF]; }

void SimComponent::SetEeprom(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    // Writes wrap at the end of the image: two bytes at 0xFFFF land at 0xFFFF and 0x0000.
    for (std::size_t i = 0; i < bytes.size(); ++i) eeprom_[(address + i) & 0xFFFF] = bytes[i];
}

std::vector<std::uint8_t> SimComponent::EepromBytes(std::uint32_t address, std::size_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = Eeprom(static_cast<std::uint32_t>(address + i));
    return out;
}

std::uint8_t SimComponent::Ram(std::uint16_t variable, std::uint32_t index) const {
    // RAM is sparse, keyed by variable in the high half and the low 16 bits of the index, e.g.
    // variable 0x0006 index 2 gives 0x00060002. Bytes never written read as 0.
    auto it = ram_.find(static_cast<std::uint32_t>(variable) << 16 | (index & 0xFFFF));
    return it == ram_.end() ? 0 : it->second;
}

void SimComponent::SetRam(std::uint16_t variable, std::uint32_t index, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ram_[static_cast<std::uint32_t>(variable) << 16 | ((index + i) & 0xFFFF)] = bytes[i];
}

std::vector<std::uint8_t> SimComponent::RamBytes(std::uint16_t variable, std::uint32_t index,
                                                 std::size_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = Ram(variable, static_cast<std::uint32_t>(index + i));
    return out;
}

// A block never written, or erased, reads as sixteen 0xFF bytes.
std::array<std::uint8_t, 16> SimComponent::FlashBlock(std::uint16_t block) const {
    auto it = flash_.find(block);
    if (it != flash_.end()) return it->second;
    std::array<std::uint8_t, 16> erased;
    erased.fill(0xFF);
    return erased;
}

void SimComponent::SetFlashBlock(std::uint16_t block, std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 16> data;
    data.fill(0xFF);
    // Input shorter than 16 bytes leaves the tail at 0xFF; longer input is cut to 16.
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 16), data.begin());
    flash_[block] = data;
}

void SimComponent::EraseFlash(std::uint16_t firstBlock, int blockCount) {
    // Erasing removes the entries, so the blocks read as 0xFF again; block numbers wrap at 16
    // bits.
    for (int i = 0; i < blockCount; ++i) flash_.erase(static_cast<std::uint16_t>(firstBlock + i));
}

// For RAM the code number is the variable and the offset its index; for EEPROM the code number is
// a base address that the offset is added to.
void SimComponent::SetCode(Memory kind, std::uint16_t codeNumber, int offset,
                           std::span<const std::uint8_t> bytes) {
    if (kind == Memory::Ram)
        SetRam(codeNumber, static_cast<std::uint32_t>(offset), bytes);
    else
        SetEeprom(static_cast<std::uint32_t>(codeNumber + offset), bytes);
}

// Reads the same locations that SetCode writes for the same kind, code number and offset.
std::vector<std::uint8_t> SimComponent::Code(Memory kind, std::uint16_t codeNumber, int offset,
                                             std::size_t count) const {
    if (kind == Memory::Ram) return RamBytes(codeNumber, static_cast<std::uint32_t>(offset), count);
    return EepromBytes(static_cast<std::uint32_t>(codeNumber + offset), count);
}

// Whatever the EEPROM holds now becomes the image that controls 5 and 29 restore.
void SimComponent::MarkEepromAsFactory() {
    initialEeprom_ = eeprom_;
    factoryEeprom_ = eeprom_;
}

// ---- ToggleAudit ----

std::optional<std::vector<std::uint8_t>> FrameReader::Take(std::int64_t nowMs, std::uint8_t byte) {
    if (Stale(nowMs)) frame.clear();  // died of silence
    // Updated on every byte, including those ignored between frames.
    lastMs = nowMs;
    // A data frame's length is unknown (-1) until its command byte arrives; an acknowledgement is
    // always five bytes.
    if (frame.empty()) {
        if (byte == kFirst || byte == kRepeat) {
            frame.push_back(byte);
            expected = -1;
        } else if (byte == kAck || byte == kNak) {
            frame.push_back(byte);
            expected = 5;
        }
        return std::nullopt;  // anything else between frames is ignored
    }
    // When the restartInRepeat flag is set, a kFirst arriving before a repeat's command byte
    // restarts the frame as a new first transmission.
    if (restartInRepeat && frame.size() < 4 && frame[0] == kRepeat && byte == kFirst) {
        frame.assign(1, kFirst);
        expected = -1;
        return std::nullopt;
    }
    frame.push_back(byte);
    // The fourth byte is the command and fixes the length, e.g. 0x44 gives 4 + 6 = 10 bytes and
    // 0xF0 gives 24.
    if (expected < 0 && frame.size() == 4) expected = DataFrameLength(byte);
    if (expected < 0 || static_cast<int>(frame.size()) < expected) return std::nullopt;
    std::vector<std::uint8_t> done;
    // Swapping hands the frame back and leaves the reader empty for the next one.
    done.swap(frame);
    return done;
}

// Counts every byte sent to the PC and records each completed frame with the byte count at its
// end. If the PC's reads are never reported, everything sent counts as read at once.
void ToggleAudit::ToPc(std::int64_t nowMs, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        ++reached_;
        if (std::optional<Bytes> f = toPc_.Take(nowMs, b)) arrived_.push_back(Arrived{std::move(*f), reached_});
    }
    if (!readsReported_) read_ = reached_;
    TakeRead();
}

void ToggleAudit::PcRead(std::size_t count) {
    // Reads are clamped so they never run past what was sent.
    read_ = std::min(reached_, read_ + count);
    TakeRead();
}

void ToggleAudit::TakeRead() {
    // Frames are taken in order, and only once the PC has read their last byte, so the audit's
    // bits follow what the PC has actually seen.
    while (!arrived_.empty() && arrived_.front().endsAt <= read_) {
        Take(arrived_.front().frame);
        arrived_.pop_front();
    }
}

// Updates the toggle bit expected from each PC address, and the acknowledgements it owes, from a
// frame the panel sent that the PC has read. Frames with a bad CRC change nothing.
void ToggleAudit::Take(const Bytes& f) {
    if (!CrcOk(f)) return;
    const std::uint8_t dest = f[1] & 0x7F;
    if (f[0] == kAck || f[0] == kNak) {
        // An ACK to the broadcast address inverts no PC's bit: no PC has that address.
        if (f[0] == kAck) toggle_[dest] = !toggle_[dest];
        return;
    }
    const bool wanted = (f[2] & 0x80) != 0;
    if (dest == kBroadcast) {
        // Acknowledged (to address 0) only when it comes from address 0; the bit stays.
        if ((f[2] & 0x7F) == 0 && wanted)
            for (std::size_t a = 0; a < toggle_.size(); ++a) acksDue_[a].push_back(toggle_[a]);
        return;
    }
    // A first transmission sets the bit, and a repeat keeps it. The owed ACK takes the bit before
    // it inverts. Example: a first frame to 0x05 with bit 7 set gives toggle_[5] = true, an owed
    // true, then toggle_[5] = false.
    if (f[0] == kFirst) toggle_[dest] = (f[1] & 0x80) != 0;
    if (wanted) acksDue_[dest].push_back(toggle_[dest]);
    toggle_[dest] = !toggle_[dest];
}

// Checks the PC's own frames. A first transmission to a non-broadcast address must carry toggle_
// of its source, and an ACK must carry the oldest bit owed to its sender. The frames that fail are
// returned.
std::vector<ToggleAudit::Bytes> ToggleAudit::FromPc(std::int64_t nowMs, std::span<const std::uint8_t> bytes) {
    std::vector<Bytes> wrong;
    for (std::uint8_t b : bytes) {
        std::optional<Bytes> f = fromPc_.Take(nowMs, b);
        if (!f || !CrcOk(*f)) continue;
        const std::uint8_t self = (*f)[2] & 0x7F;
        const bool bit = ((*f)[1] & 0x80) != 0;
        if ((*f)[0] == kFirst && ((*f)[1] & 0x7F) != kBroadcast && bit != toggle_[self]) {
            ++wrongRequests_;
            wrong.push_back(std::move(*f));
        } else if ((*f)[0] == kAck && !acksDue_[self].empty()) {
            const bool due = acksDue_[self].front();
            acksDue_[self].pop_front();
            if (bit != due) {
                ++wrongAcks_;
                wrong.push_back(std::move(*f));
            }
        }
    }
    return wrong;
}

// Setting read_ to reached_ means no byte sent before the reset can complete a frame that is later
// taken as read.
void ToggleAudit::Reset() {
    toPc_.frame.clear();
    fromPc_.frame.clear();
    toggle_.fill(false);
    for (std::deque<bool>& due : acksDue_) due.clear();
    arrived_.clear();
    read_ = reached_;
}

// ---- PanelSim ----

PanelSim::PanelSim(std::uint8_t centralAddress) : central_(static_cast<std::uint8_t>(centralAddress & 0x7F)) {
    // operator[] creates the central's component. The aliases 0x00, 0x12 and 0x15 lead to the
    // central unless the central itself has that address.
    components_[central_];
    for (std::uint8_t alias : {0x00, 0x12, 0x15})
        if (alias != central_) aliases_[alias] = central_;
    // These two codes are accepted on every instance, besides any added later.
    AcceptCode("8371");
    AcceptCode("C7D2");
}

SimComponent& PanelSim::Component(std::uint8_t busAddress) {
    // The toggle bit is stripped and an alias is resolved one level. An unknown address gets a
    // new, empty component.
    busAddress &= 0x7F;
    auto alias = aliases_.find(busAddress);
    if (alias != aliases_.end()) busAddress = alias->second;
    return components_[busAddress];
}

void PanelSim::AddAlias(std::uint8_t alias, std::uint8_t target) {
    aliases_[static_cast<std::uint8_t>(alias & 0x7F)] = static_cast<std::uint8_t>(target & 0x7F);
    // Makes sure the target exists, so Serves is true for both addresses.
    components_[static_cast<std::uint8_t>(target & 0x7F)];
}

// Unlike Component, this creates nothing.
bool PanelSim::Serves(std::uint8_t busAddress) const {
    busAddress &= 0x7F;
    return components_.count(busAddress) != 0 || aliases_.count(busAddress) != 0;
}

void PanelSim::AcceptCode(const std::string& fourHexDigits) {
    // std::stoul throws on a string with no hex digit, which is why main checks codes first;
    // duplicates are kept.
    codes_.push_back(static_cast<std::uint16_t>(std::stoul(fourHexDigits, nullptr, 16)));
}

// Resets only per-connection state: partial frame, queues, toggle bit, dropped state and the
// audit. Memories, events, login state, controls and the fault counters carry over to the next
// connection.
void PanelSim::Reconnect() {
    rx_.frame.clear();
    pending_.clear();
    awaitingAck_ = false;
    acked_.reset();
    outbox_.clear();
    lastAccepted_.clear();
    lastAnswers_.clear();
    toggle_ = false;
    dropped_ = false;
    audit_.Reset();
}

void PanelSim::AuditFromPc(std::int64_t nowMs, std::span<const std::uint8_t> bytes) {
    // Each PC frame with a wrong bit goes into the event log as WrongToggle.
    for (std::vector<std::uint8_t>& f : audit_.FromPc(nowMs, bytes)) Log(nowMs, SimEvent::WrongToggle, std::move(f));
}

// Only frames that passed the CRC, address and lost-ack checks are logged as ReceivedFrame.
std::vector<std::vector<std::uint8_t>> PanelSim::ReceivedFrames() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const SimEvent& e : events_)
        if (e.kind == SimEvent::ReceivedFrame) out.push_back(e.bytes);
    return out;
}

void PanelSim::Log(std::int64_t now, SimEvent::Kind kind, std::vector<std::uint8_t> bytes) {
    events_.push_back(SimEvent{now, kind, std::move(bytes)});
}

// Returns the earliest time Step must run even without input: the next outbox chunk, the ACK
// deadline or else the next pending frame's start, or the end of a partial frame's silence.
// Returns -1 when nothing is due. Example: outbox at 120 and deadline at 300 gives 120.
std::int64_t PanelSim::NextDueMs() const {
    std::int64_t due = -1;
    auto take = [&](std::int64_t t) { due = due < 0 ? t : std::min(due, t); };
    if (!outbox_.empty()) take(outbox_.front().dueMs);
    if (awaitingAck_) take(ackDeadline_);
    else if (!pending_.empty()) take(pending_.front().notBefore);
    if (!rx_.frame.empty()) take(rx_.lastMs + rx_.partialMs + 1);
    return due;
}

// Once a dropAfter chunk has gone out, Step returns nothing until Reconnect.
std::vector<std::uint8_t> PanelSim::Step(std::int64_t nowMs, std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out;
    if (dropped_) return out;
    if (auditFedByStep_) AuditFromPc(nowMs, input);
    // Checked before the new bytes so the stale partial is logged; Take alone would discard it
    // silently.
    if (rx_.Stale(nowMs)) {
        Log(nowMs, SimEvent::DroppedPartial, rx_.frame);
        rx_.frame.clear();
    }
    for (std::uint8_t b : input)
        if (std::optional<std::vector<std::uint8_t>> f = rx_.Take(nowMs, b)) HandleFrame(nowMs, *f);
    // Runs after the input so that a fresh request's answers and repeats are scheduled before the
    // outbox is emptied.
    Pump(nowMs);
    // Chunks leave in queue order. A dropAfter chunk cuts the line: everything queued behind it
    // and every pending frame is discarded.
    while (!outbox_.empty() && outbox_.front().dueMs <= nowMs) {
        OutChunk chunk = std::move(outbox_.front());
        outbox_.pop_front();
        out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
        if (chunk.dropAfter) {
            dropped_ = true;
            outbox_.clear();
            pending_.clear();
            awaitingAck_ = false;
            break;
        }
    }
    if (auditFedByStep_) AuditToPc(nowMs, out);
    return out;
}

void PanelSim::HandleFrame(std::int64_t now, const std::vector<std::uint8_t>& f) {
    // A bad-CRC data frame to an address the panel serves is NAKed with the current toggle bit,
    // which stays unchanged. A bad acknowledgement is only logged.
    bool isAck = f[0] == kAck || f[0] == kNak;
    if (!CrcOk(f)) {
        Log(now, SimEvent::ReceivedBadCrc, f);
        std::uint8_t dest = f[1] & 0x7F;
        if (!isAck && Serves(dest)) SendAck(now + latencyMs_, kNak, f[2] & 0x7F, dest, toggle_);
        return;
    }
    std::uint8_t dest = f[1] & 0x7F;
    // Acknowledgements count only for served addresses; data frames also for the broadcast
    // address.
    if (!(isAck ? Serves(dest) : (dest == kBroadcast || Serves(dest)))) {
        Log(now, SimEvent::ReceivedForeign, f);
        return;
    }
    // The lostAcks fault treats the ACK as never received, so it neither inverts the toggle bit
    // nor completes the frame.
    if (isAck && LoseAck(f)) {
        Log(now, SimEvent::LostAck, f);
        return;
    }
    Log(now, SimEvent::ReceivedFrame, f);
    if (isAck)
        HandleAckFrame(now, f);
    else
        HandleDataFrame(now, f);
}

bool PanelSim::LoseAck(const std::vector<std::uint8_t>& f) {
    // Applies only to an ACK that answers the first transmission of the frame awaited from that
    // same component. Each loss spends one from lostAcks.
    if (f[0] != kAck || Held() || faults_.lostAcks <= 0 || !awaitingAck_ || pending_.empty()) return false;
    const TxFrame& front = pending_.front();
    if ((f[1] & 0x7F) != front.from || front.attempts != 1) return false;
    --faults_.lostAcks;
    return true;
}

void PanelSim::HandleAckFrame(std::int64_t now, const std::vector<std::uint8_t>& f) {
    if (f[0] == kAck) toggle_ = !toggle_;  // every ACK for us, whichever frame it answers
    if (!awaitingAck_ || pending_.empty()) return;  // a stray acknowledgement
    TxFrame& front = pending_.front();
    // An acknowledgement addressed to another component leaves the awaited frame in place.
    if ((f[1] & 0x7F) != front.from) return;
    if (f[0] == kAck) {
        acked_ = front;
        pending_.pop_front();
        awaitingAck_ = false;
        // The staleDuplicates fault sends the acknowledged frame once more as a repeat, with a
        // fresh CRC.
        if (Strike(faults_.staleDuplicates)) {
            std::vector<std::uint8_t> again = acked_->bytes;
            again[0] = kRepeat;
            PutCrc(again);
            Emit(now, std::move(again));
        }
        return;
    }
    // NAK: repeat at once, unless the attempts are used up.
    if (front.attempts >= kMaxAttempts) {
        Log(now, SimEvent::GaveUp, front.bytes);
        pending_.pop_front();
        awaitingAck_ = false;
        return;
    }
    // Transmit sends a repeat, since front.attempts is already above zero.
    Transmit(now, front);
}

void PanelSim::HandleDataFrame(std::int64_t now, const std::vector<std::uint8_t>& f) {
    std::uint8_t dest = f[1] & 0x7F;
    std::uint8_t src = f[2] & 0x7F;
    bool wantsAck = (f[2] & 0x80) != 0;
    bool repeat = f[0] == kRepeat;
    auto last = lastAccepted_.find(src);
    // A duplicate is a repeat whose content equals the last frame accepted from the same source.
    bool duplicate = repeat && last != lastAccepted_.end() && SameContent(last->second, f);

    if (dest == kBroadcast) {
        // A duplicate broadcast is dropped. Erasing lastAnswers_ keeps a later repeat from
        // re-sending answers to an earlier request.
        if (duplicate) {
            Log(now, SimEvent::Duplicate, f);
            return;
        }
        lastAccepted_[src] = f;
        lastAnswers_.erase(src);
        Execute(now, central_, src, f);  // broadcasts are executed and never answered
        return;
    }
    // Requests are counted as they come, over every connection: the first faultsAfter pass
    // unharmed, and so does everything sent for them. Repeats count as well.
    passing_ = faults_.faultsAfter > 0;
    if (passing_) --faults_.faultsAfter;
    // Evaluated for every request, before the other faults, so the NAK period counts requests that
    // are then ignored as well.
    const bool nakDue = Periodic(faults_.nakEvery, nakPeriod_, nakCount_);
    // An ignored request gets no acknowledgement and leaves the toggle bit alone; so does a NAKed
    // one below.
    if (Strike(faults_.ignoreRequests)) return;
    if (Strike(faults_.nakRequests) || nakDue) {
        SendAck(now + latencyMs_, kNak, src, dest, toggle_);
        return;
    }
    // Only a first transmission gives the toggle bit; the acknowledgement carries the bit as it
    // then stands, and the bit inverts whether or not an acknowledgement goes out.
    if (!repeat) toggle_ = (f[1] & 0x80) != 0;
    const bool toggle = toggle_;
    toggle_ = !toggle_;
    if (duplicate) {
        // Our acknowledgement got lost: acknowledge again, do not execute twice; and, when the
        // panel is one that does, send the first transmission's answers again in its place.
        Log(now, SimEvent::Duplicate, f);
        if (wantsAck) SendAck(now + latencyMs_, kAck, src, dest, toggle);
        auto answered = lastAnswers_.find(src);
        // Only with repeatsAnsweredAgain, and only when the first transmission had answers; these
        // replace the queue.
        if (faults_.repeatsAnsweredAgain && answered != lastAnswers_.end() && !answered->second.empty()) {
            pending_.clear();
            awaitingAck_ = false;
            for (TxFrame a : answered->second) {
                a.notBefore = now + latencyMs_;
                pending_.push_back(std::move(a));
            }
        }
        return;
    }
    // Recorded before execution, so a repeat of this request is recognised as a duplicate.
    lastAccepted_[src] = f;
    // A new request abandons whatever was still going out for the one before.
    pending_.clear();
    awaitingAck_ = false;

    std::vector<TxFrame> answers = Execute(now, dest, src, f);
    std::int64_t at = now + latencyMs_;
    bool ackFirst = true;
    // answerBeforeAck is spent only on requests that have answers.
    if (!answers.empty() && Strike(faults_.answerBeforeAck)) ackFirst = false;
    bool ack = wantsAck;
    // The answersWithoutAck fault suppresses the acknowledgement, but the toggle bit has already
    // inverted.
    if (Strike(faults_.answersWithoutAck)) ack = false;
    if (ack && ackFirst) SendAck(at, kAck, src, dest, toggle);
    if (!answers.empty()) {
        if (Strike(faults_.missingAnswers))
            answers.clear();
        else if (Strike(faults_.lateAnswers))
            at += faults_.lateAnswerMs;
    }
    // keepAnswers cuts the answers of one request to that count and then switches itself off. For
    // example, with 1, a three-block read keeps only its first 0xF0 frame.
    if (!answers.empty() && !Held() && faults_.keepAnswers >= 0) {
        if (answers.size() > static_cast<std::size_t>(faults_.keepAnswers))
            answers.resize(static_cast<std::size_t>(faults_.keepAnswers));
        faults_.keepAnswers = -1;
    }
    lastAnswers_[src] = answers;  // before a corrupt first copy is chosen: a good frame
    if (!answers.empty() && Strike(faults_.badCrcAnswers)) answers.front().corruptFirst = true;
    for (TxFrame& a : answers) {
        a.notBefore = at;
        pending_.push_back(std::move(a));
    }
    // Pumping first puts the answers on the outbox ahead of the acknowledgement, because Emit
    // never schedules a chunk before the last one queued.
    if (!ackFirst) {
        Pump(at);
        if (ack) SendAck(at, kAck, src, dest, toggle);
    }
}

// The length follows from the command. The payload fills the bytes between the four header bytes
// and the CRC, cut or zero-padded, e.g. command 0x24 takes two payload bytes. Bit 7 of the source
// byte asks for an acknowledgement.
std::vector<std::uint8_t> PanelSim::DataFrame(std::uint8_t to, std::uint8_t from, std::uint8_t command,
                                              std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> f(static_cast<std::size_t>(DataFrameLength(command)), 0);
    f[0] = kFirst;
    f[1] = to;  // the toggle bit is put in when the frame goes out
    f[2] = static_cast<std::uint8_t>(from | 0x80);
    f[3] = command;
    std::copy_n(payload.begin(), std::min(payload.size(), f.size() - 6), f.begin() + 4);
    PutCrc(f);
    return f;
}

std::vector<PanelSim::TxFrame> PanelSim::Execute(std::int64_t now, std::uint8_t self, std::uint8_t pc,
                                                 const std::vector<std::uint8_t>& f) {
    // Acts on the component reached through Component(self), so an alias reaches its target. Each
    // answer is addressed to pc and sent from self.
    ++executed_;
    Log(now, SimEvent::Executed, f);
    SimComponent& c = Component(self);
    const std::uint8_t* p = f.data() + 4;
    std::vector<TxFrame> out;
    auto answer = [&](std::uint8_t command, std::span<const std::uint8_t> payload) {
        TxFrame t;
        t.bytes = DataFrame(pc, self, command, payload);
        t.from = self;
        t.to = pc;
        out.push_back(std::move(t));
    };
    switch (f[3]) {
    case 0x10:  // control
        Control(c, p[0]);
        break;
    case 0x23: {  // code-address query
        // Bit 0x10 of the first byte selects the user-code table: the 0xEF mask removes it from
        // the key and kUserCode is added. Example: 0x12 0x34 gives 0x0234 + kUserCode. An unknown
        // key answers 0x70 0x00.
        std::uint32_t key = static_cast<std::uint32_t>((p[0] & 0xEF) << 8 | p[1]);
        if (p[0] & 0x10) key += SimComponent::kUserCode;
        auto it = c.descriptors.find(key);
        std::array<std::uint8_t, 2> d = it != c.descriptors.end() ? it->second : std::array<std::uint8_t, 2>{0x70, 0x00};
        answer(0x24, d);
        break;
    }
    case 0x25:  // flash-table erase: one sector of 256 blocks
        // Block numbers are little-endian: p[0] is the low byte.
        c.EraseFlash(static_cast<std::uint16_t>(p[0] | p[1] << 8), 256);
        break;
    case 0x41: {  // login or callback request
        // The code is big-endian. Only p[0] == 0 logs in; other values just check the code and
        // answer.
        std::uint16_t code = static_cast<std::uint16_t>(p[1] << 8 | p[2]);
        bool ok = std::find(codes_.begin(), codes_.end(), code) != codes_.end();
        if (ok && p[0] == 0) loggedIn_ = true;
        std::array<std::uint8_t, 7> reply{static_cast<std::uint8_t>(ok ? 1 : 0), 0, 0, 0, 0, 0, 0};
        answer(0x70, reply);
        break;
    }
    case 0x44: {  // block read: one 0xF0 frame per 16-byte block
        std::uint16_t block = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        // p[2] blocks, each in its own answer; 0 gives none. blockAnswersNoEcho names each block
        // by its complement.
        for (int i = 0; i < p[2]; ++i) {
            std::uint16_t b = static_cast<std::uint16_t>(block + i);
            std::array<std::uint8_t, 18> payload{};
            const std::uint16_t named = faults_.blockAnswersNoEcho ? static_cast<std::uint16_t>(~b) : b;
            payload[0] = static_cast<std::uint8_t>(named & 0xFF);
            payload[1] = static_cast<std::uint8_t>(named >> 8);
            auto data = c.FlashBlock(b);
            std::copy(data.begin(), data.end(), payload.begin() + 2);
            answer(0xF0, payload);
        }
        break;
    }
    case 0x51: {  // memory read: 8 bytes per 0xB0/0xB1 answer (15 per 0xF0), each with the echoed address
        bool ram = (p[0] & 0x80) != 0;
        // Bit 7 of p[0] selects RAM, and the low six bits with p[1] give the address. p[3] is the
        // byte count and p[4] the offset.
        std::uint16_t address = static_cast<std::uint16_t>((p[0] & 0x3F) << 8 | p[1]);
        int count = p[3];
        int offset = p[4];
        std::vector<std::uint8_t> data = ram ? c.RamBytes(address, static_cast<std::uint32_t>(offset), count)
                                             : c.EepromBytes(static_cast<std::uint32_t>(address + offset), count);
        // These RAM variables keep 0xB1 answers even when memoryAnswersF0 is set.
        const bool fixed = ram && (address == 0x0002 || address == 0x0003 || address == 0x0006 ||
                                   address == 0x0010 || address == 0x0016 || address == 0x0032);
        std::uint8_t command = ram || faults_.eepromAnswersB1 ? 0xB1 : 0xB0;
        if (faults_.memoryAnswersF0 && !fixed) command = 0xF0;
        const int perAnswer = command == 0xF0 ? 15 : 8;
        // Example: 20 RAM bytes at offset 0 give three 0xB1 answers with byte 2 at 0, 8 and 16,
        // the last holding 4 data bytes.
        for (int at = 0; at < count; at += perAnswer) {
            std::array<std::uint8_t, 18> payload{};
            payload[0] = p[0];
            payload[1] = p[1];
            payload[2] = static_cast<std::uint8_t>(faults_.memoryByte2 >= 0 ? faults_.memoryByte2 : offset + at);
            for (int i = 0; i < perAnswer && at + i < count; ++i)
                payload[static_cast<std::size_t>(3 + i)] = data[static_cast<std::size_t>(at + i)];
            answer(command, payload);  // DataFrame keeps the payload length of the command
        }
        break;
    }
    case 0x5B: {  // remote command; bit 7 asks for the status afterwards
        std::uint8_t sub = p[0];
        // Sub-command 0xFF does nothing and only asks for the status.
        if (sub != 0xFF) Remote(c, static_cast<std::uint8_t>(sub & 0x7F), p + 1);
        if (sub & 0x80) answer(0xA1, c.status);
        break;
    }
    case 0xB0:
    case 0xB1: {  // memory write
        // The top three bits of p[0] give the count, 0 meaning 8; the low five bits with p[1] give
        // the address, and p[2] the index or offset. Example: p[0] = 0x41 writes 2 bytes at 0x01
        // << 8 | p[1].
        int count = p[0] >> 5;
        if (count == 0) count = 8;
        std::uint16_t address = static_cast<std::uint16_t>((p[0] & 0x1F) << 8 | p[1]);
        std::span<const std::uint8_t> data(p + 3, static_cast<std::size_t>(count));
        if (f[3] == 0xB1)
            c.SetRam(address, p[2], data);
        else
            c.SetEeprom(static_cast<std::uint32_t>(address + p[2]), data);
        break;
    }
    case 0xF0:  // flash write of one block
        // Little-endian block number followed by the block's 16 data bytes.
        c.SetFlashBlock(static_cast<std::uint16_t>(p[0] | p[1] << 8), std::span<const std::uint8_t>(p + 2, 16));
        break;
    default:  // keep-alive, phone test, file erase and anything unknown: acknowledged only
        break;
    }
    return out;
}

// Every control code is recorded. Code 5 restores the initial image, 8 logs out, 28 saves the
// EEPROM as the factory image, and 29 restores it.
void PanelSim::Control(SimComponent& c, int code) {
    controls_.push_back(code);
    switch (code) {
    case 5: c.eeprom_ = c.initialEeprom_; break;
    case 8: loggedIn_ = false; break;
    case 28: c.factoryEeprom_ = c.eeprom_; break;
    case 29: c.eeprom_ = c.factoryEeprom_; break;
    default: break;
    }
}

void PanelSim::Remote(SimComponent& c, std::uint8_t sub, const std::uint8_t* args) {
    const std::uint8_t on = 1, off = 0;
    switch (sub) {
    case 0:  // zone bypass: the mask toggles the bypass of its zones
        // args[0] selects status byte 4 (0x3F) or 5 (0x7F); other values change nothing.
        if (args[0] == 0x3F) c.status[4] ^= args[1];
        if (args[0] == 0x7F) c.status[5] ^= args[1];
        break;
    // Sub-commands 2 and 3 set and clear the masked bits of status byte 6.
    case 2: c.status[6] |= args[0]; break;
    case 3: c.status[6] &= static_cast<std::uint8_t>(~args[0]); break;
    // Sub-commands 4/5 and 12/13 set byte args[0] of RAM variable 0x0006 or 0x0032 to 1 or 0.
    case 4: c.SetRam(0x0006, args[0], std::span(&on, 1)); break;
    case 5: c.SetRam(0x0006, args[0], std::span(&off, 1)); break;
    case 12: c.SetRam(0x0032, args[0], std::span(&on, 1)); break;
    case 13: c.SetRam(0x0032, args[0], std::span(&off, 1)); break;
    default: break;
    }
}

void PanelSim::SendAck(std::int64_t at, std::uint8_t code, std::uint8_t to, std::uint8_t self, bool toggle) {
    // The two zero bytes are placeholders that PutCrc overwrites, so the CRC covers only code,
    // destination and sender.
    std::vector<std::uint8_t> f{code, static_cast<std::uint8_t>((to & 0x7F) | (toggle ? 0x80 : 0)),
                                static_cast<std::uint8_t>(self & 0x7F), 0, 0};
    PutCrc(f);
    // badCrcAcks corrupts only ACKs, never NAKs.
    if (code == kAck && Strike(faults_.badCrcAcks)) f[4] ^= 0x5A;
    Emit(at, std::move(f));
}

// Returns the due time of the last chunk queued for these bytes, which Transmit uses to start the
// acknowledgement wait.
std::int64_t PanelSim::Emit(std::int64_t at, std::vector<std::uint8_t> bytes) {
    // The line carries one thing after the other: nothing goes out before the last chunk queued,
    // so a frame once started (a split one with its pause) ends before the next one starts.
    auto put = [&](std::int64_t due, std::vector<std::uint8_t> b, bool dropAfter) {
        if (!outbox_.empty()) due = std::max(due, outbox_.back().dueMs);
        Log(due, SimEvent::Sent, b);
        outbox_.push_back(OutChunk{due, std::move(b), dropAfter});
        return due;
    };
    // The noise goes out once, ahead of the next thing emitted.
    if (!faults_.noise.empty() && !Held()) {
        put(at, faults_.noise, false);
        faults_.noise.clear();
    }
    // One-shot: this frame is cut to dropAfterBytes bytes, and its chunk makes Step drop the
    // connection.
    if (faults_.dropAfterBytes >= 0 && !Held()) {
        std::size_t keep = std::min(bytes.size(), static_cast<std::size_t>(faults_.dropAfterBytes));
        faults_.dropAfterBytes = -1;
        return put(at, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(keep)), true);
    }
    // Example: a five-byte ACK goes out as 2 bytes, then 3 bytes splitGapMs after the first
    // chunk's due time.
    if (bytes.size() >= 2 && Strike(faults_.splitFrames)) {
        std::size_t half = bytes.size() / 2;
        std::int64_t first =
            put(at, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(half)), false);
        return put(first + faults_.splitGapMs,
                   std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(half), bytes.end()), false);
    }
    return put(at, std::move(bytes), false);
}

void PanelSim::Transmit(std::int64_t now, TxFrame& frame) {
    if (frame.attempts == 0) {  // the toggle bit as it stands now; the repeats keep it
        frame.bytes[1] = static_cast<std::uint8_t>((frame.to & 0x7F) | (toggle_ ? 0x80 : 0));
        PutCrc(frame.bytes);
    }
    std::vector<std::uint8_t> bytes = frame.bytes;
    // Repeats get the kRepeat start byte and a fresh CRC.
    if (frame.attempts > 0) bytes[0] = kRepeat;
    PutCrc(bytes);
    // Periodic is consulted only for first transmissions, so only they count toward
    // badCrcAnswerEvery.
    const bool periodic = frame.attempts == 0 && Periodic(faults_.badCrcAnswerEvery, badCrcPeriod_, badCrcCount_);
    // Only the first transmission is corrupted; its repeats go out intact.
    if (frame.attempts == 0 && (frame.corruptFirst || periodic)) bytes.back() ^= 0x5A;
    ++frame.attempts;
    // The foreign copy keeps the frame's content and toggle bit, is addressed to foreignAddress,
    // and goes out just before the real frame.
    if (Strike(faults_.foreignFrames)) {
        std::vector<std::uint8_t> other = frame.bytes;
        other[0] = kFirst;
        other[1] = static_cast<std::uint8_t>((faults_.foreignAddress & 0x7F) | (bytes[1] & 0x80));
        PutCrc(other);
        Emit(now, std::move(other));
    }
    // The wait for the PC's acknowledgement starts when the frame's last byte has gone out.
    std::int64_t lastDue = Emit(now, std::move(bytes));
    // A frame that wants no acknowledgement starts no wait.
    if (frame.wantsAck) {
        awaitingAck_ = true;
        ackDeadline_ = lastDue + ackTimeoutMs_;
    }
}

// While an ACK is awaited, Pump repeats the front frame after the deadline, or gives it up after
// kMaxAttempts transmissions. Otherwise it sends each due frame at the front, dropping frames that
// want no ACK at once and stopping at the first frame that waits for one.
void PanelSim::Pump(std::int64_t now) {
    for (;;) {
        if (awaitingAck_) {
            // Nothing happens before the deadline passes.
            if (now < ackDeadline_ || pending_.empty()) return;
            TxFrame& front = pending_.front();
            if (front.attempts >= kMaxAttempts) {
                Log(now, SimEvent::GaveUp, front.bytes);
                pending_.pop_front();
                awaitingAck_ = false;
                continue;
            }
            Transmit(now, front);
            return;
        }
        if (pending_.empty() || pending_.front().notBefore > now) return;
        Transmit(now, pending_.front());
        // A frame that wants an ACK stays at the front until HandleAckFrame or a give-up removes
        // it.
        if (!pending_.front().wantsAck) pending_.pop_front();
    }
}

}  // namespace panelsim
