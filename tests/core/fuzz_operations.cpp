// Whole operations of the core against the simulated panel through a faulty line, as the window
// runs them, all on the virtual clock.
//
// Each input is one run: a fresh core with the sample installation (the central at 01, a keypad
// at 21, an expander at 28), connected on one of the six link kinds (they differ in timing), the
// panel answering in one of the answer forms (answer_forms.h) and filled with values unlike the
// installation's, then one to four operations: a receive of the central, of a bus component or of
// a code group (packed or not), a send or a verify of a group, the status read, the event memory
// read, a zone bypass or restore, an area arm or disarm, an output or relay command. Before an
// operation the panel may change as another keypad would change it, and time may pass; a read may
// be followed at once by another read; a Cancel may come at some check of the progress dialog. The
// input also decides frame by frame what the line does (support/faulty_line.h), and may make the
// panel repeat answers it already had acknowledged.
//
// Input format (bytes; a missing byte reads 0, so a short input runs clean):
//   header  0  link kind: 1 + b % 6
//           1  answer form: b % the number of forms
//           2  bits 0-1 the panel's latency (x 50 ms), bits 2-3 the panel's bytes' transit time
//              (x 20 ms), bits 4-7 the new event records at the start (4 + 2 x value)
//           3  bits 0-1 stale repeats of acknowledged answers, bits 2-7 requests that pass first
//           4  operations: 1 + b % 4
//   per operation, 8 bytes:
//           0  family (Family below, b % kFamilies)
//           1-2  argument, low byte first (its meaning by family: RunOp)
//           3  a read right after it: bits 0-1 0 none, 1 a group, 2 a bus component, 3 the status;
//              bits 2-7 its argument
//           4  what changes in the panel first (bits: Change below)
//           5  bits 0-2 idle time first (kIdleMs), bit 3 a Cancel
//           6-7  the Cancel comes at this check of the progress dialog (1 + value)
//   then line steps to the end, 4 bytes each:
//           0  bit 7: the panel's frames (else the PC's); bits 0-3: action (Action, % kActions)
//           1  which frame: this many frames of that direction after the previous step's
//           2-3  parameter, low byte first: delay, hold ms (0-32767); split gap (0-4095 ms);
//              bytes kept (value % frame length); noise (1-8 bytes drawn from it); foreign address
//
// The check (a finding prints the run, the trace of every frame and the verdict, then aborts):
// - every operation ends with the core not busy and without a progress dialog; one that fails
//   has an error text;
// - a read that succeeds took only the panel's values: every code, status byte, clock byte,
//   event pointer and reading it holds equals what the panel held at some moment of the operation
//   (values the read may leave unchanged when no answer comes, the clock, the event pointer and
//   the readings, may also keep their old value); a read that fails leaves each value either as
//   it was or at a value the panel held;
// - the event records read are the panel's, in order from where the reading began, none twice,
//   none skipped, never past the pointer taken; after a successful read exactly up to it;
// - a send that succeeds left the panel holding every value sent; any send leaves every code of
//   the panel at its old value or at a value the PC sent;
// - a verify that succeeds found the panel equal to the installation; one that reports a
//   difference names a code that differed;
// - a command that succeeds left the panel as commanded (each picked zone bypassed or restored,
//   the areas armed or disarmed, the output or relay on or off) and its status read took the
//   panel's status after the command. (A zone command toggles: when an earlier operation's zone
//   command, given up by the PC, reaches the panel during this one, no frame layer can keep the
//   result, and the zone check is left out for that operation.)
// - codes the operation does not touch keep their values;
// - each operation ends within a bound of virtual time (OpBound below).
//
// Replay: run the binary on one input file; it prints the run, the whole trace and the verdict.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "answer_forms.h"
#include "core_wiring.h"
#include "datamodel/codi.h"
#include "datamodel/estat.h"
#include "datamodel/events.h"
#include "datamodel/grup.h"
#include "datamodel/instalacio.h"
#include "datamodel/mesura.h"
#include "datamodel/model.h"
#include "datamodel/strings.h"
#include "link/conexio.h"
#include "link/protocol.h"
#include "model_fill.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One input given on the command line: every run prints its trace and verdict.
bool gReplay = false;
// The working folder at start: libFuzzer writes the input of a finding there, and the run works
// in a temporary folder of its own.
std::filesystem::path gStartFolder;

// ---- The input ----

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int Word() {
        const int low = Byte();
        return low | Byte() << 8;
    }
    bool Done() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum Family {
    kReceiveCentral,    // Receive of the central's node
    kReceiveComponent,  // Receive of a bus component's node: arg bit 0: the keypad, else the expander
    kReceiveGroup,      // Receive of a group's node: arg % kGroups
    kSendGroup,         // Send of a group's node with new values: arg % kGroups
    kVerifyGroup,       // Verify of a group's node: arg % kGroups; bit 8: the installation first
                        // takes the panel's values (so it should find no difference)
    kStatusRead,        // Receive of the central's status node
    kEventRead,         // Receive of the central's event node
    kZoneBypass,        // zones picked: arg bits 0-14 (zones 1-15); bit 15: bypass, else restore
    kAreaCommand,       // areas: arg bits 0-3; bit 4: arm, else disarm
    kOutputCommand,     // arg bits 0-1: output (bit 5: relay, bit 0 only); bit 4: on
    kFamilies,
};
const char* const kFamilyNames[] = {"receive of the central", "receive of a bus component", "receive of a group",
                                     "send of a group", "verify of a group", "status read", "event memory read",
                                     "zone bypass", "area command", "output command"};

// The groups of the group operations: bus address and group id (packed, plain, mixed, with a
// subgroup left out of receives, of a bus component).
struct GroupRef {
    const char* bus;
    const char* id;
};
const GroupRef kGroups[] = {{"01", "G01"}, {"01", "G01U"}, {"01", "G04"}, {"01", "G02R"}, {"28", "G01"}, {"21", "G02"}};
constexpr int kGroupCount = static_cast<int>(sizeof kGroups / sizeof kGroups[0]);

// What changes in the panel before an operation, as another keypad would change it.
enum Change {
    kChangeUsers = 1,       // the packed user codes
    kChangeSingles = 2,     // the central's single codes of G01 and G04
    kChangeStatus = 4,      // zones, bypasses, areas, panel status
    kChangeEvents = 8,      // new event records (the pointer moves on)
    kChangeReadings = 16,   // measures, outputs, relays, radio flags
    kChangeComponents = 32, // every code of the keypad and the expander
    kChangeClock = 64,      // the panel clock
    kChangeCentral = 128,   // every code of the central
};

constexpr int kIdleMs[8] = {0, 0, 20, 300, 1000, 2500, 6000, 21000};

enum Action { kPass, kDrop, kDelay, kSplit, kTruncate, kNoise, kForeign, kRepeat, kHold, kActions };
const char* const kActionNames[] = {"pass", "drop", "delay", "split", "truncate", "noise", "foreign", "repeat", "hold"};
// Bus addresses neither side uses (the panel serves 00, 01, 12, 15, 21, 28 and 30, the PC is 10,
// 13 or 31; Setup checks the panel's side).
constexpr std::uint8_t kForeignAddresses[4] = {0x22, 0x05, 0x3A, 0x7E};

