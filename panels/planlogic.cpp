/*
 * Stateless helpers behind the site-plan canvas: the picture geometry (fit scale, window to
 * picture coordinates, corner of a new element, hit test), how an element's state is drawn, and
 * whether the repaint timer should run. They also build an element's label text and colour and
 * pick its pop-up command. A fixed table maps each kind from Water to Relay to its two icon files
 * and its kind word. The kind ranges decide whether an element is handled as a zone, an output or
 * a relay.
 */
#include "panels/planlogic.h"

#include <algorithm>
#include <cmath>

#include "datamodel/estat.h"
#include "datamodel/grafic.h"
#include "datamodel/strings.h"

namespace plan {

// The whole table is replaced, not merged.
void FillNames(NameTable& table, const CGrup* group, const std::string& word) {
    table = MakeNames(group, word);
}

// Gives nullptr for an entry outside 0..kNames-1.
const std::string* NameAt(const NameTable& table, int entry) {
    if (entry < 0 || entry >= kNames) return nullptr;
    return &table[static_cast<std::size_t>(entry)];
}

// Falls back to the 1-based number, so entry 40 with number 4 gives "5".
std::string ChoiceText(const NameTable& table, int entry, int number) {
    if (const std::string* name = NameAt(table, entry)) return *name;
    return IntToString(number + 1);
}

// A non-positive size keeps the previous scale. The result can exceed 1, enlarging a small
// picture: 1000x500 in 500x500 gives min(0.5, 1.0) = 0.5, and 200x100 in 400x400 gives 2.
double FitScale(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight, double previous) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return previous;
    return std::min(static_cast<double>(windowWidth) / pictureWidth,
                    static_cast<double>(windowHeight) / pictureHeight);
}

// A scale that is not positive, including NaN, leaves the coordinate as it is. Truncation is
// toward zero: 3 at scale 2.0 gives 1.
int ToPicture(int windowCoord, double scale) {
    if (!(scale > 0.0)) return windowCoord;
    const double v = std::trunc(windowCoord / scale);
    // Far outside any picture: keep the conversion defined.
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

// Centres a kElementSize square on the point, with each corner coordinate held at 0 or more.
Point CornerFor(Point p) {
    const int half = kElementSize / 2;
    return {std::max(p.x - half, 0), std::max(p.y - half, 0)};
}

// Both edges are inclusive, so the square spans kElementSize + 1 pixels. Null entries are skipped,
// and -1 means no hit.
int HitTest(const std::vector<CCompGraf*>& elements, Point p) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const CCompGraf* e = elements[i];
        if (!e) continue;
        if (e->GetPosX() <= p.x && p.x <= e->GetPosX() + kElementSize && e->GetPosY() <= p.y &&
            p.y <= e->GetPosY() + kElementSize)
            return static_cast<int>(i);
    }
    return -1;
}

// Edit mode shows every element plainly. Otherwise trouble wins over alarm or detection, which
// wins over an active output. An alarm uses the second icon and two circles; detection alone keeps
// the normal icon with one circle.
Look LookOf(const CCompGraf& element, bool editMode) {
    Look look;
    if (editMode) return look;
    if (element.IsAveria()) {
        look.cross = true;
    } else if (element.IsDetect() || element.IsAlarm()) {
        look.secondIcon = element.IsAlarm();
        look.redCircles = element.IsAlarm() ? 2 : 1;
    } else if (element.IsActive()) {
        look.secondIcon = true;
        look.greenCircle = true;
    }
    return look;
}

// Without a picture the timer is left as it is. Otherwise it should run only in live mode while
// trouble is drawn: live, trouble, not running gives Start.
TimerAction AfterPaint(bool hasPicture, bool editMode, bool troubleDrawn, bool running) {
    if (!hasPicture) return TimerAction::None;
    const bool wanted = !editMode && troubleDrawn;
    if (wanted == running) return TimerAction::None;
    return wanted ? TimerAction::Start : TimerAction::Stop;
}

namespace {
struct KindInfo {
    const char* normal;
    const char* second;
    const char* word;
};
// Rows follow the kind numbers from GraficKindWater upward; InfoOf indexes with kind -
// GraficKindWater.
constexpr KindInfo kKinds[] = {
    {"icons/grafic/sensoraigua.png", "icons/grafic/alarmaaigua.png", "Agua"},
    {"icons/grafic/sensorgas.png", "icons/grafic/alarmagas.png", "Gas"},
    {"icons/grafic/sensorfoc.png", "icons/grafic/alarmafoc.png", "Fuego"},
    {"icons/grafic/sensorcontacte.png", "icons/grafic/alarmacontacte.png", "Contacto"},
    {"icons/grafic/sensorinfraroig.png", "icons/grafic/alarmainfraroig.png", "Infrarojo"},
    {"icons/grafic/sensorbarrera.png", "icons/grafic/alarmabarrera.png", "Barrera"},
    {"icons/grafic/sortidasirena.png", "icons/grafic/alarmasirena.png", "Sirena"},
    {"icons/grafic/sortidanormal.png", "icons/grafic/activatnormal.png", "Salida"},
    {"icons/grafic/sortidarele.png", "icons/grafic/activatrele.png", "Relé"},
};

const KindInfo* InfoOf(int kind) {
    if (kind < GraficKindWater || kind > GraficKindRelay) return nullptr;
    return &kKinds[kind - GraficKindWater];
}
}  // namespace

