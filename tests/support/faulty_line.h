// A faulty line between the PC's link end and the simulated panel, on the virtual clock.
//
// It cuts each direction's byte stream into frames as the receivers do: a data frame starts with
// 0x16 or 0x02 and is as long as its command says (payload command >> 4, 18 for 0xF0, plus 6);
// an acknowledgement (0x06, 0x15) is 5 bytes; other bytes between frames pass as they are, and a
// partial frame that hears nothing for kPartialMs passes as it is too (its receiver drops it).
// Towards the PC a 0x16 among the first four bytes of a frame that began with 0x02 starts a new
// frame, as the PC's receiver does.
//
// For each frame the line decides what to do: pass it, drop it, delay it, split it in two
// halves with a pause, let only its head through, put noise or a frame for a foreign bus
// address before it, send a panel's data frame once more as its repeat right after it, or hold
// the whole line (both directions) for a while. The decision comes from a list of rules (a
// direction, conditions on the frame, which of the matching frames, the action) and from an
// optional callback that sees every frame; their actions on one frame add up.
//
// The line keeps order in each direction, as a serial cable, a modem and a TCP connection do: a
// frame that is late holds every later frame of its direction behind it.
//
// A line with neither rules nor callback does nothing: bytes pass at once (towards the PC after
// transitMs), unframed, exactly as without a line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

enum class LineDir { ToPanel, ToPc };

// One frame as it entered the line.
struct LineFrame {
    using Bytes = std::vector<std::uint8_t>;
    LineDir dir = LineDir::ToPanel;
    Bytes bytes;
    int index = 0;          // its place among the frames of its direction (0: the first)
    std::int64_t atMs = 0;  // when its last byte entered the line
    Bytes lastOther;        // the frame that entered last in the other direction (empty: none)

    bool IsAck() const { return !bytes.empty() && bytes[0] == 0x06; }
    bool IsNak() const { return !bytes.empty() && bytes[0] == 0x15; }
    bool IsData() const { return !bytes.empty() && (bytes[0] == 0x16 || bytes[0] == 0x02); }
    bool IsRepeat() const { return !bytes.empty() && bytes[0] == 0x02; }
    std::uint8_t Command() const { return IsData() && bytes.size() > 3 ? bytes[3] : 0; }
    std::uint8_t Destination() const { return bytes.size() > 1 ? bytes[1] & 0x7F : 0; }
    std::uint8_t Source() const { return bytes.size() > 2 ? bytes[2] & 0x7F : 0; }
    // The memory address a memory read (0x51) names, or that a memory answer (0xB0, 0xB1, 0xF0
    // from the panel) echoes, without the flag bits; -1 for other frames.
    int MemoryAddress() const;
};

// What the line does to one frame. The default passes it.
struct LineFate {
    bool drop = false;            // never arrives (noise and a foreign frame before it still do)
    int delayMs = 0;              // arrives this much later
    std::int64_t notBeforeMs = 0; // arrives at this virtual time at the earliest
    int splitGapMs = -1;          // >= 0: arrives in two halves, this many ms apart
    int truncateTo = -1;          // >= 0: only its first truncateTo bytes arrive
    std::vector<std::uint8_t> noise;  // bytes before it (see FaultyLine::Noise for what may pass)
    int foreignAddress = -1;      // >= 0: a copy of it for this bus address goes before it
    bool repeat = false;          // a panel's data frame: sent once more as its repeat right after
    int holdMs = 0;               // from this frame on nothing moves in either direction for this long

    bool Passes() const;
    // Both actions at once: delays and holds add up, a drop wins, the shorter head wins.
    void Merge(const LineFate& other);
    std::string Describe() const;
};

// A rule: direction, conditions, which of the frames meeting them, and the action.
//   line.Add(LineRule::FromPanel().Acks().Nth(2).Delay(400));   // the 2nd ACK from now on
//   line.Add(LineRule::FromPanel().Between(a, b).DelayUntil(c)); // held until c
//   line.Add(LineRule::FromPanel().Data().Nth(1).Drop());       // the first answer frame
class LineRule {
public:
    using Predicate = std::function<bool(const LineFrame&)>;

    static LineRule FromPc() { return LineRule(LineDir::ToPanel); }
    static LineRule FromPanel() { return LineRule(LineDir::ToPc); }

