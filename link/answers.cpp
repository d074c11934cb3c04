// Which request a frame of the panel answers, and the collection of a multi-frame read's answers
// (CProtocol::CollectAnswers): which answers are the read's own, where their data lands, and how
// the collection ends.
#include <algorithm>

#include "link/protocol.h"

// ---- telling the panel's frames apart ----

int CProtocol::OffsetInRead(std::uint8_t named, const RequestKey& r) {
    // The offset byte of a read and of its answers is one byte: past 255 it starts again at 0.
    const int at = (named - r.offset) & 0xFF;
    return at < r.count ? at : -1;
}

bool CProtocol::MayAnswer(const RequestKey& r, const PanelFrame& f) const {
    if (r.serial == 0 || f.Source() != r.destination || !r.answers.Has(f.Command())) return false;
    const std::span<const std::uint8_t> p = f.Payload();
    const bool memoryAnswer = f.Command() == kCmdWriteEeprom || f.Command() == kCmdWriteRam || f.Command() == kCmdFlashData;
    if (r.command == kCmdMemoryRead && memoryAnswer) {
        // Bytes 0 and 1 echo the address read (byte 0 under the memory flags); byte 2 names the
        // offset of the first byte, where the panel is known to name it.
        if (p.size() < 3 || (p[0] & 0x1F) != (r.echoHigh & 0x1F) || p[1] != r.echoLow) return false;
        if (offsetsNamed_ == Naming::Yes && OffsetInRead(p[2], r) < 0) return false;
    }
    if (r.command == kCmdBlockRead) {
        // A block answer names its block in bytes 0-1, where the panel is known to name it; a
        // memory answer standing in for one (0xB0, 0xB1) always names it, as a memory answer
        // names its address.
        const unsigned block = p.size() >= 2 ? static_cast<unsigned>(p[0] | p[1] << 8) : 0;
        const bool inRead = block >= r.block && block < r.block + static_cast<unsigned>(r.blocks);
        if (!inRead && (f.Command() != kCmdFlashData || blocksNamed_ == Naming::Yes)) return false;
    }
    return true;
}

bool CProtocol::MayShareAnswers(const RequestKey& q, const RequestKey& r) const {
    if (q.serial == 0 || q.destination != r.destination) return false;
    for (const std::uint8_t command : r.answers.c) {
        if (!q.answers.Has(command)) continue;
        const bool memoryAnswer = command == kCmdWriteEeprom || command == kCmdWriteRam || command == kCmdFlashData;
        if (r.command == kCmdMemoryRead && memoryAnswer && q.command == kCmdMemoryRead) {
            // Two memory reads share answers only at one address, and only at common offsets
            // where the panel names them.
            if ((q.echoHigh & 0x1F) != (r.echoHigh & 0x1F) || q.echoLow != r.echoLow) continue;
            // (Offsets are one byte: past 255 they start again at 0.)
            if (offsetsNamed_ == Naming::Yes && ((r.offset - q.offset) & 0xFF) >= q.count &&
                ((q.offset - r.offset) & 0xFF) >= r.count)
                continue;
        }
        const bool apart = q.block >= r.block + static_cast<unsigned>(r.blocks) || r.block >= q.block + static_cast<unsigned>(q.blocks);
        if (r.command == kCmdBlockRead && q.command == kCmdBlockRead && apart &&
            (command != kCmdFlashData || blocksNamed_ == Naming::Yes))
            continue;
        // A memory answer stands in for a block answer only naming one of the read's blocks.
        if (q.command == kCmdBlockRead && command != kCmdFlashData && r.command == kCmdMemoryRead) {
            const unsigned named = static_cast<unsigned>(r.echoHigh | r.echoLow << 8);
            if (named < q.block || named >= q.block + static_cast<unsigned>(q.blocks)) continue;
        }
        return true;
    }
    return false;
}

bool CProtocol::SharedWithEarlier(const RequestKey& r) const {
    return std::any_of(answersDue_.begin(), answersDue_.end(), [&](const RequestKey& q) { return MayShareAnswers(q, r); });
}