const char* IconFile(int kind, bool second) {
    const KindInfo* info = InfoOf(kind);
    if (!info) return nullptr;
    return second ? info->second : info->normal;
}

const char* KindWord(int kind) {
    const KindInfo* info = InfoOf(kind);
    // Kinds outside the table get "-".
    return info ? info->word : "-";
}

// Zone kinds run from Water to Barrier; Siren and Output are outputs; Relay stands alone.
bool IsZoneKind(int kind) { return kind >= GraficKindWater && kind <= GraficKindBarrier; }

bool IsOutputKind(int kind) { return kind == GraficKindSiren || kind == GraficKindOutput; }

namespace {
// "name: n+1" when the table holds the entry, the number alone otherwise.
std::string Heading(const NameTable& table, int entry, int number) {
    // A negative number skips the name lookup, so -1 gives the number text alone.
    const std::string* name = number >= 0 ? NameAt(table, entry) : nullptr;
    if (!name) return IntToString(number + 1);
    return *name + ": " + IntToString(number + 1);
}
}  // namespace

// A zone's state is checked in order: bypassed, trouble, alarm, detection, ok. Relay names sit
// after the outputs, so with 4 outputs relay 1 reads entry 5. A kind outside the table gets no
// heading or state, only its kind word.
Label Describe(const CCompGraf& element, const NameTable& zones, const NameTable& outputs, int outputCount) {
    Label label;
    const int kind = element.GetTipus();
    std::string state;
    if (IsZoneKind(kind)) {
        const int zone = element.GetZona();
        if (element.IsOmit()) {
            state = "Omitida";
            label.background = LabelColour::LightGrey;
        } else if (element.IsAveria()) {
            state = "Avería";
            label.background = LabelColour::Red;
        } else if (element.IsAlarm()) {
            state = "Alarma";
            label.background = LabelColour::Red;
        } else if (element.IsDetect()) {
            state = "Detectando";
            label.background = LabelColour::Red;
        } else {
            state = "ok";
        }
        label.text = Heading(zones, zone, zone);
    } else if (IsOutputKind(kind)) {
        const int output = element.GetSortida();
        state = element.IsActive() ? "Activada" : "Desactivada";
        label.text = Heading(outputs, output, output);
    } else if (kind == GraficKindRelay) {
        const int relay = element.GetRele();
        state = element.IsActive() ? "Activo" : "Inactivo";
        // Relays follow the outputs in the output-name table.
        label.text = Heading(outputs, relay >= 0 ? std::max(outputCount, 0) + relay : -1, relay);
    }
    if (!state.empty()) {
        // An active output or relay always gets a red background.
        if (element.IsActive() && !IsZoneKind(kind)) label.background = LabelColour::Red;
        label.text += " \n Estado: " + state + " \n";
    }
    label.text += std::string(" Tipo: ") + KindWord(kind) + " ";
    return label;
}

// Zones offer Restore when bypassed and Bypass otherwise; outputs and relays offer Off when active
// and On otherwise. Any other kind gets Command::None.
MenuEntry MenuFor(const CCompGraf& element) {
    const int kind = element.GetTipus();
    if (IsZoneKind(kind))
        return element.IsOmit() ? MenuEntry{Command::Restore, "Restaurar"} : MenuEntry{Command::Bypass, "Omitir"};
    if (IsOutputKind(kind) || kind == GraficKindRelay)
        return element.IsActive() ? MenuEntry{Command::Off, "Desactivar"} : MenuEntry{Command::On, "Activar"};
    return {};
}

std::optional<std::vector<bool>> BypassPick(int zone, int zoneCount) {
    // A zone counts only below both the status record's zone count and kMaxZones. Zone 2 gives
    // three flags with only the last set.
    const int reach = std::min(zoneCount, CEstat::kMaxZones);
    if (zone < 0 || zone >= reach) return std::nullopt;
    std::vector<bool> picked(static_cast<std::size_t>(zone) + 1);
    picked.back() = true;
    return picked;
}

}  // namespace plan
