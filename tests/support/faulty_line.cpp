/*
 * A fault-injecting line between the PC and the panel. Bytes entering each direction are
 * reassembled into frames using the start byte and the length from the command byte. Each frame is
 * matched against the rules and the optional decide callback, and their merged fate turns it into
 * timed chunks in that channel's queue. Deliver then hands out the chunks that are due. Each
 * channel keeps its partial frame, its stray bytes and its last frame; heldUntilMs_ is shared and
 * stalls delivery both ways.
 */
#include "support/faulty_line.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint8_t kFirst = 0x16;
constexpr std::uint8_t kRepeatStart = 0x02;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;

bool IsStart(std::uint8_t b) { return b == kFirst || b == kRepeatStart || b == kAck || b == kNak; }

// The bus CRC-16 (polynomial 0x1021, initial 0, no reflection, no final XOR), kept here so that
// the line depends on neither side it stands between.
std::uint16_t Crc(const std::uint8_t* bytes, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

void Seal(std::vector<std::uint8_t>& frame) {
    // Frames shorter than three bytes have nothing to seal; otherwise the CRC of all but the last
    // two bytes is written big-endian into those two.
    if (frame.size() < 3) return;
    const std::uint16_t crc = Crc(frame.data(), frame.size() - 2);
    frame[frame.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    frame[frame.size() - 1] = static_cast<std::uint8_t>(crc & 0xFF);
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Each "%02X " takes three characters plus the terminator, and the trailing space is removed
    // afterwards: {0x16, 0x02} gives "16 02".
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

// ---- LineFrame ----

int LineFrame::MemoryAddress() const {
    if (!IsData() || bytes.size() < 6) return -1;
    const std::uint8_t command = bytes[3];
    // A request keeps 14 address bits and an answer keeps 13: with bytes 4 and 5 equal to 0xC1 and
    // 0x20, a request gives (0x01 << 8) | 0x20 = 288.
    if (dir == LineDir::ToPanel && command == 0x51) return (bytes[4] & 0x3F) << 8 | bytes[5];
    if (dir == LineDir::ToPc && (command == 0xB0 || command == 0xB1 || command == 0xF0)) return (bytes[4] & 0x1F) << 8 | bytes[5];
    return -1;
}

// ---- LineFate ----

bool LineFate::Passes() const {
    // True only when the fate leaves the frame untouched; this gates the onFault report.
    return !drop && delayMs == 0 && notBeforeMs == 0 && splitGapMs < 0 && truncateTo < 0 && noise.empty() &&
           foreignAddress < 0 && !repeat && holdMs == 0;
}

void LineFate::Merge(const LineFate& other) {
    // Flags are ORed, delays and holds add up, the later time and the larger gap win, the shortest
    // cut wins, noise is appended and the last foreign address wins.
    drop = drop || other.drop;
    delayMs += other.delayMs;
    notBeforeMs = std::max(notBeforeMs, other.notBeforeMs);
    splitGapMs = std::max(splitGapMs, other.splitGapMs);
    if (other.truncateTo >= 0) truncateTo = truncateTo < 0 ? other.truncateTo : std::min(truncateTo, other.truncateTo);
    noise.insert(noise.end(), other.noise.begin(), other.noise.end());
    if (other.foreignAddress >= 0) foreignAddress = other.foreignAddress;
    repeat = repeat || other.repeat;
    holdMs += other.holdMs;
}

std::string LineFate::Describe() const {
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    if (!noise.empty()) add("noise " + Hex(noise) + " before it");
    if (foreignAddress >= 0) add("a frame for address " + std::to_string(foreignAddress) + " before it");
    if (holdMs) add("line held " + std::to_string(holdMs) + " ms");
    if (drop) add("dropped");
    if (delayMs) add("delayed " + std::to_string(delayMs) + " ms");
    if (notBeforeMs) add("held until " + std::to_string(notBeforeMs) + " ms");
    if (truncateTo >= 0) add("cut after " + std::to_string(truncateTo) + " bytes");
    if (splitGapMs >= 0) add("split by " + std::to_string(splitGapMs) + " ms");
    if (repeat) add("repeated");
    return out.empty() ? "passed" : out;
}

// ---- LineRule ----

LineRule& LineRule::Where(Predicate p) {
    conditions_.push_back(std::move(p));
    return *this;
}
LineRule& LineRule::Acks() {
    return Where([](const LineFrame& f) { return f.IsAck(); });
}
LineRule& LineRule::Naks() {
    return Where([](const LineFrame& f) { return f.IsNak(); });
}
LineRule& LineRule::Data() {
    return Where([](const LineFrame& f) { return f.IsData(); });
}
LineRule& LineRule::Command(std::uint8_t command) {
    return Where([command](const LineFrame& f) { return f.IsData() && f.Command() == command; });
}
LineRule& LineRule::To(std::uint8_t busAddress) {
    // Only the low seven bits of the address are compared.
    return Where([busAddress](const LineFrame& f) { return f.Destination() == (busAddress & 0x7F); });
}
LineRule& LineRule::Repeats() {
    return Where([](const LineFrame& f) { return f.IsRepeat(); });
}
LineRule& LineRule::Firsts() {
    return Where([](const LineFrame& f) { return !f.bytes.empty() && f.bytes[0] == kFirst; });
}
LineRule& LineRule::Memory(int address) {
    return Where([address](const LineFrame& f) { return f.MemoryAddress() == address; });
}
LineRule& LineRule::Following(Predicate p) {
    // The last frame seen in the opposite direction is rebuilt with that direction, so predicates
    // such as Acks apply to it; this is false until such a frame exists.
    return Where([p = std::move(p)](const LineFrame& f) {
        if (f.lastOther.empty()) return false;
        LineFrame other;
        other.dir = f.dir == LineDir::ToPanel ? LineDir::ToPc : LineDir::ToPanel;
        other.bytes = f.lastOther;
        return p(other);
    });
}
LineRule& LineRule::Between(std::int64_t fromMs, std::int64_t toMs) {
    // The interval is half-open: a frame at exactly toMs is excluded.
    return Where([fromMs, toMs](const LineFrame& f) { return f.atMs >= fromMs && f.atMs < toMs; });
}
LineRule& LineRule::Occurrences(int first, int last) {
    first_ = first;
    last_ = last;
    return *this;
}
LineRule& LineRule::Drop() {
    fate_.drop = true;
    return *this;
}
LineRule& LineRule::Delay(int ms) {
    // Delay and HoldLine accumulate over repeated calls; the other fate setters overwrite.
    fate_.delayMs += ms;
    return *this;
}
LineRule& LineRule::DelayUntil(std::int64_t ms) {
    fate_.notBeforeMs = ms;
    return *this;
}
LineRule& LineRule::Split(int gapMs) {
    fate_.splitGapMs = gapMs;
    return *this;
}
LineRule& LineRule::Truncate(int bytes) {
    fate_.truncateTo = bytes;
    return *this;
}
LineRule& LineRule::Noise(std::vector<std::uint8_t> bytes) {
    fate_.noise = std::move(bytes);
    return *this;
}
LineRule& LineRule::Foreign(std::uint8_t busAddress) {
    fate_.foreignAddress = busAddress & 0x7F;
    return *this;
}
LineRule& LineRule::Repeat() {
    fate_.repeat = true;
    return *this;
}
LineRule& LineRule::HoldLine(int ms) {
    fate_.holdMs += ms;
    return *this;
}

bool LineRule::Take(const LineFrame& frame) {
    if (frame.dir != dir_) return false;
    for (const Predicate& p : conditions_)
        if (!p(frame)) return false;
    // seen_ counts every matching frame, even outside the window, and starts at 1. So
    // Occurrences(2, 3) hits the second and third matches, and a negative last means no upper
    // bound.
    ++seen_;
    return seen_ >= first_ && (last_ < 0 || seen_ <= last_);
}

// ---- FaultyLine ----

FaultyLine::Bytes FaultyLine::Noise(LineDir dir, const Bytes& bytes) {
    Bytes out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool last = i + 1 == bytes.size();
        // Start bytes are removed so noise cannot open a false frame. Toward the PC a start byte
        // may remain, but only as the final byte.
        if (IsStart(bytes[i]) && (dir == LineDir::ToPanel || !last)) continue;
        out.push_back(bytes[i]);
    }
    return out;
}

FaultyLine::Bytes FaultyLine::ForeignCopy(const Bytes& frame, std::uint8_t busAddress) {
    Bytes out = frame;
    // Frames under five bytes pass unchanged. Otherwise a repeat start becomes a first start, and
    // byte 1 takes the new address while keeping its top bit, before resealing.
    if (out.size() < 5) return out;
    if (out[0] == kRepeatStart) out[0] = kFirst;
    out[1] = static_cast<std::uint8_t>((busAddress & 0x7F) | (out[1] & 0x80));
    Seal(out);
    return out;
}

FaultyLine::Bytes FaultyLine::RepeatOf(const Bytes& frame) {
    Bytes out = frame;
    if (out.size() < 6) return out;
    out[0] = kRepeatStart;
    Seal(out);
    return out;
}

void FaultyLine::Queue(Channel& ch, std::int64_t due, Bytes bytes) {
    // Due times are clamped to the channel's last due, so a later chunk never overtakes an earlier
    // one.
    if (bytes.empty()) return;
    due = std::max(due, ch.lastDueMs);
    ch.lastDueMs = due;
    ch.out.push_back(Chunk{due, std::move(bytes)});
}

void FaultyLine::FlushStray(LineDir dir, std::int64_t now) {
    Channel& ch = Of(dir);
    if (ch.stray.empty()) return;
    Queue(ch, now + Transit(dir), std::move(ch.stray));
    ch.stray.clear();
}

void FaultyLine::Enter(LineDir dir, std::int64_t now, const Bytes& bytes) {
    Channel& ch = Of(dir);
    // With no faults active, bytes pass through after the transit time without being framed.
    if (!Active()) {
        Queue(ch, now + Transit(dir), bytes);
        return;
    }
    // A partial frame that heard nothing for too long dies at its receiver: it passes as it is.
    if (!ch.partial.empty() && now - ch.lastByteMs > kPartialMs) {
        // The timed-out bytes go out before the new bytes, in arrival order.
        ch.stray.insert(ch.stray.end(), ch.partial.begin(), ch.partial.end());
        ch.partial.clear();
    }
    if (!bytes.empty()) ch.lastByteMs = now;
    for (std::uint8_t b : bytes) {
        if (ch.partial.empty()) {
            if (b == kFirst || b == kRepeatStart) {
                ch.partial.push_back(b);
                ch.expected = -1;
            } else if (b == kAck || b == kNak) {
                ch.partial.push_back(b);
                // ACK and NAK are always five bytes long.
                ch.expected = 5;
            } else {
                ch.stray.push_back(b);
            }
            continue;
        }
        // Toward the PC, a repeat start followed by a first start within its first three bytes is
        // treated as a stray 0x02. The 0x16 then begins the frame.
        if (dir == LineDir::ToPc && ch.expected < 0 && ch.partial.size() < 4 && ch.partial[0] == kRepeatStart &&
            b == kFirst) {
            ch.stray.insert(ch.stray.end(), ch.partial.begin(), ch.partial.end());
            ch.partial.assign(1, b);
            continue;
        }
        ch.partial.push_back(b);
        // The length comes from the command byte (index 3): 0xF0 means 24 bytes, and any other
        // command gives its high nibble plus 6, so 0x51 gives 11.
        if (ch.expected < 0 && ch.partial.size() == 4) ch.expected = b == 0xF0 ? 24 : (b >> 4) + 6;
        if (ch.expected > 0 && static_cast<int>(ch.partial.size()) >= ch.expected) {
            // Strays gathered before this frame are queued first, so they reach the receiver ahead
            // of it.
            FlushStray(dir, now);
            Bytes frame = std::move(ch.partial);
            ch.partial.clear();
            ch.expected = -1;
            Frame(dir, now, std::move(frame));
        }
    }
    FlushStray(dir, now);
}

void FaultyLine::Frame(LineDir dir, std::int64_t now, Bytes bytes) {
    Channel& ch = Of(dir);
    Channel& other = dir == LineDir::ToPanel ? toPc_ : toPanel_;
    LineFrame frame;
    frame.dir = dir;
    frame.bytes = std::move(bytes);
    frame.index = ch.frames++;
    frame.atMs = now;
    // The other direction's last frame is captured before this channel's own last frame is
    // updated.
    frame.lastOther = other.lastFrame;
    ch.lastFrame = frame.bytes;

    LineFate fate;
    for (LineRule& rule : rules_)
        if (rule.Take(frame)) fate.Merge(rule.Fate());
    if (decide) fate.Merge(decide(frame));
    // Any other frame has its repeat cleared.
    if (fate.repeat && !(dir == LineDir::ToPc && frame.IsData())) fate.repeat = false;  // only a panel's data frame
    if (!fate.Passes() && onFault) onFault(frame, fate);

    // A hold moves the shared hold end forward for both directions and never shortens it.
    if (fate.holdMs > 0) heldUntilMs_ = std::max(heldUntilMs_, now + fate.holdMs);
    const std::int64_t base = std::max(now + Transit(dir), heldUntilMs_);
    // Noise and any foreign copy are queued ahead of the frame, even when the frame itself is
    // dropped.
    Queue(ch, base, Noise(dir, fate.noise));
    if (fate.foreignAddress >= 0) Queue(ch, base, ForeignCopy(frame.bytes, static_cast<std::uint8_t>(fate.foreignAddress)));
    if (fate.drop) return;
    // The delay counts from the transit time, but notBeforeMs sets an absolute floor.
    const std::int64_t due = std::max(base + fate.delayMs, fate.notBeforeMs);
    Bytes out = frame.bytes;
    if (fate.truncateTo >= 0 && static_cast<std::size_t>(fate.truncateTo) < out.size())
        out.resize(static_cast<std::size_t>(fate.truncateTo));
    if (fate.splitGapMs >= 0 && out.size() >= 2) {
        // The first half is rounded down: an 11-byte frame sends 5 bytes at due and 6 bytes at due
        // plus the gap.
        const auto half = static_cast<long>(out.size() / 2);
        Queue(ch, due, Bytes(out.begin(), out.begin() + half));
        Queue(ch, due + fate.splitGapMs, Bytes(out.begin() + half, out.end()));
    } else {
        Queue(ch, due, std::move(out));
    }
    // The repeat is built from the whole original frame, not from the truncated bytes.
    if (fate.repeat) Queue(ch, due, RepeatOf(frame.bytes));
}

FaultyLine::Bytes FaultyLine::Deliver(LineDir dir, std::int64_t now) {
    Bytes out;
    // While the line is held, nothing is delivered in either direction, and the timeout check
    // below is skipped too.
    if (now < heldUntilMs_) return out;
    Channel& ch = Of(dir);
    // A partial frame silent beyond kPartialMs is released unchanged. Otherwise, with no later
    // bytes, it would sit in the buffer forever.
    if (Active() && !ch.partial.empty() && now - ch.lastByteMs > kPartialMs) {
        Queue(ch, now + Transit(dir), std::move(ch.partial));
        ch.partial.clear();
        ch.expected = -1;
    }
    while (!ch.out.empty() && ch.out.front().dueMs <= now) {
        out.insert(out.end(), ch.out.front().bytes.begin(), ch.out.front().bytes.end());
        ch.out.pop_front();
    }
    return out;
}

std::int64_t FaultyLine::LastDueMs() const {
    // This is the latest time anything is still due, or the end of the hold, whichever is later.
    std::int64_t due = heldUntilMs_;
    for (const Channel* ch : {&toPanel_, &toPc_})
        if (!ch->out.empty()) due = std::max(due, ch->out.back().dueMs);
    return due;
}

void FaultyLine::Clear() {
    // The frame counters, lastByteMs and the rules survive a Clear.
    for (Channel* ch : {&toPanel_, &toPc_}) {
        ch->partial.clear();
        ch->expected = -1;
        ch->stray.clear();
        ch->out.clear();
        ch->lastDueMs = 0;
        ch->lastFrame.clear();
    }
    heldUntilMs_ = 0;
}