struct Op {
    int family = 0;
    int arg = 0;
    int follow = 0;
    int change = 0;
    int idleMs = 0;
    int cancelAt = 0;  // 0: no Cancel
};

struct LineStep {
    LineDir dir = LineDir::ToPanel;
    int index = 0;
    int action = kPass;
    int param = 0;
};

struct Script {
    int kind = 1;
    int form = 0;
    int latencyMs = 0;
    int transitMs = 0;
    int newRecords = 4;
    int staleRepeats = 0;
    int staleAfter = 0;
    std::vector<Op> ops;
    std::vector<LineStep> line;
};

Script Parse(const std::uint8_t* data, std::size_t size, std::size_t forms) {
    Reader in(data, size);
    Script s;
    s.kind = 1 + in.Byte() % 6;
    s.form = static_cast<int>(static_cast<std::size_t>(in.Byte()) % forms);
    const int timing = in.Byte();
    s.latencyMs = (timing & 3) * 50;
    s.transitMs = (timing >> 2 & 3) * 20;
    s.newRecords = 4 + (timing >> 4) * 2;
    const int stale = in.Byte();
    s.staleRepeats = stale & 3;
    s.staleAfter = stale >> 2;
    const int ops = 1 + in.Byte() % 4;
    for (int i = 0; i < ops; ++i) {
        Op op;
        op.family = in.Byte() % kFamilies;
        op.arg = in.Word();
        op.follow = in.Byte();
        op.change = in.Byte();
        const int idle = in.Byte();
        op.idleMs = kIdleMs[idle & 7];
        const int cancel = in.Word();
        op.cancelAt = idle & 8 ? 1 + cancel : 0;
        s.ops.push_back(op);
    }
    int next[2] = {0, 0};
    while (!in.Done()) {
        const int head = in.Byte();
        LineStep step;
        step.dir = head & 0x80 ? LineDir::ToPc : LineDir::ToPanel;
        int& index = next[head & 0x80 ? 1 : 0];
        index += in.Byte();
        step.index = index;
        step.action = (head & 0x0F) % kActions;
        step.param = in.Word();
        s.line.push_back(step);
    }
    return s;
}

LineFate FateOf(const LineStep& step, const LineFrame& frame) {
    LineFate fate;
    const int p = step.param;
    switch (step.action) {
    case kDrop: fate.drop = true; break;
    case kDelay: fate.delayMs = p & 0x7FFF; break;
    case kSplit: fate.splitGapMs = p & 0x0FFF; break;
    case kTruncate: fate.truncateTo = static_cast<int>(static_cast<std::size_t>(p) % frame.bytes.size()); break;
    case kNoise: {
        std::uint32_t x = static_cast<std::uint32_t>(p) * 2654435761u + 1;
        for (int i = 0; i <= (p & 7); ++i) {
            x = x * 1103515245u + 12345u;
            fate.noise.push_back(static_cast<std::uint8_t>(x >> 16));
        }
        break;
    }
    case kForeign: fate.foreignAddress = kForeignAddresses[p & 3]; break;
    case kRepeat: fate.repeat = true; break;
    case kHold: fate.holdMs = p & 0x7FFF; break;
    default: break;
    }
    return fate;
}

std::string Hex(const Bytes& bytes) { return panelsim::Hex(bytes); }

// A code's value as text for the trace: bytes outside printable ASCII as \xNN.
std::string Shown(const std::string& value) {
    std::string out = "\"";
    for (unsigned char c : value) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

// ---- The trace: the core's log with the virtual time at the start of every line ----

class TraceSink final : public LogSink {
public:
    explicit TraceSink(const VirtualClock& clock) : clock_(clock) {}
    void Append(const std::string& text) override {
        // The log's own time stamp is the wall clock's: the virtual time stands in its place.
        if (text.size() == 11 && text[0] == '[' && text[3] == ':' && text[6] == ':' && text[9] == ']') return;
        for (char c : text) {
            if (lineStart_) {
                text_ += "@" + std::to_string(clock_.Elapsed()) + " ";
                lineStart_ = false;
            }
            text_ += c;
            if (c == '\n') lineStart_ = true;
        }
    }
    // The whole trace is kept: the log's trimming never starts.
    long GetLastPosition() const override { return 0; }
    void Remove(long, long) override {}
    void Line(const std::string& text) { Append(std::string(lineStart_ ? "" : "\n") + text + "\n"); }
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(), lineStart_ = true; }

private:
    const VirtualClock& clock_;
    std::string text_;
    bool lineStart_ = true;
};

// ---- What the panel holds that the operations read and change ----

// Where a code's bytes lie in the panel, as the group it is walked in reads them: a packed
// group's codes from the first code's number at i x stride, other codes at their own number and
// offset, at the group's bus address override or the component's.
struct Site {
    CCodi* codi = nullptr;
    CGrup* group = nullptr;
    std::uint8_t bus = 0;
    panelsim::Memory kind = panelsim::Memory::Eeprom;
    std::uint16_t number = 0;
    int offset = 0;
    int bytes = 0;
    std::vector<int> overlaps;  // sites sharing one of its bytes
};

struct PanelState {
    std::vector<Bytes> codes;  // per site
    Bytes status;
    Bytes clock;
    int pointer = 0;
    Bytes measures;
    Bytes outputs;
    Bytes relays;
    int radio = 0;
};

// What the installation holds that an operation may change.
struct CoreState {
    std::vector<std::string> values;  // per code (World::codes_)
    Bytes status;
    Bytes clock;
    int pointer = 0;
    std::vector<int> measures;
    std::vector<int> outputs;
    std::vector<int> relays;
    int radio = 0;
    std::vector<int> events;  // record index of each event read
    int myPpe = 0;
};

std::string Decode(const CCodi& codi, const Bytes& bytes) {
    CCodi probe = codi;
    probe.FromBytes(bytes);
    return probe.GetValue();
}

// The ten bytes of the status answer as the record holds them.
Bytes StatusOf(const CEstat& e) {
    Bytes out(10, 0);
    for (int z = 0; z < 16; ++z) {
        const std::size_t hi = static_cast<std::size_t>(z / 8);
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (z % 8));
        if (e.IsZoneDetect(z)) out[hi ? 2 : 0] |= bit;
        if (e.IsZoneAlarm(z)) out[hi ? 3 : 1] |= bit;
        if (e.IsZoneOmit(z)) out[4 + hi] |= bit;
        if (e.IsZoneAveria(z)) out[8 + hi] |= bit;
    }
    out[6] = static_cast<std::uint8_t>(e.GetAreaStatus());
    out[7] = static_cast<std::uint8_t>(e.GetPanelStatus());
    return out;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