    // Conditions: every one given must hold.
    LineRule& Where(Predicate p);
    LineRule& Acks();
    LineRule& Naks();
    LineRule& Data();
    LineRule& Command(std::uint8_t command);
    LineRule& To(std::uint8_t busAddress);
    LineRule& Repeats();   // start byte 0x02
    LineRule& Firsts();    // start byte 0x16
    // A memory read naming this address, or a memory answer echoing it.
    LineRule& Memory(int address);
    // The frame that entered last in the other direction meets p (e.g. the ACK of an answer).
    LineRule& Following(Predicate p);
    // Entered the line at fromMs or later and before toMs.
    LineRule& Between(std::int64_t fromMs, std::int64_t toMs);

    // Which of the frames meeting the conditions, counted from when the rule was added (1: the
    // first). Without these: every one.
    LineRule& Nth(int n) { return Occurrences(n, n); }
    LineRule& Occurrences(int first, int last);

    // Actions (they add up).
    LineRule& Drop();
    LineRule& Delay(int ms);
    LineRule& DelayUntil(std::int64_t ms);
    LineRule& Split(int gapMs);
    LineRule& Truncate(int bytes);
    LineRule& Noise(std::vector<std::uint8_t> bytes);
    LineRule& Foreign(std::uint8_t busAddress = 0x22);
    LineRule& Repeat();
    LineRule& HoldLine(int ms);

    LineDir Direction() const { return dir_; }
    // Counts the frame when it meets the conditions; true when this occurrence is one the rule acts on.
    bool Take(const LineFrame& frame);
    const LineFate& Fate() const { return fate_; }

private:
    explicit LineRule(LineDir dir) : dir_(dir) {}
    LineDir dir_;
    std::vector<Predicate> conditions_;
    int first_ = 1;
    int last_ = -1;  // -1: no end
    int seen_ = 0;
    LineFate fate_;
};

class FaultyLine {
public:
    using Bytes = std::vector<std::uint8_t>;
    // A partial frame that hears nothing for longer passes as it is (as its receiver drops it).
    static constexpr int kPartialMs = 150;

    void Add(LineRule rule) { rules_.push_back(std::move(rule)); }
    void ClearRules() { rules_.clear(); }
    // Asked for every frame after the rules (for a fuzz target's script); its action adds up with theirs.
    std::function<LineFate(const LineFrame&)> decide;
    // Told every frame the line did something to, with what it did (a trace for the test's log).
    std::function<void(const LineFrame&, const LineFate&)> onFault;
    bool Active() const { return !rules_.empty() || decide != nullptr; }

    // Bytes that entered the line in one direction at now.
    void Enter(LineDir dir, std::int64_t now, const Bytes& bytes);
    // The bytes that come out of the line in one direction at now, in order.
    Bytes Deliver(LineDir dir, std::int64_t now);
    // A new line: nothing in flight, no partial frame, no hold (the rules and counts stay).
    void Clear();
    // When everything that entered so far will have come out (a hold included).
    std::int64_t LastDueMs() const;
    // How long bytes take towards the PC when nothing else holds them.
    int transitMs = 0;

    // The bytes that noise may carry in a direction: towards the panel none of the bytes that
    // start a frame (0x16, 0x02, 0x06, 0x15), so noise can never forge a frame for the panel;
    // towards the PC such a byte only as the last one (it opens a frame whose next byte is a start
    // byte, not the PC's address, so it can only spoil the frame it runs into, never forge one).
    static Bytes Noise(LineDir dir, const Bytes& bytes);
    // A copy of the frame for another bus address (start 0x16, the toggle bit kept, CRC recomputed).
    static Bytes ForeignCopy(const Bytes& frame, std::uint8_t busAddress);
    // The frame as its repeat: start byte 0x02, CRC recomputed.
    static Bytes RepeatOf(const Bytes& frame);

private:
    struct Chunk {
        std::int64_t dueMs;
        Bytes bytes;
    };
    struct Channel {
        Bytes partial;
        int expected = -1;  // length of the open frame; -1: not known yet
        std::int64_t lastByteMs = 0;
        Bytes stray;
        std::deque<Chunk> out;
        std::int64_t lastDueMs = 0;
        int frames = 0;
        Bytes lastFrame;
    };
    Channel& Of(LineDir dir) { return dir == LineDir::ToPanel ? toPanel_ : toPc_; }
    int Transit(LineDir dir) const { return dir == LineDir::ToPc ? transitMs : 0; }
    void Queue(Channel& ch, std::int64_t due, Bytes bytes);
    void FlushStray(LineDir dir, std::int64_t now);
    void Frame(LineDir dir, std::int64_t now, Bytes bytes);

    std::vector<LineRule> rules_;
    Channel toPanel_;
    Channel toPc_;
    std::int64_t heldUntilMs_ = 0;
};
