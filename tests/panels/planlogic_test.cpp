// Site-plan logic without a window: name tables, geometry, hit tests, how elements are drawn,
// their labels, menus and bypass masks.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "datamodel/codi.h"
#include "datamodel/grafic.h"
#include "datamodel/grup.h"
#include "panels/planlogic.h"

namespace {

using plan::Point;

// Returns a fresh element by value, so every table row starts from CCompGraf's defaults apart from
// the kind and position. Later tests rely on those defaults: an unset zone describes as number 0,
// and an unset output does too.
CCompGraf Element(int kind, int x = 0, int y = 0) {
    CCompGraf e;
    e.SetTipus(kind);
    e.SetPos(x, y);
    return e;
}

// FillNames with a null group gives each of the 32 entries the prefix and its one-based number, so
// entry 31 reads "Zona 32".
TEST(PlanNames, DefaultsFillAllEntriesAndGroupsNeverOverflowTheTable) {
    plan::NameTable zones;
    plan::FillNames(zones, nullptr, "Zona");
    EXPECT_EQ(zones[0], "Zona 1");
    EXPECT_EQ(zones[31], "Zona 32");

    // A group of 40 names fills the 32 entries, as stored: padded with blanks to 16 characters.
    std::vector<std::unique_ptr<CCodi>> codis;
    // codis owns every CCodi and the group is handed only raw pointers. codis is declared first,
    // so it is destroyed after many and the pointers stay valid for the group's whole life.
    CGrup many;
    for (int i = 0; i < 40; ++i) {
        codis.push_back(std::make_unique<CCodi>());
        // Only string codes are set up as name sources here, so the names come straight from each
        // SetValue.
        codis.back()->SetType(CodiString);
        codis.back()->SetValue("Nombre" + std::to_string(i));
        many.AddCodi(codis.back().get());
    }
    plan::FillNames(zones, &many, "Zona");
    // "Nombre31" is 8 characters plus 8 blanks, making 16. It is the 32nd name, so names 32 to 39
    // of the group are not stored anywhere.
    EXPECT_EQ(zones[31], "Nombre31        ");
    EXPECT_EQ(zones[0], "Nombre0         ");
    // The element's label shows the name as stored too.
    CCompGraf contact = Element(GraficKindContact);
    // Zone 3 picks entry 3, and the label's number is the zone plus one (4). The padding stays in
    // front of ": ".
    contact.SetZona(3);
    EXPECT_EQ(plan::Describe(contact, zones, zones, 4).text, "Nombre3         : 4 \n Estado: ok \n Tipo: Contacto ");
}

// The entry chooses the name and the number is only the fallback text. The row {6, 2} gives
// "Salida 7" from entry 6 although the number is 2. Outside 0..31 the text is the number plus one:
// {32, 32} gives "33" and {-1, -1} gives "0".
TEST(PlanNames, EntriesOutsideTheTableShowTheNumberAlone) {
    plan::NameTable outputs;
    plan::FillNames(outputs, nullptr, "Salida");
    const struct {
        int entry, number;
        const char* shown;
    } cases[] = {{0, 0, "Salida 1"}, {31, 31, "Salida 32"}, {32, 32, "33"}, {-1, -1, "0"}, {255, 255, "256"},
                 {6, 2, "Salida 7"}};
    for (const auto& c : cases) {
        EXPECT_EQ(plan::ChoiceText(outputs, c.entry, c.number), c.shown) << c.entry;
        // NameAt is non-null exactly for entries inside the table, which is the same range in
        // which ChoiceText uses a name.
        EXPECT_EQ(plan::NameAt(outputs, c.entry) != nullptr, c.entry >= 0 && c.entry < 32);
    }
}

// The results match the smaller of the canvas-to-picture ratios. 800x600 into 400x400 gives
// min(0.5, 0.667) = 0.5, and 320x240 into 640x600 gives min(2.0, 2.5) = 2.0.
TEST(PlanGeometry, PictureFitsItsCanvasAndClicksMapBack) {
    EXPECT_DOUBLE_EQ(plan::FitScale(800, 600, 400, 400, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(plan::FitScale(320, 240, 640, 600, 1.0), 2.0);
    // Sizes that cannot give a scale keep the previous one (never zero, never a division by zero).
    EXPECT_DOUBLE_EQ(plan::FitScale(800, 600, 0, 400, 0.75), 0.75);
    EXPECT_DOUBLE_EQ(plan::FitScale(0, 0, 400, 400, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(plan::FitScale(-1, -1, 400, 400, 1.0), 1.0);

    // ToPicture divides the canvas coordinate by the scale and truncates: 100 / 0.5 = 200, 101 / 2
    // = 50.5 gives 50, and -3 / 2 = -1.5 gives -1. A zero scale returns the coordinate unchanged.
    EXPECT_EQ(plan::ToPicture(100, 0.5), 200);
    EXPECT_EQ(plan::ToPicture(101, 2.0), 50);  // truncated
    EXPECT_EQ(plan::ToPicture(-3, 2.0), -1);   // toward zero
    EXPECT_EQ(plan::ToPicture(5, 0.0), 5);

    // The corner is 11 pixels up and left of the point, so 200 gives 189. In the second call 5 -
    // 11 = -6 is clamped to 0 while 30 gives 19.
    EXPECT_EQ(plan::CornerFor({200, 200}), (Point{189, 189}));
    // Near the picture's edge the element stays on it instead of getting an unset position.
    EXPECT_EQ(plan::CornerFor({5, 30}), (Point{0, 19}));
}

// The cases show each element covering positions pos..pos+22 on both axes: a covers 100..122 and b
// covers 110..132. (115, 115) lies in both squares and goes to a because a comes first in the
// list. (123, 123) is just past a and lands in b. (133, 132) and (99, 100) are outside both.
TEST(PlanGeometry, HitTestTakesTheFirstElementOfTheListOverItsWholeSquare) {
    CCompGraf a = Element(GraficKindWater, 100, 100);
    CCompGraf b = Element(GraficKindGas, 110, 110);  // overlaps a
    const std::vector<CCompGraf*> list{&a, &b};
    const struct {
        Point at;
        int hit;
    } cases[] = {{{100, 100}, 0}, {{122, 122}, 0}, {{115, 115}, 0}, {{123, 123}, 1},
                 {{132, 132}, 1}, {{133, 132}, -1}, {{99, 100}, -1}};
    for (const auto& c : cases) EXPECT_EQ(plan::HitTest(list, c.at), c.hit) << c.at.x << "," << c.at.y;
    EXPECT_EQ(plan::HitTest({}, {0, 0}), -1);
}

// Rules in order: trouble gives a cross only; otherwise alarm gives the second icon and two red
// circles; detection alone gives one red circle; active gives the second icon and a green circle.
// Edit mode shows the plain icon whatever the states are.
TEST(PlanDrawing, FirstRuleThatAppliesDecidesTheLook) {
    // Bit flags, so that one int per row can hold any combination of the four states.
    enum { Trouble = 1, Alarm = 2, Detect = 4, Active = 8 };
    const struct {
        int states;
        bool edit;
        bool second, cross;
        int red;
        bool green;
    } cases[] = {
        {Trouble | Alarm, false, false, true, 0, false},  // trouble wins over alarm
        {Alarm, false, true, false, 2, false},
        {Detect, false, false, false, 1, false},
        {Alarm | Detect, false, true, false, 2, false},
        {Active, false, true, false, 0, true},
        {0, false, false, false, 0, false},
        {Trouble | Alarm | Active, true, false, false, 0, false},  // edit mode: the normal icon
    };
    for (const auto& c : cases) {
        CCompGraf e = Element(GraficKindContact);
        e.SetAveria(c.states & Trouble);
        e.SetAlarm(c.states & Alarm);
        e.SetDetect(c.states & Detect);
        e.SetActive(c.states & Active);
        const plan::Look look = plan::LookOf(e, c.edit);
        EXPECT_EQ(look.secondIcon, c.second) << c.states;
        EXPECT_EQ(look.cross, c.cross) << c.states;
        EXPECT_EQ(look.redCircles, c.red) << c.states;
        EXPECT_EQ(look.greenCircle, c.green) << c.states;
    }
    // IconFile picks the alarm picture when the second argument is true. Kinds with no picture,
    // such as 0 and 10, return nullptr, so callers must check for it.
    EXPECT_STREQ(plan::IconFile(GraficKindInfrared, true), "icons/grafic/alarmainfraroig.png");
    EXPECT_STREQ(plan::IconFile(GraficKindRelay, false), "icons/grafic/sortidarele.png");
    EXPECT_EQ(plan::IconFile(0, false), nullptr);
    EXPECT_EQ(plan::IconFile(10, true), nullptr);
}

// Start only when a picture is shown live with trouble and the timer is idle. Stop when the timer
// runs but there is no trouble, or in edit mode. With no picture nothing changes, even if the
// timer is running.
TEST(PlanDrawing, RepaintTimerRunsOnlyWhileTroubleIsShownLive) {
    using plan::TimerAction;
    const struct {
        bool picture, edit, trouble, running;
        TimerAction action;
    } cases[] = {
        {true, false, true, false, TimerAction::Start}, {true, false, true, true, TimerAction::None},
        {true, false, false, true, TimerAction::Stop},  {true, true, true, true, TimerAction::Stop},
        {true, true, true, false, TimerAction::None},   {false, false, true, true, TimerAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan::AfterPaint(c.picture, c.edit, c.trouble, c.running), c.action)
            << c.picture << c.edit << c.trouble << c.running;
}

// The label has the form "name: number \n Estado: state \n Tipo: type ". The fourth argument of
// Describe is the number of outputs, and it only matters for relays.
TEST(PlanLabel, NameNumberStateAndType) {
    plan::NameTable zones, outputs;
    plan::FillNames(zones, nullptr, "Zona");
    plan::FillNames(outputs, nullptr, "Salida");

    CCompGraf water = Element(GraficKindWater);
    water.SetZona(0);
    water.SetAlarm(true);
    plan::Label label = plan::Describe(water, zones, outputs, 4);
    EXPECT_EQ(label.text, "Zona 1: 1 \n Estado: Alarma \n Tipo: Agua ");
    // Alarm, trouble and an active output all give a red background. Bypass gives light grey and
    // an inactive relay gives blue.
    EXPECT_EQ(label.background, plan::LabelColour::Red);

    CCompGraf infrared = Element(GraficKindInfrared);
    infrared.SetZona(1);
    infrared.SetAveria(true);
    infrared.SetAlarm(true);  // trouble comes before alarm
    label = plan::Describe(infrared, zones, outputs, 4);
    EXPECT_EQ(label.text, "Zona 2: 2 \n Estado: Avería \n Tipo: Infrarojo ");
    EXPECT_EQ(label.background, plan::LabelColour::Red);

    // water still has its alarm set from above, so this shows that bypass is checked before alarm.
    water.SetOmit(true);  // bypass comes first
    label = plan::Describe(water, zones, outputs, 4);
    EXPECT_EQ(label.text, "Zona 1: 1 \n Estado: Omitida \n Tipo: Agua ");
    EXPECT_EQ(label.background, plan::LabelColour::LightGrey);

    CCompGraf siren = Element(GraficKindSiren);
    // Sirens are named from the outputs table by their output number: output 2 gives "Salida 3"
    // and number 3.
    siren.SetSortida(2);
    siren.SetActive(true);
    label = plan::Describe(siren, zones, outputs, 4);
    EXPECT_EQ(label.text, "Salida 3: 3 \n Estado: Activada \n Tipo: Sirena ");
    EXPECT_EQ(label.background, plan::LabelColour::Red);

    // Relays are named after the outputs, whatever the number of outputs.
    CCompGraf relay = Element(GraficKindRelay);
    // A relay's entry is the number of outputs plus the relay. Relay 0 with 4 outputs is entry 4,
    // "Salida 5", and with 6 outputs it is entry 6, "Salida 7". The number shown is still relay +
    // 1.
    relay.SetRele(0);
    EXPECT_EQ(plan::Describe(relay, zones, outputs, 4).text, "Salida 5: 1 \n Estado: Inactivo \n Tipo: Relé ");
    EXPECT_EQ(plan::Describe(relay, zones, outputs, 6).text, "Salida 7: 1 \n Estado: Inactivo \n Tipo: Relé ");
    EXPECT_EQ(plan::Describe(relay, zones, outputs, 6).background, plan::LabelColour::Blue);
}

TEST(PlanLabel, ElementsTheTablesDoNotNameShowTheirNumberAlone) {
    plan::NameTable zones, outputs;
    plan::FillNames(zones, nullptr, "Zona");
    plan::FillNames(outputs, nullptr, "Salida");
    // Entry -1 is outside the table, so only the number -1 + 1 = 0 is shown, with no name and no
    // colon.
    CCompGraf unbound = Element(GraficKindGas);  // zone -1
    EXPECT_EQ(plan::Describe(unbound, zones, outputs, 4).text, "0 \n Estado: ok \n Tipo: Gas ");
    CCompGraf far = Element(GraficKindFire);
    far.SetZona(200);
    EXPECT_EQ(plan::Describe(far, zones, outputs, 4).text, "201 \n Estado: ok \n Tipo: Fuego ");
    CCompGraf relay = Element(GraficKindRelay);
    // 28 + 4 = 32 is one past the last entry, so the label falls back to 28 + 1 = 29.
    relay.SetRele(28);  // entry 32 with four outputs
    EXPECT_EQ(plan::Describe(relay, zones, outputs, 4).text, "29 \n Estado: Inactivo \n Tipo: Relé ");
    CCompGraf output = Element(GraficKindOutput);  // output -1
    EXPECT_EQ(plan::Describe(output, zones, outputs, 4).text, "0 \n Estado: Desactivada \n Tipo: Salida ");
    // An element of kind 0 has no name line and no state line; only the type line is shown, with
    // "-".
    CCompGraf none;  // kind 0
    EXPECT_EQ(plan::Describe(none, zones, outputs, 4).text, " Tipo: - ");
}

// Zone kinds (water, barrier) offer Bypass, or Restore once bypassed. Output kinds (siren, output,
// relay) offer On, or Off while active. GraficKindNone gets Command::None with empty text, not a
// null pointer.
TEST(PlanCommands, MenuEntryByKindAndState) {
    const struct {
        int kind;
        bool omit, active;
        plan::Command command;
        const char* text;
    } cases[] = {
        {GraficKindWater, false, false, plan::Command::Bypass, "Omitir"},
        {GraficKindBarrier, true, false, plan::Command::Restore, "Restaurar"},
        {GraficKindSiren, false, false, plan::Command::On, "Activar"},
        {GraficKindOutput, false, true, plan::Command::Off, "Desactivar"},
        {GraficKindRelay, false, true, plan::Command::Off, "Desactivar"},
        {GraficKindNone, false, false, plan::Command::None, ""},
    };
    for (const auto& c : cases) {
        CCompGraf e = Element(c.kind);
        e.SetOmit(c.omit);
        e.SetActive(c.active);
        const plan::MenuEntry entry = plan::MenuFor(e);
        EXPECT_EQ(entry.command, c.command) << c.kind;
        EXPECT_STREQ(entry.text, c.text) << c.kind;
    }
}

// The picked mask has zone + 1 entries with only the last one set. It needs 0 <= zone < count and
// zone < 16: {15, 32} passes while {16, 32} is refused, and {0, 0} is refused because there are no
// zones.
TEST(PlanCommands, BypassPicksOnlyZonesTheCommandCanSend) {
    for (const auto& [zone, count] : std::vector<std::pair<int, int>>{{0, 8}, {7, 8}, {9, 16}, {15, 32}}) {
        const auto picked = plan::BypassPick(zone, count);
        ASSERT_TRUE(picked.has_value()) << zone << " of " << count;
        // The expected mask ends at the chosen zone, so the comparison also checks that nothing is
        // appended after it.
        std::vector<bool> only(static_cast<std::size_t>(zone) + 1);
        only[static_cast<std::size_t>(zone)] = true;
        EXPECT_EQ(*picked, only);
    }
    // No zone, a zone the component lacks, or beyond the 16 the command carries: nothing to send
    // (an all-clear mask would change nothing and still report success).
    for (const auto& [zone, count] : std::vector<std::pair<int, int>>{{-1, 8}, {8, 8}, {16, 32}, {0, 0}})
        EXPECT_FALSE(plan::BypassPick(zone, count).has_value()) << zone << " of " << count;
}

}  // namespace