// One whole run.
class World {
public:
    explicit World(const Script& s) : s_(s), forms_(faultcases::AnswerForms()) {}
    // The core goes first, without the logout (it would only cost time), while everything its
    // last log lines and the hooks reach is still there.
    ~World() {
        inOp_ = false;
        w_.core->GetProtocol().Disconnect();
        CoreTestAccess::SetConnected(*w_.core, false);
        w_.core.reset();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Run();

private:
    CAppCore& Core() { return *w_.core; }
    panelsim::PanelSim& Sim() { return w_.sim; }
    CModel& Central() { return Core().GetInstalacio().GetCentral(); }
    CEstat& Estat() { return Central().GetEstat(); }
    CEvents& Events() { return Central().GetEvents(); }

    [[noreturn]] void Harness(const std::string& what);
    // Ends the process as a crash (libFuzzer keeps the input), from the folder it started in.
    [[noreturn]] void Abort();
    void Finding(const std::string& family, const std::string& what);
    void Report(const std::string& verdict);
    std::string Describe() const;

    void Setup();
    CModel* ComponentAt(const std::string& bus);
    TreeItemId Item(const std::function<bool(const CTreeIndex&, TreeItemId)>& match);
    TreeItemId GroupItem(CGrup* grup);
    CGrup* Group(int index);
    void CollectSites(CModel& model, CGrup* grup);
    Bytes SiteBytes(const Site& site);
    void SetSite(const Site& site, const Bytes& bytes);

    // Panel values unlike the installation's.
    Bytes Unlike(const Site& site, std::uint32_t seed, const std::vector<std::string>& avoid);
    void FillCodes(const std::function<bool(const Site&)>& which);
    void FillStatus();
    void FillReadings();
    void FillClock();
    void WriteRecords();
    void Change(int bits);

    PanelState TakePanel();
    CoreState TakeCore();
    void NoteState();

    // The operations.
    bool RunOp(const Op& op, int number);
    void Check(const Op& op, bool ok, const CoreState& before, bool readsStatus, bool strictStatus);
    std::set<CGrup*> Walk(CGrup* root, bool forReceive);
    std::vector<int> Scope(const std::set<CGrup*>& groups);
    int Requests(const Op& op);
    std::int64_t OpBound(const Op& op);

    const Script& s_;
    std::vector<faultcases::AnswerForm> forms_;
    CoreWiring w_;
    TraceSink trace_{w_.clock};

    CModel* keypad_ = nullptr;
    CModel* expander_ = nullptr;
    TreeItemId centralItem_ = kNoTreeItem;
    TreeItemId estatItem_ = kNoTreeItem;
    TreeItemId eventsItem_ = kNoTreeItem;

    std::vector<Site> sites_;
    std::vector<CCodi*> codes_;                 // each code once
    std::map<CCodi*, int> codeIndex_;
    std::map<CCodi*, std::vector<int>> codeSites_;
    std::vector<std::set<std::string>> sent_;   // per site: every value a send of the run carried
    std::uint32_t generation_ = 1;
    int pointer_ = 8;                           // the panel's event pointer

    // The operation under way.
    std::vector<PanelState> states_;
    std::size_t seen_ = 0;  // the panel's events looked at
    std::int64_t opStart_ = 0;
    std::int64_t budget_ = 0;       // its time bound so far (grows with each fault the line makes)
    std::int64_t perFault_ = 0;
    bool inOp_ = false;
    std::string opName_;
    std::vector<std::pair<std::string, std::string>> findings_;
    // Zone commands that went into the line whole, with when, in order; an earlier operation's
    // one that the panel carries out during this operation is noted.
    std::vector<std::pair<Bytes, std::int64_t>> zoneFrames_;
    bool lateZoneCommand_ = false;
};

void World::Report(const std::string& verdict) {
    std::fprintf(stderr, "==== whole-operation run\n%s==== trace\n%s==== %s\n", Describe().c_str(), trace_.Text().c_str(),
                 verdict.c_str());
}

void World::Harness(const std::string& what) {
    Report("HARNESS ERROR: " + what);
    Abort();
}

void World::Abort() {
    std::error_code ec;
    std::filesystem::current_path(gStartFolder, ec);
    std::filesystem::remove_all(w_.dir.Path(), ec);
    std::abort();
}

void World::Finding(const std::string& family, const std::string& what) {
    trace_.Line("FINDING [" + family + "] " + opName_ + ": " + what);
    findings_.push_back({family, opName_ + ": " + what});
}

std::string World::Describe() const {
    std::string out = "link kind " + std::to_string(s_.kind) + ", answer form " + forms_[static_cast<std::size_t>(s_.form)].name +
                      ", panel latency " + std::to_string(s_.latencyMs) + " ms, transit " + std::to_string(s_.transitMs) +
                      " ms, " + std::to_string(s_.newRecords) + " new event records";
    if (s_.staleRepeats) out += ", " + std::to_string(s_.staleRepeats) + " stale repeats after " + std::to_string(s_.staleAfter) + " requests";
    out += "\n";
    for (std::size_t i = 0; i < s_.ops.size(); ++i) {
        const Op& op = s_.ops[i];
        char buf[200];
        std::snprintf(buf, sizeof buf, "operation %zu: %s, argument %04X, then read %d/%d, changes %02X, idle %d ms, cancel %d\n", i + 1,
                      kFamilyNames[op.family], op.arg, op.follow & 3, op.follow >> 2, op.change, op.idleMs, op.cancelAt);
        out += buf;
    }
    for (const LineStep& step : s_.line) {
        out += std::string("line: ") + (step.dir == LineDir::ToPc ? "panel's" : "PC's") + " frame " + std::to_string(step.index) +
               ": " + kActionNames[step.action] + " " + std::to_string(step.param) + "\n";
    }
    return out;
}

CModel* World::ComponentAt(const std::string& bus) {
    CInstalacio& inst = Core().GetInstalacio();
    for (int i = 0; i < inst.GetComponentCount(); ++i)
        if (inst.GetComponent(i) && inst.GetComponent(i)->GetBusDir() == bus) return inst.GetComponent(i);
    return Central().GetBusDir() == bus ? &Central() : nullptr;
}

TreeItemId World::Item(const std::function<bool(const CTreeIndex&, TreeItemId)>& match) {
    for (const auto& [id, node] : w_.tree.nodes)
        if (match(Core().GetTreeIndex(), id)) return id;
    return kNoTreeItem;
}

TreeItemId World::GroupItem(CGrup* grup) {
    return Item([grup](const CTreeIndex& index, TreeItemId id) { return index.GetKind(id) == TreeNodeGrup && index.GetGrup(id) == grup; });
}

CGrup* World::Group(int index) {
    const GroupRef& ref = kGroups[index % kGroupCount];
    CModel* model = ComponentAt(ref.bus);
    return model ? model->FindGrup(ref.id) : nullptr;
}

void World::CollectSites(CModel& model, CGrup* grup) {
    if (!grup) return;
    const std::uint8_t bus = static_cast<std::uint8_t>(HexStringToInt(model.GetBusDir()));
    auto add = [&](CCodi* codi, const CCodi* at, int offset, int bytes, std::uint8_t where) {
        if (!codi || at->GetCodeNumber().empty() || bytes < 1) return;
        Site site;
        site.codi = codi;
        site.group = grup;
        site.bus = where;
        site.kind = at->GetAccess() == CodiRam ? panelsim::Memory::Ram : panelsim::Memory::Eeprom;
        site.number = static_cast<std::uint16_t>(HexStringToInt(at->GetCodeNumber()));
        site.offset = offset;
        site.bytes = bytes;
        sites_.push_back(site);
    };
    if (grup->IsSeguits() && grup->GetCodiCount() > 0) {
        const CCodi* first = grup->GetCodi(0);
        const int stride = grup->GetDistancia() > 0 ? grup->GetDistancia() : first->GetByteCount();
        for (int i = 0; i < grup->GetCodiCount(); ++i) add(grup->GetCodi(i), first, i * stride, grup->GetCodi(i)->GetByteCount(), bus);
    } else {
        const std::uint8_t where = grup->HasDest() ? static_cast<std::uint8_t>(HexStringToInt(grup->GetDest())) : bus;
        for (int i = 0; i < grup->GetCodiCount(); ++i) {
            CCodi* codi = grup->GetCodi(i);
            add(codi, codi, codi->GetAddress(), codi->GetByteCount(), where);
        }
    }
    for (int i = 0; i < grup->GetSubgrupCount(); ++i) CollectSites(model, grup->GetSubgrup(i));
}

Bytes World::SiteBytes(const Site& site) {
    return Sim().Component(site.bus).Code(site.kind, site.number, site.offset, static_cast<std::size_t>(site.bytes));
}

void World::SetSite(const Site& site, const Bytes& bytes) { Sim().Component(site.bus).SetCode(site.kind, site.number, site.offset, bytes); }

Bytes World::Unlike(const Site& site, std::uint32_t seed, const std::vector<std::string>& avoid) {
    CCodi probe = *site.codi;
    Bytes bytes(static_cast<std::size_t>(site.bytes));
    for (std::uint32_t attempt = 0; attempt < 8; ++attempt) {
        for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(Mix(Mix(seed, attempt), static_cast<std::uint32_t>(k)));
        if (!probe.FromBytes(bytes)) return bytes;
        const CCodi::RawBytes& canonical = probe.ToBytes();
        bytes.assign(canonical.begin(), canonical.begin() + site.bytes);
        if (std::find(avoid.begin(), avoid.end(), probe.GetValue()) == avoid.end()) break;
    }
    return bytes;
}

void World::FillCodes(const std::function<bool(const Site&)>& which) {
    ++generation_;
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        const Site& site = sites_[i];
        if (!which(site)) continue;
        const std::vector<std::string> avoid{site.codi->GetValue(), Decode(*site.codi, SiteBytes(site))};
        SetSite(site, Unlike(site, Mix(generation_, static_cast<std::uint32_t>(i)), avoid));
    }
}