std::uint64_t CProtocol::OwnerOfAnswer(const PanelFrame& f) {
    if (!MayAnswer(current_, f)) return 0;
    for (const RequestKey& earlier : answersDue_)
        if (earlier.serial < current_.serial && MayAnswer(earlier, f)) return 0;  // it may be that one's
    Heard(current_);
    return current_.serial;
}

std::uint64_t CProtocol::OwnerOfAcknowledgement(const PanelFrame& f) {
    // The frame layer takes an acknowledgement from address 0 as one from the destination.
    const std::uint8_t from = f.Source() == 0 ? current_.destination : f.Source();
    auto it = acksDue_.find(from);
    if (it == acksDue_.end()) return 0;
    std::deque<AckDue>& due = it->second;
    // It answers the oldest transmission still due that may carry its bit, or a later one; the
    // transmissions before that one are done (their acknowledgements came or never will).
    const auto match = std::find_if(due.begin(), due.end(), [&](const AckDue& d) { return d.bits & BitMask(f.ToggleBit()); });
    if (match == due.end()) return 0;  // none due can carry it: an acknowledgement of nothing here
    const std::uint64_t serial = match->serial;
    due.erase(due.begin(), match + 1);
    if (serial != current_.serial || from != current_.destination) return 0;
    Heard(current_);
    return serial;
}

void CProtocol::Heard(const RequestKey& r) {
    heard_ = r.serial;
    // The panel has moved on from the frames it sent before this request: it repeats none of them.
    if (auto it = mayRepeat_.find(r.destination); it != mayRepeat_.end() && it->second.during < r.serial)
        mayRepeat_.erase(it);
    if (auto it = acksDue_.find(r.destination); it != acksDue_.end()) {
        std::deque<AckDue>& due = it->second;
        while (!due.empty() && due.front().serial < r.serial) due.pop_front();
    }
    std::erase_if(answersDue_, [&](const RequestKey& q) { return q.destination == r.destination && q.serial < r.serial; });
}

void CProtocol::AllAnswered() {
    if (current_.MayBeTakenTwice()) return;
    std::erase_if(answersDue_, [&](const RequestKey& q) { return q.serial == current_.serial; });
}

long CProtocol::PlaceOf(const PanelFrame& answer, std::size_t inOrder) {
    const std::span<const std::uint8_t> p = answer.Payload();
    if (current_.command == kCmdMemoryRead && p.size() >= 3) {
        // Byte 2 names the offset of the answer's first byte, or something else the panel puts
        // there. An offset outside the read shows the panel names none; one that is where the
        // answer stands in order (and not 0, which any panel may put there) shows it does.
        const int named = OffsetInRead(p[2], current_);
        if (named < 0) {
            if (offsetsNamed_ == Naming::Unknown) offsetsNamed_ = Naming::No;
            return offsetsNamed_ == Naming::Yes ? -1 : static_cast<long>(inOrder);
        }
        if (offsetsNamed_ == Naming::Unknown && p[2] != 0 && static_cast<std::size_t>(named) == inOrder)
            offsetsNamed_ = Naming::Yes;
        return offsetsNamed_ == Naming::Yes ? named : static_cast<long>(inOrder);
    }
    if (current_.command == kCmdBlockRead && answer.Command() == kCmdFlashData && p.size() >= 2) {
        // A block answer names its block; a memory answer standing in for one is taken in order.
        const long named = static_cast<long>(p[0] | p[1] << 8) - static_cast<long>(current_.block);
        if (named < 0 || named >= current_.blocks) {
            if (blocksNamed_ == Naming::Unknown) blocksNamed_ = Naming::No;
            return blocksNamed_ == Naming::Yes ? -1 : static_cast<long>(inOrder);
        }
        if (blocksNamed_ == Naming::Unknown && (p[0] | p[1]) != 0 && static_cast<std::size_t>(named) * 16 == inOrder)
            blocksNamed_ = Naming::Yes;
        return blocksNamed_ == Naming::Yes ? named * 16 : static_cast<long>(inOrder);
    }
    return static_cast<long>(inOrder);
}

