// The status panels' rows, masks, typed clock and radio labels, without a window.
#include <memory>

#include <gtest/gtest.h>

#include "datamodel/codi.h"
#include "datamodel/estat.h"
#include "datamodel/grup.h"
#include "datamodel/mesura.h"
#include "panels/estatrows.h"

namespace {

// Builds one switch measurement of the given type with its raw value, which the test reads back as
// 1 for "Activada" and 0 for "Desactivada".
std::unique_ptr<CMesura> Switch(int type, int raw) {
    auto m = std::make_unique<CMesura>();
    m->SetTipus(type);
    m->SetRaw(raw);
    return m;
}

TEST(EstatRows, NameTablesNeverReachPastTheirThirtyTwoEntries) {
    // With no group, every entry is the default word followed by its 1-based number, so entry 31
    // reads "Zona 32".
    const NameTable defaults = MakeNames(nullptr, kZoneWord);
    EXPECT_EQ(defaults[0], "Zona 1");
    EXPECT_EQ(defaults[31], "Zona 32");

    // The codes stay owned by the vector below, which lives until the end of the test.
    CGrup group;  // does not own its codes
    std::vector<std::unique_ptr<CCodi>> codis;
    for (const char* value : {"Entrada         ", "Salón", "Garaje"}) {
        codis.push_back(std::make_unique<CCodi>());
        codis.back()->SetValue(value);
        group.AddCodi(codis.back().get());
    }
    const NameTable named = MakeNames(&group, kAreaWord);
    EXPECT_EQ(named[1], "Salón");
    // Only three codes were added, so entries from index 3 onward stay empty rather than falling
    // back to the default word.
    EXPECT_EQ(named[3], "");  // past the group's codes

    // Models may count more areas or outputs and relays than the table holds.
    EXPECT_EQ(NameAt(named, 2, kAreaWord), "Garaje");
    // Index 32 lies past the 32-entry table, so NameAt builds the default word with the 1-based
    // number, "Area 33". At -1 the same rule gives "Salida 0".
    EXPECT_EQ(NameAt(named, 32, kAreaWord), "Area 33");
    EXPECT_EQ(NameAt(named, -1, kOutputWord), "Salida 0");

    CEstat estat(4);
    // Forty areas is more than the name table holds, so the late areas must fall back to default
    // names.
    estat.SetAreaCount(40);
    // The status byte has eight bits, one per area, so 0xFF arms areas 1 to 8 and cannot reach any
    // area beyond them.
    estat.SetAreaStatus(0xFF);
    EXPECT_EQ(AreaItemText(named, estat, 0), "Entrada         : Conectada");  // as stored, padding kept
    // Index 8 has an empty name, since only three codes exist, and no status bit, so it shows only
    // the separator and the disarmed word.
    EXPECT_EQ(AreaItemText(named, estat, 8), ": Desconectada");  // no name, no bit past the eighth
    EXPECT_EQ(AreaItemText(named, estat, 39), "Area 40: Desconectada");

    // Outputs then relays; relay names follow the outputs' (past 32: the default word).
    for (int i = 0; i < 31; ++i) estat.AddOutput(Switch(MesuraOutput, i == 2));
    // The relays come after the 31 outputs, so the first relay becomes item 31 and the second
    // becomes item 32.
    estat.AddRelay(Switch(MesuraRelay, 1));
    estat.AddRelay(Switch(MesuraRelay, 0));
    const std::vector<std::string> items = OutputItems(MakeNames(nullptr, kOutputWord), estat);
    ASSERT_EQ(items.size(), 33u);
    EXPECT_EQ(items[0], "Salida 1: Desactivada");
    EXPECT_EQ(items[2], "Salida 3: Activada");
    EXPECT_EQ(items[31], "Salida 32: Activada");
    // Item 32 is past the 32 names, so the relay gets the default word with its number, 33.
    EXPECT_EQ(items[32], "Salida 33: Desactivada");
}

TEST(EstatRows, ZoneStateTextAndColourFollowTheirOwnOrders) {
    struct Case {
        bool omit, alarm, averia, detect;
        const char* text;
        ZoneColour colour;
    };
    // The rows fix a precedence: bypass beats alarm, and alarm beats detection. Trouble wins the
    // text over detection, but detection wins the colour.
    const Case cases[] = {
        {true, true, false, false, "Omitida", ZoneColour::Bypassed},
        {false, true, false, true, "Alarma", ZoneColour::Alarm},
        {false, false, true, false, "Avería", ZoneColour::Trouble},
        {false, false, true, true, "Avería", ZoneColour::Detecting},
        {false, false, false, true, "Detectando", ZoneColour::Detecting},
        {false, false, false, false, "ok", ZoneColour::Default},
    };
    for (const Case& c : cases) {
        CEstat estat(16);
        if (c.omit) estat.SetZoneOmit(9);
        if (c.alarm) estat.SetZoneAlarm(9);
        if (c.averia) estat.SetZoneAveria(9);
        if (c.detect) estat.SetZoneDetect(9);
        EXPECT_EQ(ZoneStateText(estat, 9), c.text) << c.text;
        EXPECT_EQ(ZoneRowColour(estat, 9), c.colour) << c.text;
    }
}

TEST(EstatRows, CoverageBarsOnePerTwentyPercent) {
    // Each full 20 adds one bar, capped at four. For example, 59/20 gives 2, 72/20 gives 3, and
    // 255 stops at 4.
    const std::pair<int, int> cases[] = {{0, 0}, {19, 0}, {20, 1}, {59, 2}, {72, 3}, {80, 4}, {255, 4}};
    for (const auto& [value, bars] : cases) EXPECT_EQ(CoverageBars(value), bars) << value;
    EXPECT_EQ(CoverageText(57), "Cobertura: 57%");
}

TEST(EstatRows, AreaMasksTakeOnlyTickedAreasOfTheFirstEight) {
    // Only the first four ticks count. Ticks 0, 2 and 3 set bits 0x01, 0x04 and 0x08, which make
    // 0x0D, and the fifth tick is ignored.
    EXPECT_EQ(MakeAreaMask(4, {true, false, true, true, true}), 0x0D);  // only the area count
    EXPECT_EQ(MakeAreaMask(12, std::vector<bool>(12, false)), 0);
    std::vector<bool> ninthOnly(12, false);
    ninthOnly[8] = true;
    EXPECT_EQ(MakeAreaMask(12, ninthOnly), 0);  // the mask has eight bits
}

TEST(EstatRows, TypedClockIsTwelveDigitsOfARealDateAndTime) {
    std::string error;
    // The twelve digits are read as two each, in the order hour, minute, second, day, month, year.
    EXPECT_EQ(ParseTypedClock("120000010107", error), (PanelClock{12, 0, 0, 1, 1, 7}));
    EXPECT_EQ(error, "");
    EXPECT_EQ(ParseTypedClock("235959290224", error), (PanelClock{23, 59, 59, 29, 2, 24}));  // leap year

    struct Bad {
        const char* typed;
        const char* why;  // what the message adds to the format text (empty: nothing)
    };
    const Bad bad[] = {
        {"12000001010", ""},    // eleven characters
        {"1200000101070", ""},  // thirteen
        {"ab0000010107", "cifras"},
        {"12 000010107", "cifras"},
        {"240000010107", "hora"},
        {"126000010107", "minutos"},
        {"120060010107", "segundos"},
        {"120000011307", "mes"},
        {"120000010007", "mes"},
        {"120000000107", "día"},
        {"120000310407", "día"},  // April has 30 days
        {"120000290223", "día"},  // not a leap year
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(ParseTypedClock(b.typed, error)) << b.typed;
        // rfind with position 0 checks that the message starts with the format text.
        EXPECT_EQ(error.rfind(kBadClockFormat, 0), 0u) << b.typed;
        // A range or digit fault appends its word to the format text. A wrong length leaves the
        // format text alone.
        if (*b.why) EXPECT_NE(error.find(b.why), std::string::npos) << b.typed << ": " << error;
        else EXPECT_EQ(error, kBadClockFormat);
    }
}

TEST(EstatRows, RadioLabelsNameZoneAndDevice) {
    using Labels = std::vector<std::string>;
    // Each label is the 1-based zone number, a dot, then the 1-based device number within that
    // zone. Here 32 devices over 16 zones give two per zone.
    const Labels pairs = RadioColumnLabels(16, 32);
    ASSERT_EQ(pairs.size(), 32u);
    EXPECT_EQ(Labels(pairs.begin(), pairs.begin() + 3), (Labels{"1.1", "1.2", "2.1"}));
    EXPECT_EQ(pairs.back(), "16.2");
    EXPECT_EQ(RadioColumnLabels(4, 3), (Labels{"1.1", "1.2", "1.3"}));  // fewer devices than zones
    // With zero devices or zero zones, no labels are built at all.
    EXPECT_EQ(RadioColumnLabels(16, 0), Labels{});
    EXPECT_EQ(RadioColumnLabels(0, 8), Labels{});
    EXPECT_EQ(RadioColumnLabels(16, 512).back(), "16.32");
}

}  // namespace