void World::FillStatus() {
    ++generation_;
    auto& status = Sim().Central().status;
    for (std::size_t i = 0; i < status.size(); ++i) status[i] = static_cast<std::uint8_t>(Mix(generation_, static_cast<std::uint32_t>(i)));
}

void World::FillReadings() {
    ++generation_;
    for (std::uint16_t variable : {0x0010, 0x0006, 0x0032, 0x0016}) {
        Bytes bytes(32);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(Mix(generation_ + variable, static_cast<std::uint32_t>(i)));
        if (variable == 0x0006 || variable == 0x0032)
            for (auto& b : bytes) b &= 1;
        Sim().Central().SetRam(variable, 0, bytes);
    }
}

void World::FillClock() {
    ++generation_;
    const std::uint32_t x = Mix(generation_, 99);
    Sim().Central().SetRam(0x0003, 0, Bytes{static_cast<std::uint8_t>(x % 24), static_cast<std::uint8_t>(x / 24 % 60),
                                            static_cast<std::uint8_t>(x / 7 % 60), static_cast<std::uint8_t>(1 + x / 11 % 28),
                                            static_cast<std::uint8_t>(1 + x / 13 % 12), static_cast<std::uint8_t>(20 + x / 17 % 10)});
}

// Every record slot holds a record that tells its index (hour 10 + index / 60, minute index % 60),
// also past the pointer (the older records of a memory that went round).
void World::WriteRecords() {
    CEvents& events = Events();
    for (int i = 0; i < events.GetMaxEvents(); ++i) {
        panelsim::SimStoredEvent e;
        e.contactId = "1130";
        e.zone = i % 16 + 1;
        e.time = {static_cast<std::uint8_t>(10 + i / 60), static_cast<std::uint8_t>(i % 60), 0, 14, 6, 24};
        Sim().Central().SetEeprom(static_cast<std::uint32_t>(0x1800 + i * events.GetBytesEvent()),
                                  panelsim::EventRecord(e, events.GetTipus(), events.GetBytesEvent()));
    }
}

void World::Change(int bits) {
    if (!bits) return;
    if (bits & kChangeCentral) FillCodes([](const Site& s) { return s.bus == 0x01; });
    if (bits & kChangeUsers) FillCodes([](const Site& s) { return s.group->GetId() == "G01U"; });
    if (bits & kChangeSingles) FillCodes([](const Site& s) { return s.bus == 0x01 && (s.group->GetId() == "G01" || s.group->GetId() == "G04"); });
    if (bits & kChangeComponents) FillCodes([](const Site& s) { return s.bus != 0x01; });
    if (bits & kChangeStatus) FillStatus();
    if (bits & kChangeReadings) FillReadings();
    if (bits & kChangeClock) FillClock();
    if (bits & kChangeEvents) {
        pointer_ = std::min(pointer_ + 1 + static_cast<int>(generation_ % 9), Events().GetMaxEvents() - 1);
        const std::uint8_t p = static_cast<std::uint8_t>(pointer_);
        Sim().Central().SetRam(0x0002, 0x13, Bytes{p, p, 0});
    }
    trace_.Line("the panel changes (" + std::to_string(bits) + ")");
}

PanelState World::TakePanel() {
    PanelState p;
    for (const Site& site : sites_) p.codes.push_back(SiteBytes(site));
    panelsim::SimComponent& c = Sim().Central();
    p.status.assign(c.status.begin(), c.status.end());
    p.clock = c.RamBytes(0x0003, 0, 6);
    p.pointer = c.Ram(0x0002, 0x13);
    p.measures = c.RamBytes(0x0010, 0, 32);
    p.outputs = c.RamBytes(0x0006, 0, 32);
    p.relays = c.RamBytes(0x0032, 0, 32);
    p.radio = c.Ram(0x0016, 0);
    return p;
}

CoreState World::TakeCore() {
    CoreState c;
    for (CCodi* codi : codes_) c.values.push_back(codi->GetValue());
    CEstat& e = Estat();
    c.status = StatusOf(e);
    c.clock.assign(e.GetClock().begin(), e.GetClock().end());
    c.pointer = e.GetEventPointer();
    for (int i = 0; i < e.GetMesuraCount(); ++i) c.measures.push_back(e.GetMesura(i) ? e.GetMesura(i)->GetRaw() : -1);
    for (int i = 0; i < e.GetOutputCount(); ++i) c.outputs.push_back(e.GetOutput(i) ? e.GetOutput(i)->GetRaw() : -1);
    for (int i = 0; i < e.GetRelayCount(); ++i) c.relays.push_back(e.GetRelay(i) ? e.GetRelay(i)->GetRaw() : -1);
    for (int z = 0; z < std::min(8, e.GetRadioZoneCount()); ++z) c.radio |= e.GetRadioFlag0(z) << z;
    CEvents& events = Events();
    for (int i = 0; i < events.GetCount(); ++i) {
        const std::string& t = events.GetEvent(i)->GetTime();
        c.events.push_back(t.size() >= 5 ? (std::atoi(t.substr(0, 2).c_str()) - 10) * 60 + std::atoi(t.substr(3, 2).c_str()) : -1);
    }
    c.myPpe = events.GetMyPpe();
    return c;
}

