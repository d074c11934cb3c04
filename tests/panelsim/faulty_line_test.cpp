// The faulty line of the test tooling (support/faulty_line.h) on its own: frames in at given
// virtual times, what comes out of each end and when. A line keeps order in each direction, as a
// cable, a modem or TCP does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panelsim.h"
#include "support/faulty_line.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the CRC of every byte but the last two into those last two, high byte first. Callers pass
// two placeholder zeros at the end, so the frame must have at least two bytes.
Bytes Sealed(Bytes frame) {
    const std::uint16_t crc = panelsim::Crc(std::span<const std::uint8_t>(frame.data(), frame.size() - 2));
    frame[frame.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    frame[frame.size() - 1] = static_cast<std::uint8_t>(crc & 0xFF);
    return frame;
}
// A frame's CRC is correct when resealing it leaves it unchanged.
bool CrcOk(const Bytes& f) { return Sealed(f) == f; }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The panel's ACK to the PC at 0x31, a memory answer (0xB1, 17 bytes) and the PC's read (0x51).
const Bytes kAck = Sealed({0x06, 0xB1, 0x01, 0, 0});
const Bytes kAck2 = Sealed({0x06, 0x31, 0x01, 0, 0});
const Bytes kAnswer = Sealed({0x16, 0x31, 0x81, 0xB1, 0x80, 0x03, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
const Bytes kRead = Sealed({0x16, 0x01, 0xB1, 0x51, 0x80, 0x03, 0xFF, 0x06, 0x00, 0, 0});
const Bytes kPcAck = Sealed({0x06, 0x81, 0x31, 0, 0});

// A piece of bytes entering the line at virtual millisecond `at`. It need not be a whole frame,
// and several frames may share one piece.
struct In {
    std::int64_t at;
    LineDir dir;
    Bytes bytes;
};
struct Out {
    std::int64_t at;
    LineDir dir;
    Bytes bytes;
    // The defaulted comparison lets a whole run be checked with one EXPECT_EQ, and PrintTo below
    // makes a failing run readable as hex.
    bool operator==(const Out&) const = default;
};
void PrintTo(const Out& o, std::ostream* os) {
    *os << o.at << (o.dir == LineDir::ToPc ? " to PC: " : " to panel: ") << panelsim::Hex(o.bytes);
}

// Feeds the bytes at their times and collects, millisecond by millisecond, what leaves each end
// (consecutive bytes of one millisecond and direction as one piece).
std::vector<Out> RunLine(FaultyLine& line, const std::vector<In>& in, std::int64_t until) {
    // In each millisecond, every piece due then enters before the ends are polled, so bytes with
    // no delay leave in the same millisecond. Polling ToPanel before ToPc fixes the order of the
    // two outputs at 1050 in the HoldLine case.
    std::vector<Out> out;
    for (std::int64_t t = 0; t <= until; ++t) {
        for (const In& i : in)
            if (i.at == t) line.Enter(i.dir, t, i.bytes);
        for (LineDir dir : {LineDir::ToPanel, LineDir::ToPc}) {
            Bytes b = line.Deliver(dir, t);
            if (!b.empty()) out.push_back({t, dir, b});
        }
    }
    return out;
}

TEST(FaultyLine, EachRuleActsOnItsFramesAndTheLineKeepsOrder) {
    const LineDir pc = LineDir::ToPc, panel = LineDir::ToPanel;
    // The repeat is the answer with its first byte changed to 0x02 and its CRC resealed. The
    // Repeat and Drop cases expect the line to produce or pass exactly this frame.
    const Bytes repeat = [] {
        Bytes r = kAnswer;
        r[0] = 0x02;
        return Sealed(r);
    }();
    // The same answer with its second byte changed from 0x31 to 0x22, which is what the
    // Foreign(0x22) case expects in front of the real answer.
    const Bytes foreign = Sealed({0x16, 0x22, 0x81, 0xB1, 0x80, 0x03, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
    // Worked timings: a 400 ms delay on the ACK that enters at 10 sends it at 410, and the answer
    // from 20 leaves with it because order is kept. In the HoldLine case the read at 50 holds both
    // directions until 1050, which also swallows the 100 ms delay on the ACK from 0. The six-byte
    // piece and its rest complete a frame at 40, which leaves at 70. The lone four bytes at 100
    // leave unchanged at 251.
    struct Case {
        const char* name;
        std::vector<LineRule> rules;
        std::vector<In> in;
        std::vector<Out> out;
    } cases[] = {
        {"nothing to do: bytes pass at once, unframed",
         {},
         {{0, pc, {kAnswer.begin(), kAnswer.begin() + 5}}, {3, panel, {0x55}}},
         {{0, pc, {kAnswer.begin(), kAnswer.begin() + 5}}, {3, panel, {0x55}}}},
        {"the 2nd ACK from the panel 400 ms late holds the answer behind it",
         {LineRule::FromPanel().Acks().Nth(2).Delay(400)},
         {{0, pc, kAck}, {10, pc, kAck2}, {20, pc, kAnswer}, {30, panel, kPcAck}},
         {{0, pc, kAck}, {30, panel, kPcAck}, {410, pc, Cat({kAck2, kAnswer})}}},
        {"an answer split by 100 ms; its halves arrive apart, the next frame after the second",
         {LineRule::FromPanel().Data().Split(100)},
         {{0, pc, kAnswer}, {5, pc, kAck}},
         {{0, pc, {kAnswer.begin(), kAnswer.begin() + 8}}, {100, pc, Cat({{kAnswer.begin() + 8, kAnswer.end()}, kAck})}}},
        {"an answer cut after 3 bytes, then the next frame whole",
         {LineRule::FromPanel().Data().Truncate(3)},
         {{0, pc, Cat({kAnswer, kAck})}},
         {{0, pc, Cat({{kAnswer.begin(), kAnswer.begin() + 3}, kAck})}}},
        {"an answer once more as its repeat, right after it",
         {LineRule::FromPanel().Data().Repeat()},
         {{0, pc, kAnswer}, {1, pc, kAck}},
         {{0, pc, Cat({kAnswer, repeat})}, {1, pc, kAck}}},
        {"a frame from the PC holds the whole line 1000 ms, frames already on their way too",
         {LineRule::FromPc().Command(0x51).HoldLine(1000), LineRule::FromPanel().Nth(1).Delay(100)},
         {{0, pc, kAck}, {50, panel, kRead}, {60, pc, kAck2}, {900, panel, kPcAck}},
         {{1050, panel, Cat({kRead, kPcAck})}, {1050, pc, Cat({kAck, kAck2})}}},
        {"noise before a frame to the panel carries no byte that starts a frame",
         {LineRule::FromPc().Nth(1).Noise({0x55, 0x16, 0x02, 0xAA, 0x06, 0x15})},
         {{0, panel, kRead}},
         {{0, panel, Cat({{0x55, 0xAA}, kRead})}}},
        {"noise before a frame to the PC carries such a byte only at its end",
         {LineRule::FromPanel().Nth(1).Noise({0x16, 0x55, 0x06})},
         {{0, pc, kAck}},
         {{0, pc, Cat({{0x55, 0x06}, kAck})}}},
        {"a well-formed frame for a foreign address first",
         {LineRule::FromPanel().Data().Foreign(0x22)},
         {{0, pc, kAnswer}},
         {{0, pc, Cat({foreign, kAnswer})}}},
        {"the first answer dropped, its ACK and the next answer pass",
         {LineRule::FromPanel().Data().Nth(1).Drop()},
         {{0, pc, Cat({kAck, kAnswer})}, {300, pc, repeat}},
         {{0, pc, kAck}, {300, pc, repeat}}},
        {"every frame entering in [100, 200) held until 500; order kept behind them",
         {LineRule::FromPanel().Between(100, 200).DelayUntil(500)},
         {{50, pc, kAck}, {120, pc, kAnswer}, {150, pc, kAck2}, {250, pc, repeat}},
         {{50, pc, kAck}, {500, pc, Cat({kAnswer, kAck2, repeat})}}},
        {"the ACK of a memory answer at 0003 delayed, no other",
         {LineRule::FromPc().Acks().Following([](const LineFrame& f) { return f.MemoryAddress() == 0x0003; }).Delay(70)},
         {{0, panel, kPcAck}, {10, pc, kAnswer}, {20, panel, kPcAck}},
         {{0, panel, kPcAck}, {10, pc, kAnswer}, {90, panel, kPcAck}}},
        {"towards the PC a 0x16 in the head of a frame begun by 0x02 starts the frame anew",
         {LineRule::FromPanel().Data().Delay(30)},
         {{0, pc, Cat({{0x02}, kAnswer})}},
         {{0, pc, {0x02}}, {30, pc, kAnswer}}},
        {"a frame in two pieces is one frame; a partial that goes quiet passes as it is",
         {LineRule::FromPanel().Data().Delay(30)},
         {{0, pc, {kAnswer.begin(), kAnswer.begin() + 6}},
          {40, pc, {kAnswer.begin() + 6, kAnswer.end()}},
          {100, pc, {kAnswer.begin(), kAnswer.begin() + 4}}},
         {{70, pc, kAnswer}, {251, pc, {kAnswer.begin(), kAnswer.begin() + 4}}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyLine line;
        // Rules are added in their listed order, and the rules of one case can act together, as
        // the HoldLine case shows.
        for (LineRule& r : c.rules) line.Add(r);
        // 2000 ms covers the latest output of any case, which is at 1050.
        EXPECT_EQ(RunLine(line, c.in, 2000), c.out);
    }
    // Frames the line makes up itself must carry a correct CRC, or a receiver would reject them
    // for a reason other than the one under test.
    EXPECT_TRUE(CrcOk(repeat) && CrcOk(FaultyLine::RepeatOf(kAnswer)) && CrcOk(FaultyLine::ForeignCopy(kAnswer, 0x22)));
}

// The callback sees every frame in both directions with its index; its action adds to the rules'.
TEST(FaultyLine, TheCallbackSeesEveryFrameWithItsIndexAndAddsToTheRules) {
    FaultyLine line;
    std::vector<std::string> seen;
    line.Add(LineRule::FromPanel().Acks().Delay(20));
    // Indexes count frames separately in each direction from 0, which is why the trace is panel0,
    // pc0, pc1. The leading 0x55 is not a frame, so the callback never sees it.
    line.decide = [&](const LineFrame& f) {
        seen.push_back((f.dir == LineDir::ToPc ? "pc" : "panel") + std::to_string(f.index));
        LineFate fate;
        // The delays add up: kAck2 gets 20 ms from the rule plus 30 ms from the callback, so it
        // enters at 1 and leaves at 51, while kAck leaves at 21.
        if (f.dir == LineDir::ToPc && f.index == 1) fate.delayMs = 30;
        return fate;
    };
    const std::vector<Out> out =
        RunLine(line, {{0, LineDir::ToPanel, kRead}, {1, LineDir::ToPc, Cat({{0x55}, kAck, kAck2})}}, 200);
    EXPECT_EQ(seen, (std::vector<std::string>{"panel0", "pc0", "pc1"}));
    EXPECT_EQ(out, (std::vector<Out>{{0, LineDir::ToPanel, kRead}, {1, LineDir::ToPc, {0x55}}, {21, LineDir::ToPc, kAck},
                                     {51, LineDir::ToPc, kAck2}}));
}

}  // namespace