// ---- collecting a read's answers ----

CollectEnd CProtocol::CollectAnswers(std::vector<unsigned char>& data, std::size_t wanted,
                                     const CollectOptions& options) {
    const bool block = current_.command == kCmdBlockRead;
    const std::size_t from = block ? 2 : 3;
    std::vector<unsigned char> bytes(wanted);
    std::vector<bool> filled(wanted, false);
    std::size_t got = 0;      // bytes placed
    std::size_t inOrder = 0;  // where the next answer stands when answers are taken in order
    int foreign = 0;
    CollectEnd end = CollectEnd::Complete;
    while (got < wanted) {
        const WaitEnd wait = WaitOnce(options.commands, options.pauseOnForeign);
        if (wait == WaitEnd::Stopped) {
            end = CollectEnd::Stopped;
            break;
        }
        long place = wait == WaitEnd::Own ? PlaceOf(answer_, inOrder) : -1;
        // Every answer command taken here has a payload longer than its header (11 or 18 bytes).
        const std::span<const std::uint8_t> payload = answer_.Payload();
        if (place >= 0 && static_cast<std::size_t>(place) < wanted && filled[static_cast<std::size_t>(place)] &&
            current_.MayBeTakenTwice())
            continue;  // the answer of another transmission the panel took, to a place already filled
        if (place >= 0 && (static_cast<std::size_t>(place) >= wanted || filled[static_cast<std::size_t>(place)]))
            place = -1;  // it names a place that is not the read's, or one already taken
        if (place < 0) {
            // Not the read's own. A single code pauses after each; any read gives up after a few.
            if (++foreign >= kMaxForeignAnswers) {
                ClearQueue();
                EndUnanswered();
                LogLine("Address doesn't match");
                end = CollectEnd::Foreign;
                break;
            }
            if (options.pauseOnForeign) Sleep(kForeignAnswerPauseMs);
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(place);
        const std::size_t take = std::min(payload.size() - from, wanted - at);
        for (std::size_t k = 0; k < take; ++k) {
            if (!filled[at + k]) ++got;
            filled[at + k] = true;
            bytes[at + k] = payload[from + k];
        }
        inOrder = at + take;
        if (got >= wanted) break;
        if (options.oneAnswer) {
            // The rest of the answer is still coming: drained before the next send.
            ExpectLateAnswers(0);
            break;
        }
        if (current_.MayBeTakenTwice() && (block ? blocksNamed_ : offsetsNamed_) != Naming::Yes) {
            // The panel may answer each transmission it took, and answers that name no place
            // cannot be told from the next answer's: the rest of this read cannot be placed.
            // It ends as unanswered, and the caller reads again with a new request.
            error_ = kTextTimeout;
            lastTimedOut_ = true;
            EndUnanswered();
            end = CollectEnd::Stopped;
            break;
        }
        if (options.afterAnswer && !options.afterAnswer()) {
            EndUnanswered();  // the rest of the read's answers are still coming
            end = CollectEnd::Cancelled;
            break;
        }
    }
    // What the read keeps: its bytes from the start as far as they came without a gap. Where the
    // answers name no place, a read that ended short may lack any of them, so it keeps nothing;
    // the first answer of a one-answer read is the first the panel sends.
    std::size_t keep = 0;
    while (keep < wanted && filled[keep]) ++keep;
    // A read whose every byte came has no answer left to send.
    const std::size_t all = block ? static_cast<std::size_t>(current_.blocks) * 16 : static_cast<std::size_t>(current_.count);
    if (keep == wanted && wanted >= all) AllAnswered();
    const bool placed = (block ? blocksNamed_ : offsetsNamed_) == Naming::Yes;
    if (keep < wanted && !placed && !options.oneAnswer) keep = 0;
    data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    return end;
}