// Whether a request the panel carried out may have changed what it holds: writes, flash writes,
// remote commands other than the status request, and the controls that reset the EEPROM.
bool ChangesPanel(const Bytes& f) {
    if (f.size() < 5) return false;
    switch (f[3]) {
    case 0xB0:
    case 0xB1:
    case 0xF0:
    case 0x25: return true;
    case 0x5B: return (f[4] & 0x7F) != 0x7F;
    case 0x10: return f[4] == 5 || f[4] == 29;
    default: return false;
    }
}

// Called before the panel hears bytes and after every wait: when the panel carried out a
// request that may have changed it since the last look, its state is kept (the states an
// operation's answers may show); zone commands carried out are matched with the frames that went
// into the line.
void World::NoteState() {
    if (!inOp_) return;
    const auto& events = Sim().Events();
    bool changed = false;
    for (; seen_ < events.size(); ++seen_) {
        const panelsim::SimEvent& e = events[seen_];
        if (e.kind != panelsim::SimEvent::Executed) continue;
        changed = changed || ChangesPanel(e.bytes);
        if (e.bytes.size() < 6 || e.bytes[3] != 0x5B || (e.bytes[4] & 0x7F) != 0) continue;
        // The line keeps order: the earliest frame with these bytes is the one carried out, and
        // those before it never will be.
        auto it = std::find_if(zoneFrames_.begin(), zoneFrames_.end(), [&](const auto& f) { return f.first == e.bytes; });
        if (it == zoneFrames_.end()) continue;
        if (it->second < opStart_) lateZoneCommand_ = true;
        zoneFrames_.erase(zoneFrames_.begin(), it + 1);
    }
    if (changed) states_.push_back(TakePanel());
}

void World::Setup() {
    w_.onFailure = [this](const std::string& message) { Harness(message); };
    if (!w_.LoadSample()) Harness("the sample installation did not load");
    Core().SetLogSink(&trace_);
    Core().BuildTree();
    keypad_ = ComponentAt("21");
    expander_ = ComponentAt("28");
    if (!keypad_ || !expander_) Harness("the sample installation has no keypad at 21 or no expander at 28");
    centralItem_ = Item([this](const CTreeIndex& index, TreeItemId id) {
        return index.GetKind(id) == TreeNodeComponent && index.GetComponent(id) == &Central();
    });
    estatItem_ = Item([this](const CTreeIndex& index, TreeItemId id) {
        return index.GetKind(id) == TreeNodeEstat && index.GetComponent(id) == &Central();
    });
    eventsItem_ = Item([this](const CTreeIndex& index, TreeItemId id) {
        return index.GetKind(id) == TreeNodeEvents && index.GetComponent(id) == &Central();
    });
    if (centralItem_ == kNoTreeItem || estatItem_ == kNoTreeItem || eventsItem_ == kNoTreeItem) Harness("tree nodes not found");
    for (int g = 0; g < kGroupCount; ++g)
        if (!Group(g) || GroupItem(Group(g)) == kNoTreeItem) Harness(std::string("group ") + kGroups[g].id + " not found");

    for (CModel* model : {&Central(), keypad_, expander_}) CollectSites(*model, model->GetRootGrup());
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        CCodi* codi = sites_[i].codi;
        if (!codeIndex_.count(codi)) {
            codeIndex_[codi] = static_cast<int>(codes_.size());
            codes_.push_back(codi);
        }
        codeSites_[codi].push_back(static_cast<int>(i));
        for (std::size_t j = 0; j < sites_.size(); ++j) {
            const Site& a = sites_[i];
            const Site& b = sites_[j];
            if (i == j || a.bus != b.bus || a.kind != b.kind) continue;
            // EEPROM is flat; RAM is a variable with byte indexes.
            const long a0 = a.kind == panelsim::Memory::Eeprom ? a.number + a.offset : a.offset;
            const long b0 = b.kind == panelsim::Memory::Eeprom ? b.number + b.offset : b.offset;
            if (a.kind == panelsim::Memory::Ram && a.number != b.number) continue;
            if (a0 < b0 + b.bytes && b0 < a0 + a.bytes && !(a0 == b0 && a.bytes == b.bytes && a.codi == b.codi))
                sites_[i].overlaps.push_back(static_cast<int>(j));
        }
    }
    sent_.assign(sites_.size(), {});

    for (std::uint8_t a : kForeignAddresses)
        if (Sim().Serves(a)) Harness("the panel answers at the foreign address " + std::to_string(a));
    if (!w_.ConnectForTest(s_.kind)) Harness("no connection");
    panelsim::SimFaults& faults = Sim().Faults();
    faults = panelsim::SimFaults{};
    forms_[static_cast<std::size_t>(s_.form)].set(faults);
    faults.staleDuplicates = s_.staleRepeats;
    faults.faultsAfter = s_.staleRepeats ? s_.staleAfter : 0;
    Sim().SetLatencyMs(s_.latencyMs);
    w_.service.transitMs = s_.transitMs;
    trace_.Clear();  // the installation's loading and the link's opening tell nothing here

    // The panel: values unlike the installation's.
    FillCodes([](const Site&) { return true; });
    FillStatus();
    FillReadings();
    FillClock();
    WriteRecords();
    pointer_ = 8 + s_.newRecords;
    Sim().Central().SetRam(0x0002, 0x13, Bytes{static_cast<std::uint8_t>(pointer_), static_cast<std::uint8_t>(pointer_), 0});
    Events().Clear();
    Events().SetMyPpe(8);
    Estat().SetEventPointer(8);
    Central().SetEstatFrame(Bytes(10, 0));

    // The line: the input's steps, each on its frame; every fault is traced and widens the
    // operation's time bound.
    w_.service.line.decide = [this](const LineFrame& frame) {
        LineFate fate;
        for (const LineStep& step : s_.line)
            if (step.dir == frame.dir && step.index == frame.index) fate.Merge(FateOf(step, frame));
        if (frame.dir == LineDir::ToPanel && frame.IsData() && frame.Command() == 0x5B && frame.bytes.size() > 5 &&
            (frame.bytes[4] & 0x7F) == 0 && !fate.drop && fate.truncateTo < 0)
            zoneFrames_.push_back({frame.bytes, w_.clock.Elapsed()});
        return fate;
    };
    w_.service.line.onFault = [this](const LineFrame& frame, const LineFate& fate) {
        trace_.Line(std::string("line: ") + (frame.dir == LineDir::ToPc ? "panel's" : "PC's") + " frame " + std::to_string(frame.index) +
                    " (" + Hex(frame.bytes) + "): " + fate.Describe());
        budget_ += perFault_ + fate.delayMs + std::max(fate.splitGapMs, 0) + fate.holdMs +
                   std::max<std::int64_t>(fate.notBeforeMs - w_.clock.Elapsed(), 0);
    };
    w_.service.heard = [this](const SimService::Bytes&) { NoteState(); };
    w_.clock.OnSleep([this](std::int64_t now) {
        NoteState();
        if (inOp_ && now - opStart_ > budget_) {
            Finding("over-time", "still running " + std::to_string(now - opStart_) + " ms after its start, beyond its bound of " +
                                     std::to_string(budget_) + " ms");
            Report("FINDING [over-time] " + findings_.back().second);
            Abort();
        }
    });
}

// The operation's window of virtual time.
//   request  = the link's read delay + 100 ms before a read + the acknowledgement wait + the
//              answer time-out + 1500 ms (the status request's 500 ms pause, the 100 ms after each
//              answer, the panel's own repeats of unacknowledged answers, its latency)
//   fault    = 4 x (4 attempts x (acknowledgement wait + poll + 100 ms)
//              + answer time-out + acknowledgement wait + read delay + 100 ms)
//              (a request asked again, and the read of the panel before a request the frame
//              layer could not tell apart, each with their repeats and waits)
//              + 4 x 500 ms (answers skipped as another code's) + kMaxDrainExtensionMs
//   bound    = requests on a clean line x request + (faults the line made + stale repeats + 2)
//              x fault + every delay, split gap and hold the line added
std::int64_t World::OpBound(const Op& op) {
    const ConexioKindEntry& k = ConexioKindTable::Get(s_.kind);
    const std::int64_t request = k.readDelay + 100 + k.replyWait + k.rxTimeout + 1500;
    perFault_ = 4 * (4 * (k.replyWait + k.pollInterval + 100) + k.rxTimeout + k.replyWait +
                                                    k.readDelay + 100) +
                4 * 500 + CProtocol::kMaxDrainExtensionMs;
    return Requests(op) * request + (s_.staleRepeats + 2) * perFault_;
}

std::set<CGrup*> World::Walk(CGrup* root, bool forReceive) {
    std::set<CGrup*> out;
    std::function<void(CGrup*)> walk = [&](CGrup* g) {
        if (!g || (forReceive ? g->IsNoRecv() : g->IsNoSend())) return;
        out.insert(g);
        for (int i = 0; i < g->GetSubgrupCount(); ++i) walk(g->GetSubgrup(i));
    };
    walk(root);
    return out;
}

std::vector<int> World::Scope(const std::set<CGrup*>& groups) {
    std::vector<int> out;
    for (std::size_t i = 0; i < sites_.size(); ++i)
        if (groups.count(sites_[i].group)) out.push_back(static_cast<int>(i));
    return out;
}

// Requests an operation makes on a clean line.
int World::Requests(const Op& op) {
    auto reads = [this](CGrup* root, bool forReceive) {
        int n = 0;
        for (CGrup* g : Walk(root, forReceive)) {
            if (g->IsSeguits()) {
                n += 1 + (forReceive ? 0 : g->GetCodiCount() * 2);
            } else {
                for (int i = 0; i < g->GetCodiCount(); ++i) n += forReceive ? 1 : (g->GetCodi(i)->GetByteCount() + 7) / 8;
            }
        }
        return n;
    };
    switch (op.family) {
    case kReceiveCentral: return reads(Central().GetRootGrup(), true);
    case kReceiveComponent: return reads((op.arg & 1 ? keypad_ : expander_)->GetRootGrup(), true);
    case kReceiveGroup:
    case kVerifyGroup: return reads(Group(op.arg), true);
    case kSendGroup: return reads(Group(op.arg), false);
    case kStatusRead: return 7;
    case kEventRead: return 4 + (pointer_ - Events().GetMyPpe()) / 8 + 1;
    case kZoneBypass: return 9;
    case kAreaCommand: return 5;
    default: return 3;
    }
}

void World::Run() {
    Setup();
    for (std::size_t i = 0; i < s_.ops.size(); ++i) {
        const Op& op = s_.ops[i];
        Change(op.change);
        if (op.idleMs) w_.Idle(op.idleMs);
        RunOp(op, static_cast<int>(i + 1));
        if (op.follow & 3) {
            Op read;
            read.family = (op.follow & 3) == 1 ? kReceiveGroup : (op.follow & 3) == 2 ? kReceiveComponent : kStatusRead;
            read.arg = op.follow >> 2;
            RunOp(read, static_cast<int>(i + 1));
        }
        if (!findings_.empty()) break;
    }
    if (!findings_.empty()) {
        Report("FINDING [" + findings_.front().first + "] " + findings_.front().second);
        Abort();
    }
    // (libFuzzer may run an input twice, the second time to look for leaks: one report.)
    static bool reported = false;
    if (gReplay && !reported) Report("VERDICT: no finding");
    reported = true;
}

bool World::RunOp(const Op& op, int number) {
    CAppCore& core = Core();
    opName_ = "operation " + std::to_string(number) + " (" + kFamilyNames[op.family] + ")";
    // What a send or verify needs in the installation first.
    std::vector<int> scope;
    if (op.family == kSendGroup || op.family == kVerifyGroup) {
        scope = Scope(Walk(Group(op.arg), op.family != kSendGroup));
        ++generation_;
        for (int i : scope) {
            const Site& site = sites_[static_cast<std::size_t>(i)];
            if (op.family == kSendGroup) {
                const std::vector<std::string> avoid{site.codi->GetValue(), Decode(*site.codi, SiteBytes(site))};
                site.codi->FromBytes(Unlike(site, Mix(generation_, static_cast<std::uint32_t>(i)), avoid));
            } else if (op.arg & 0x100) {
                site.codi->FromBytes(SiteBytes(site));
            }
        }
        // What is sent is what every place of the code may come to hold.
        if (op.family == kSendGroup)
            for (int i : scope)
                for (int j : codeSites_[sites_[static_cast<std::size_t>(i)].codi])
                    sent_[static_cast<std::size_t>(j)].insert(sites_[static_cast<std::size_t>(i)].codi->GetValue());
    }
    trace_.Line("==== " + opName_ + " starts");
    const CoreState before = TakeCore();
    states_.clear();
    seen_ = Sim().Events().size();
    states_.push_back(TakePanel());
    opStart_ = w_.clock.Elapsed();
    // What the line still holds from before adds its time.
    budget_ = OpBound(op) + std::max<std::int64_t>(w_.service.line.LastDueMs() - opStart_, 0);
    lateZoneCommand_ = false;
    inOp_ = true;
    int checks = 0;
    w_.ui.cancelIf = op.cancelAt ? std::function<bool()>([&checks, &op] { return ++checks >= op.cancelAt; }) : nullptr;

    bool ok = false;
    bool readsStatus = false;
    bool strictStatus = false;
    switch (op.family) {
    case kReceiveCentral: ok = core.Receive(centralItem_); break;
    case kReceiveComponent:
        ok = core.Receive(Item([this, &op](const CTreeIndex& index, TreeItemId id) {
            return index.GetKind(id) == TreeNodeComponent && index.GetComponent(id) == (op.arg & 1 ? keypad_ : expander_);
        }));
        break;
    case kReceiveGroup: ok = core.Receive(GroupItem(Group(op.arg))); break;
    case kSendGroup: ok = core.Send(GroupItem(Group(op.arg))); break;
    case kVerifyGroup: ok = core.Verify(GroupItem(Group(op.arg))); break;
    case kStatusRead:
        ok = core.Receive(estatItem_);
        readsStatus = true;
        strictStatus = ok;
        break;
    case kEventRead:
        ok = core.Receive(eventsItem_);
        readsStatus = true;
        strictStatus = ok;
        break;
    case kZoneBypass:
    case kAreaCommand:
    case kOutputCommand: {
        // As the status panel of the central runs them.
        core.SetCurrentComponent(&Central());
        readsStatus = op.family != kOutputCommand;
        if (op.family == kZoneBypass) {
            std::vector<bool> picked(16);
            for (int z = 0; z < 15; ++z) picked[static_cast<std::size_t>(z)] = (op.arg >> z & 1) != 0;
            ok = core.SendZoneBypass(picked, (op.arg & 0x8000) != 0);
        } else if (op.family == kAreaCommand) {
            ok = core.SendAreaCommand(static_cast<unsigned char>(op.arg & 0x0F), (op.arg & 0x10) != 0);
        } else {
            CAppCore::CommandSeries series(core, "Enviando...", 13);
            const bool relay = (op.arg & 0x20) != 0;
            const int n = relay ? op.arg & 1 : op.arg & 3;
            const bool on = (op.arg & 0x10) != 0;
            const bool sent = relay ? core.SendRelayCommand(n, on) : core.SendOutputCommand(n, on);
            const std::string error = core.GetLastError();
            ok = sent && (relay ? core.ReceiveRelays() : core.ReceiveOutputs());
            if (sent) {
                const std::uint8_t held = Sim().Central().Ram(relay ? 0x0032 : 0x0006, static_cast<std::uint32_t>(n));
                if (held != (on ? 1 : 0))
                    Finding("command-not-carried-out", std::string(relay ? "relay " : "output ") + std::to_string(n) + " reported " +
                                                           (on ? "on" : "off") + " but the panel holds " + std::to_string(held));
            } else if (error.empty()) {
                Finding("failed-without-error", "the command failed without an error text");
            }
        }
        if (ok && op.family != kOutputCommand) strictStatus = true;
        break;
    }
    default: break;
    }
    NoteState();
    states_.push_back(TakePanel());
    inOp_ = false;
    w_.ui.cancelIf = nullptr;
    trace_.Line("==== " + opName_ + (ok ? " succeeds" : " fails: " + core.GetLastError()));

    if (!ok && core.GetLastError().empty()) Finding("failed-without-error", "it failed without an error text");
    if (core.IsBusy()) Finding("left-busy", "the core is still busy");
    if (core.HasProgress()) Finding("left-dialog", "a progress dialog is still open");

    // The commands' effect in the panel.
    const PanelState& end = states_.back();
    if (ok && op.family == kZoneBypass && !lateZoneCommand_) {
        const bool bypass = (op.arg & 0x8000) != 0;
        for (int z = 0; z < 15; ++z) {
            if (!(op.arg >> z & 1)) continue;
            const bool held = (end.status[static_cast<std::size_t>(4 + z / 8)] >> (z % 8) & 1) != 0;
            if (held != bypass)
                Finding("command-not-carried-out", "zone " + std::to_string(z + 1) + " should be " + (bypass ? "bypassed" : "restored") +
                                                       " but the panel holds it " + (held ? "bypassed" : "active"));
        }
    }
    if (ok && op.family == kAreaCommand) {
        const int mask = op.arg & 0x0F;
        const int want = op.arg & 0x10 ? mask : 0;
        if ((end.status[6] & mask) != want)
            Finding("command-not-carried-out", "areas " + std::to_string(mask) + " should be " + (want ? "armed" : "disarmed") +
                                                   " but the panel's area status is " + std::to_string(end.status[6]));
    }
    Check(op, ok, before, readsStatus, strictStatus);
    if (op.family == kSendGroup && ok) {
        for (int i : scope) {
            const Site& site = sites_[static_cast<std::size_t>(i)];
            const std::string held = Decode(*site.codi, end.codes[static_cast<std::size_t>(i)]);
            if (held != site.codi->GetValue())
                Finding("send-write-lost", "code " + site.codi->GetKpAddress() + " was sent as " + Shown(site.codi->GetValue()) +
                                               " but the panel holds " + Shown(held));
        }
    }
    if (op.family == kVerifyGroup) {
        auto differs = [&](int i) {
            for (const PanelState& st : states_)
                if (Decode(*sites_[static_cast<std::size_t>(i)].codi, st.codes[static_cast<std::size_t>(i)]) != sites_[static_cast<std::size_t>(i)].codi->GetValue())
                    return true;
            return false;
        };
        auto equals = [&](int i) {
            for (const PanelState& st : states_)
                if (Decode(*sites_[static_cast<std::size_t>(i)].codi, st.codes[static_cast<std::size_t>(i)]) == sites_[static_cast<std::size_t>(i)].codi->GetValue())
                    return true;
            return false;
        };
        if (ok) {
            for (int i : scope)
                if (!equals(i))
                    Finding("verify-wrong", "verify found no difference but code " + sites_[static_cast<std::size_t>(i)].codi->GetKpAddress() +
                                                " is " + Shown(sites_[static_cast<std::size_t>(i)].codi->GetValue()) + " and the panel held another value");
        } else {
            const std::string prefix = "Diferencias verificando el código ";
            const std::string& error = core.GetLastError();
            if (error.rfind(prefix, 0) == 0) {
                const std::string kp = error.substr(prefix.size(), error.find('\n') - prefix.size());
                bool named = false, real = false;
                for (int i : scope) {
                    if (sites_[static_cast<std::size_t>(i)].codi->GetKpAddress() != kp) continue;
                    named = true;
                    real = real || differs(i);
                }
                if (named && !real) Finding("verify-wrong", "verify reported code " + kp + " different but the panel held its value");
            }
        }
    }
    return ok;
}

void World::Check(const Op& op, bool ok, const CoreState& before, bool readsStatus, bool strictStatus) {
    const CoreState after = TakeCore();
    // Codes: which the operation reads.
    std::set<int> readScope;
    const bool reads = op.family == kReceiveCentral || op.family == kReceiveComponent || op.family == kReceiveGroup;
    if (reads) {
        CGrup* root = op.family == kReceiveCentral  ? Central().GetRootGrup()
                      : op.family == kReceiveGroup ? Group(op.arg)
                                                   : (op.arg & 1 ? keypad_ : expander_)->GetRootGrup();
        for (int i : Scope(Walk(root, true))) readScope.insert(i);
    }
    for (std::size_t c = 0; c < codes_.size(); ++c) {
        CCodi* codi = codes_[c];
        const std::string& value = after.values[c];
        const std::string& old = before.values[c];
        std::vector<int> in;
        for (int i : codeSites_[codi])
            if (readScope.count(i)) in.push_back(i);
        if (in.empty()) {
            if (value != old) Finding("changed-outside", "code " + codi->GetKpAddress() + " changed from " + Shown(old) + " to " + Shown(value));
            continue;
        }
        bool panel = false;
        for (int i : in)
            for (const PanelState& st : states_) panel = panel || Decode(*codi, st.codes[static_cast<std::size_t>(i)]) == value;
        if (panel || (!ok && value == old)) continue;
        const PanelState& end = states_.back();
        Finding(ok ? "read-took-foreign-value" : "failed-read-left-foreign-value",
                "code " + codi->GetKpAddress() + " holds " + Shown(value) + " (before " + Shown(old) + "); the panel holds " +
                    Shown(Decode(*codi, end.codes[static_cast<std::size_t>(in.front())])));
    }

    // The panel's codes: only a send changes them, to the values sent.
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        const Site& site = sites_[i];
        const std::string start = Decode(*site.codi, states_.front().codes[i]);
        const std::string end = Decode(*site.codi, states_.back().codes[i]);
        if (end == start || sent_[i].count(end)) continue;
        bool shared = false;
        for (int j : site.overlaps) shared = shared || !sent_[static_cast<std::size_t>(j)].empty();
        if (!shared)
            Finding("panel-code-changed", "the panel's code " + site.codi->GetKpAddress() + " went from " + Shown(start) + " to " + Shown(end));
    }

    // The status record.
    auto held = [this](auto field, const auto& value) {
        for (const PanelState& st : states_)
            if (field(st) == value) return true;
        return false;
    };
    if (!readsStatus) {
        if (after.status != before.status || after.clock != before.clock || after.pointer != before.pointer)
            Finding("changed-outside", "the status record changed");
    } else {
        if (strictStatus && op.family >= kZoneBypass) {
            if (after.status != states_.back().status && !lateZoneCommand_)
                Finding("status-not-current", "the status after the command is " + Hex(after.status) + " but the panel holds " +
                                                  Hex(states_.back().status));
        } else if (!held([](const PanelState& st) { return st.status; }, after.status) && !(!strictStatus && after.status == before.status)) {
            Finding(strictStatus ? "read-took-foreign-value" : "failed-read-left-foreign-value",
                    "the status is " + Hex(after.status) + " (before " + Hex(before.status) + "); the panel holds " + Hex(states_.back().status));
        }
        if (after.clock != before.clock && !held([](const PanelState& st) { return st.clock; }, after.clock))
            Finding("read-took-foreign-value", "the clock is " + Hex(after.clock) + "; the panel holds " + Hex(states_.back().clock));
        if (after.pointer != before.pointer && !held([](const PanelState& st) { return st.pointer; }, after.pointer))
            Finding("read-took-foreign-value", "the event pointer is " + std::to_string(after.pointer) + "; the panel holds " +
                                                   std::to_string(states_.back().pointer));
    }
    CEstat& e = Estat();
    struct Reading {
        const char* name;
        const std::vector<int>& before;
        const std::vector<int>& after;
        Bytes PanelState::*bytes;
        CMesura* (CEstat::*get)(int) const;
        CMesura* (CEstat::*find)(int) const;
    } readings[] = {{"measure", before.measures, after.measures, &PanelState::measures, &CEstat::GetMesura, &CEstat::FindMesura},
                    {"output", before.outputs, after.outputs, &PanelState::outputs, &CEstat::GetOutput, &CEstat::FindOutput},
                    {"relay", before.relays, after.relays, &PanelState::relays, &CEstat::GetRelay, &CEstat::FindRelay}};
    for (const Reading& r : readings) {
        for (std::size_t i = 0; i < r.after.size(); ++i) {
            if (r.after[i] == r.before[i]) continue;
            CMesura* m = (e.*r.get)(static_cast<int>(i));
            const int offset = m ? m->GetOffset() : -1;
            bool panel = false;
            if (offset >= 0 && offset < 32 && (e.*r.find)(offset) == m)
                for (const PanelState& st : states_) panel = panel || (st.*r.bytes)[static_cast<std::size_t>(offset)] == r.after[i];
            if (!panel)
                Finding(readsStatus || op.family == kOutputCommand ? "read-took-foreign-value" : "changed-outside",
                        std::string(r.name) + " at offset " + std::to_string(offset) + " is " + std::to_string(r.after[i]) + " (before " +
                            std::to_string(r.before[i]) + ")");
        }
    }
    if (after.radio != before.radio) {
        bool panel = false;
        const int zones = std::min(8, e.GetRadioZoneCount());
        for (const PanelState& st : states_) panel = panel || (st.radio & ((1 << zones) - 1)) == after.radio;
        if (!panel) Finding("read-took-foreign-value", "radio flags " + std::to_string(after.radio));
    }

    // The event records: the panel's, in order from record 8, none twice, none skipped.
    for (std::size_t j = 0; j < after.events.size(); ++j) {
        if (after.events[j] != 8 + static_cast<int>(j)) {
            std::string list;
            for (int x : after.events) list += std::to_string(x) + " ";
            Finding("events-wrong", "the records read are " + list + "(from 8 on, one after the other, expected)");
            break;
        }
    }
    if (after.myPpe != 8 + static_cast<int>(after.events.size()))
        Finding("events-wrong", "the read pointer is " + std::to_string(after.myPpe) + " after " + std::to_string(after.events.size()) +
                                    " records from 8");
    const int taken = e.GetEventPointer();
    if (after.myPpe > std::max(taken, before.myPpe))
        Finding("events-wrong", "records read up to " + std::to_string(after.myPpe) + ", past the pointer taken " + std::to_string(taken));
    if (op.family == kEventRead && ok && after.myPpe != taken)
        Finding("events-wrong", "the read succeeded with records up to " + std::to_string(after.myPpe) + " but the pointer taken is " +
                                    std::to_string(taken));
    if (op.family != kEventRead && after.events != before.events) Finding("changed-outside", "the event list changed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    gStartFolder = std::filesystem::current_path();
    // Unless told otherwise, inputs may hold a few dozen line steps from the start (the seeds are
    // short, and libFuzzer would let the inputs grow only slowly at this target's pace).
    static std::vector<char*> args(*argv, *argv + *argc);
    static char maxLen[] = "-max_len=320";
    static char lenControl[] = "-len_control=0";
    auto given = [&](const char* flag) {
        return std::any_of(args.begin(), args.end(), [&](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
    };
    if (!given("-max_len=")) args.insert(args.begin() + 1, maxLen);
    if (!given("-len_control=")) args.insert(args.begin() + 1, lenControl);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    // One input file given: a replay.
    int files = 0;
    for (int i = 1; i < *argc; ++i) {
        const char* a = (*argv)[i];
        if (a[0] == '-') continue;
        std::error_code ec;
        if (std::filesystem::is_regular_file(a, ec)) ++files;
        else files = 100;
    }
    gReplay = files == 1 || std::getenv("ORVANE_FUZZ_TRACE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::size_t forms = faultcases::AnswerForms().size();
    const Script script = Parse(data, size, forms);
    World world(script);
    world.Run();
    return 0;
}
