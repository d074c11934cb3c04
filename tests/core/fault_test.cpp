// The simulated panel's faults through the core's operations: every fault against every
// operation, and a read right after an unanswered one. Whatever the outcome, no value changes
// that the panel did not send, the core ends idle, and a clean run follows. Every test runs once
// for each form in which a panel may answer (AnswerForms), and one more test runs every
// operation of the program against each form.
#include <fstream>
#include <map>

#include "fault_fixture.h"

namespace {

using namespace faultcases;

TEST_P(FaultTest, EveryFaultThroughEveryOperation) {
    // Every operation runs clean, then again on the same connection with one fault: its answers
    // equal the last ones, so nothing but the request they answer tells them apart. Then a clean
    // run follows. A fault the retries exist for never fails an operation, on any link kind.
    using Faults = panelsim::SimFaults;
    using Rule = LineRule;
    struct Fault {
        const char* name;
        std::function<void(Faults&)> set;
        std::vector<Rule> line;  // what the line does besides the panel
        const char* error;       // how the operation ends: empty when it succeeds
        // The panel sends no answer to the first request in time: an operation that never asks
        // again (the status read) ends with "Timeout".
        bool unanswered = false;
    };
    for (const int kind : {ConexioLocal, ConexioModem, ConexioGsm, ConexioTcpIp, ConexioGprs, ConexioCraLink}) {
        SCOPED_TRACE("link kind " + std::to_string(kind));
        const int timeoutMs = ConexioKindTable::Get(kind).rxTimeout;
        const int ackWaitMs = ConexioKindTable::Get(kind).replyWait;
        const Fault faults[] = {
            {"silence", [](Faults& f) { f.ignoreRequests = 1000; }, {}, "Sin respuesta"},
            {"silence once", [](Faults& f) { f.ignoreRequests = 1; }, {}, ""},
            {"NAK once", [](Faults& f) { f.nakRequests = 1; }, {}, ""},
            {"NAK twice", [](Faults& f) { f.nakRequests = 2; }, {}, ""},
            {"bad CRC on acknowledgement", [](Faults& f) { f.badCrcAcks = 1; }, {}, ""},
            {"bad CRC on answer", [](Faults& f) { f.badCrcAnswers = 1; }, {}, ""},
            {"bad CRC on three answers", [](Faults& f) { f.badCrcAnswers = 3; }, {}, ""},
            {"late answer", [&](Faults& f) { f.lateAnswers = 1, f.lateAnswerMs = timeoutMs + 500; }, {}, "", true},
            {"two answers twice the time-out late", [&](Faults& f) { f.lateAnswers = 2, f.lateAnswerMs = 2 * timeoutMs; }, {}, "", true},
            {"missing answer", [](Faults& f) { f.missingAnswers = 1; }, {}, "", true},
            {"answer without acknowledgement", [](Faults& f) { f.answersWithoutAck = 1; }, {}, ""},
            {"answer before acknowledgement", [](Faults& f) { f.answerBeforeAck = 1; }, {}, ""},
            {"answer before acknowledgement, its first copy damaged", [](Faults& f) { f.answerBeforeAck = 1, f.badCrcAnswers = 1; }, {}, ""},
            {"stale repeat", [](Faults& f) { f.staleDuplicates = 2; }, {}, ""},
            {"another address", [](Faults& f) { f.foreignFrames = 2; }, {}, ""},
            {"noise", [](Faults& f) { f.noise = {0x55, 0x16, 0x01, 0xAA, 0x06}; }, {}, ""},
            {"noise before the answer", nullptr, {Rule::FromPanel().Data().Nth(1).Noise({0x55, 0x02})}, ""},
            {"split frame", [](Faults& f) { f.splitFrames = 2, f.splitGapMs = 100; }, {}, ""},
            {"answer lost", nullptr, {Rule::FromPanel().Data().Nth(1).Drop()}, ""},
            {"acknowledgement lost", nullptr, {Rule::FromPanel().Acks().Nth(1).Drop()}, ""},
            // The request goes again, and the panel may answer both transmissions.
            {"acknowledgement late, the answers behind it", nullptr, {Rule::FromPanel().Acks().Nth(1).Delay(ackWaitMs + 400)}, ""},
            {"our acknowledgement lost", nullptr, {Rule::FromPc().Acks().Nth(1).Drop()}, ""},
            {"answer cut", nullptr, {Rule::FromPanel().Data().Nth(1).Truncate(7)}, ""},
            {"dropped link", [](Faults& f) { f.dropAfterBytes = 3; }, {}, "Se perdió la conexión"},
        };
        core->GetProtocol().Disconnect();
        sim.Reconnect();
        service.Clear();
        ASSERT_TRUE(ConnectForTest(kind));
        for (const Fault& fault : faults) {
            for (const Operation& op : Operations()) {
                SCOPED_TRACE(std::string(fault.name) + " / " + op.name);
                FillPanel();
                ResetValues();
                ASSERT_TRUE(op.run(*this)) << core->GetLastError();
                ResetValues();
                if (fault.set) fault.set(sim.Faults());
                for (const Rule& rule : fault.line) service.line.Add(rule);
                const std::string error = *fault.error || !fault.unanswered || op.repeats ? fault.error : "Timeout";
                const bool ok = op.run(*this);
                EXPECT_EQ(ok, error.empty());
                EXPECT_EQ(ok ? "" : core->GetLastError(), error);
                EXPECT_FALSE(core->IsBusy());
                EXPECT_FALSE(core->HasProgress());
                EXPECT_EQ(core->IsConnected(), std::string(fault.name) != "dropped link");
                ExpectOnlyPanelValues(ok ? op.reads : kNone);
                // Then a clean run.
                sim.Faults() = Form();
                service.line.ClearRules();
                Reconnect(kind);
                Idle(6000);
                FillPanel();
                ResetValues();
                ASSERT_TRUE(op.run(*this)) << core->GetLastError();
                ExpectOnlyPanelValues(op.reads);
            }
        }
    }
}

TEST_P(FaultTest, AReadAfterAnUnansweredOneTakesOnlyWhatThePanelHoldsNow) {
    // The first read ends unanswered (Cancel as the panel carries it out, or the time-out just
    // before its answers come), the panel's values change, and the same read follows at once.
    // On TCP/IP the answer time-out is 4 s and a status request is answered 40 ms after it goes
    // out, so a status answer held 4060 to 4620 ms comes 20 to 580 ms after the time-out.
    struct Case {
        const char* name;
        int lateMs;
        bool cancel;
        std::function<bool()> read;
        std::function<void()> change;
        std::function<void()> expectCurrent;
    };
    auto packedRead = [this] { return Framed(*this, [&] { return core->ReceiveGrupBlock(Users(), false); }); };
    auto newUsers = [this] { FillUsers(0x45); };
    auto currentUsers = [this] { ExpectOnlyPanelValues(kUsers); };
    auto statusRead = [this] { return core->ReceiveStatus(false); };
    auto armed = [this] {
        sim.Central().status[6] = 0x03;
        sim.Central().status[7] = 0x41;
    };
    auto currentStatus = [this] {
        EXPECT_EQ(Central().GetEstat().GetAreaStatus(), 0x03);
        EXPECT_EQ(Central().GetEstat().GetPanelStatus(), 0x41);
    };
    auto singleRead = [this] { return Framed(*this, [&] { return core->ReceiveCodi(Single(), false); }); };
    auto newSingle = [this] {
        const auto number = static_cast<std::uint16_t>(HexStringToInt(Single()->GetCodeNumber()));
        sim.Central().SetCode(panelsim::Memory::Eeprom, number, Single()->GetAddress(), Bytes{0x86, 0x42});
    };
    auto currentSingle = [this] { EXPECT_EQ(Single()->GetValue(), "8642"); };
    auto tableRead = [this] { return Framed(*this, [&] { return core->ReceiveGrupFlash(Table(), false); }); };
    auto newTable = [this] { FillTable(0x08); };
    auto currentTable = [this] { ExpectOnlyPanelValues(kTable); };
    std::vector<Case> cases;
    for (int late : {200, 400}) {
        cases.push_back({"packed read cancelled", late, true, packedRead, newUsers, currentUsers});
        cases.push_back({"single read cancelled", late, true, singleRead, newSingle, currentSingle});
        cases.push_back({"table read cancelled", late, true, tableRead, newTable, currentTable});
    }
    for (int late : {4060, 4200, 4400, 4540, 4620})
        cases.push_back({"status read timed out", late, false, statusRead, armed, currentStatus});

    const std::array<std::uint8_t, 10> before = sim.Central().status;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", answers " + std::to_string(c.lateMs) + " ms late");
        FillPanel();
        sim.Central().status = before;
        ResetValues();
        sim.Faults().lateAnswers = 1;
        sim.Faults().lateAnswerMs = c.lateMs;
        const int executed = sim.ExecutedCount();
        if (c.cancel) ui.cancelIf = [&] { return sim.ExecutedCount() > executed; };
        EXPECT_FALSE(c.read());
        EXPECT_EQ(core->GetLastError(), c.cancel ? "Cancelado por el usuario" : "Timeout");
        ui.cancelIf = nullptr;
        sim.Faults() = Form();
        c.change();
        ASSERT_TRUE(c.read()) << core->GetLastError();
        c.expectCurrent();
        Idle(6000);
    }
}

// A whole session with every operation of the program against the panel answering in the run's
// form, on a clean line and against a panel that refuses every 7th (or 2nd) request and damages
// the first copy of every 5th (or 2nd) answer, treating a repeated request either way: each
// operation succeeds and every value taken equals what the panel holds.
TEST_P(FaultTest, EveryOperationTakesThePanelsValues) {
    using Faults = panelsim::SimFaults;
    const struct Panel {
        const char* name;
        std::function<void(Faults&)> set;
        bool faulty;
    } panels[] = {
        {"a clean line", [](Faults&) {}, false},
        {"NAK every 7th request, every 5th answer damaged, repeats acknowledged only",
         [](Faults& f) { f.nakEvery = 7, f.badCrcAnswerEvery = 5; }, true},
        {"NAK every 7th request, every 5th answer damaged, repeats answered again",
         [](Faults& f) { f.nakEvery = 7, f.badCrcAnswerEvery = 5, f.repeatsAnsweredAgain = true; }, true},
        // As hard as such a panel gets: the repeat after each NAK, and after each damaged answer, passes.
        {"NAK every 2nd request, every 2nd answer damaged", [](Faults& f) { f.nakEvery = 2, f.badCrcAnswerEvery = 2; }, true},
    };
    // The NAKs the panel sent and the damaged frames it got NAKs for.
    const auto naks = [this] {
        return std::count_if(sim.Events().begin(), sim.Events().end(), [](const panelsim::SimEvent& e) {
            return (e.kind == panelsim::SimEvent::Sent || e.kind == panelsim::SimEvent::ReceivedFrame) && !e.bytes.empty() && e.bytes[0] == 0x15;
        });
    };
    const auto runSession = [&] {
        panelsim::SimComponent& panel = sim.Central();
        CEstat& estat = Central().GetEstat();
        const TreeItemId centralItem = ItemOf([this](const CTreeIndex& index, TreeItemId i) {
            return index.GetKind(i) == TreeNodeComponent && index.GetComponent(i) == &Central();
        });
        const TreeItemId accessItem = ItemOf([this](const CTreeIndex& index, TreeItemId i) {
            return index.GetGrup(i) == Central().FindGrup("G01");
        });
        const TreeItemId tableItem = ItemOf([this](const CTreeIndex& index, TreeItemId i) {
            return index.GetGrupFlash(i) == Table();
        });
        auto expectCodes = [this](CGrup* grup, std::uint8_t address) {
            ForEachCode(grup, address, [](CCodi& codi, const Bytes& held) { EXPECT_EQ(BytesOf(codi), held) << "code " << codi.GetId(); });
        };

        // Connect with login, on TCP/IP.
        ASSERT_TRUE(core->Disconnect()) << core->GetLastError();
        CDades& dades = core->GetInstalacio().GetDades();
        dades.SetTipusConexio(ConexioTcpIp);
        dades.SetIpDest("127.0.0.1");
        dades.SetIpPort(4000);
        ASSERT_TRUE(core->GetConexio().AttachTransport(&pipe.LinkEnd()));
        ASSERT_TRUE(core->Connect()) << core->GetLastError();
        EXPECT_TRUE(sim.LoggedIn());

        // Receive the whole central.
        ResetValues();
        ASSERT_TRUE(core->Receive(centralItem)) << core->GetLastError();
        expectCodes(Central().GetRootGrup(), 0x01);
        ExpectOnlyPanelValues(kUsers);
        ExpectOnlyPanelValues(kSingle);

        // Send, then verify: equal, then a difference in the panel.
        Single()->SetValue("1357");
        for (int i = 0; i < Users()->GetCodiCount(); ++i) Users()->GetCodi(i)->SetValue(Hex2(i + 1) + "67");
        ASSERT_TRUE(core->Send(accessItem)) << core->GetLastError();
        userTail_ = 0x67;
        ExpectOnlyPanelValues(kSingle);
        for (int i = 0; i < Users()->GetCodiCount(); ++i)
            EXPECT_EQ(panel.EepromBytes(static_cast<std::uint32_t>(0x10 + 2 * i), 2), (Bytes{static_cast<std::uint8_t>(i + 1), 0x67}))
                << "user " << i;
        ASSERT_TRUE(core->Verify(accessItem)) << core->GetLastError();
        FillUsers(0x68);
        EXPECT_FALSE(core->Verify(accessItem));
        EXPECT_EQ(core->GetLastError().rfind("Diferencias verificando el código ", 0), 0u) << core->GetLastError();

        // The status read: status, clock, event pointer; the measures, outputs, relays and radio.
        panel.status = {0x81, 0, 0x02, 0, 0x10, 0, 0x05, 0x40, 0, 0};
        panel.SetRam(0x0003, 0, Bytes{11, 22, 33, 4, 5, 26});
        estat.SetEventPointer(3);
        ASSERT_TRUE(core->ReceiveStatus(false)) << core->GetLastError();
        EXPECT_EQ(estat.GetAreaStatus(), 0x05);
        EXPECT_EQ(estat.GetPanelStatus(), 0x40);
        EXPECT_TRUE(estat.IsZoneDetect(0));
        EXPECT_TRUE(estat.IsZoneOmit(4));
        EXPECT_EQ(Bytes(estat.GetClock().begin(), estat.GetClock().end()), (Bytes{11, 22, 33, 4, 5, 26}));
        EXPECT_EQ(estat.GetEventPointer(), 8 + kRecords);
        struct Reading {
            const char* name;
            std::uint16_t variable;
            int count;
            CMesura* (CEstat::*find)(int) const;
            std::function<bool()> read;
        } readings[] = {
            {"measures", 0x0010, estat.GetMesuraCount(), &CEstat::FindMesura, [this] { return core->ReceiveMesures(); }},
            {"outputs", 0x0006, estat.GetOutputCount(), &CEstat::FindOutput, [this] { return core->ReceiveOutputs(); }},
            {"relays", 0x0032, estat.GetRelayCount(), &CEstat::FindRelay, [this] { return core->ReceiveRelays(); }},
        };
        for (const Reading& r : readings) {
            SCOPED_TRACE(r.name);
            ASSERT_GT(r.count, 0);
            Bytes held;
            for (int i = 0; i < r.count; ++i) held.push_back(static_cast<std::uint8_t>(0x31 + 3 * i));
            panel.SetRam(r.variable, 0, held);
            ASSERT_TRUE(r.read()) << core->GetLastError();
            for (int i = 0; i < r.count; ++i) {
                const CMesura* m = (estat.*r.find)(i);
                if (m) {
                    EXPECT_EQ(m->GetRaw(), held[static_cast<std::size_t>(i)]) << "offset " << i;
                }
            }
        }
        if (estat.GetRadioZoneCount() >= 2) {
            estat.SetRadioFlags(Bytes(static_cast<std::size_t>(estat.GetRadioZoneCount() / 2), 0x00));
            panel.SetRam(0x0016, 0, Bytes(static_cast<std::size_t>(estat.GetRadioZoneCount() / 2), 0xFF));
            ASSERT_TRUE(core->ReceiveRadio()) << core->GetLastError();
            for (int zone = 0; zone < estat.GetRadioZoneCount(); ++zone)
                EXPECT_TRUE(estat.GetRadioFlag0(zone) && estat.GetRadioFlag3(zone)) << "radio zone " << zone;
        }

        // Commands: arm, bypass, output and relay, phone test.
        ASSERT_TRUE(core->SendAreaCommand(0x02, true)) << core->GetLastError();
        EXPECT_EQ(panel.status[6], 0x07);
        EXPECT_EQ(estat.GetAreaStatus(), 0x07);
        const Bytes mask{0x01, 0x00};
        ASSERT_TRUE(core->SendZoneCommand(mask, 16)) << core->GetLastError();
        EXPECT_EQ(panel.status[4], 0x11);
        EXPECT_TRUE(estat.IsZoneOmit(0));
        // A bypass of a zone another keypad bypassed meanwhile (the record does not know yet) leaves
        // it bypassed: the command reads the panel first. Restoring two zones restores both.
        panel.status[4] |= 0x02;
        ASSERT_TRUE(core->SendZoneBypass({false, true}, true)) << core->GetLastError();
        EXPECT_EQ(panel.status[4], 0x13);
        ASSERT_TRUE(core->SendZoneBypass({true, true}, false)) << core->GetLastError();
        EXPECT_EQ(panel.status[4], 0x10);
        EXPECT_FALSE(estat.IsZoneOmit(0) || estat.IsZoneOmit(1));
        ASSERT_TRUE(core->SendOutputCommand(1, true)) << core->GetLastError();
        ASSERT_TRUE(core->SendRelayCommand(0, false)) << core->GetLastError();
        EXPECT_EQ(panel.Ram(0x0006, 1), 1);
        EXPECT_EQ(panel.Ram(0x0032, 0), 0);
        ASSERT_TRUE(core->ReceiveOutputs() && core->ReceiveRelays()) << core->GetLastError();
        EXPECT_EQ(estat.FindOutput(1)->GetRaw(), 1);
        EXPECT_EQ(estat.FindRelay(0)->GetRaw(), 0);
        EXPECT_TRUE(core->SendPhoneTest()) << core->GetLastError();

        // The event memory at an address: the 20 new records, in order.
        CEvents& events = Central().GetEvents();
        ResetValues();
        ASSERT_TRUE(core->ReceiveStatus(false)) << core->GetLastError();
        ASSERT_TRUE(Framed(*this, [&] { return core->ReceiveEventLog(); })) << core->GetLastError();
        ExpectOnlyPanelValues(kEvents);
        // The same records in flash, from record 9 (inside a block): records 9 to 27.
        const std::string address = events.GetAddress();
        Bytes flash;
        for (int i = 0; i < 8 + kRecords; ++i) {
            const Bytes record = panel.EepromBytes(static_cast<std::uint32_t>(0x1800 + i * 8), 8);
            flash.insert(flash.end(), record.begin(), record.end());
        }
        for (std::size_t at = 0; at < flash.size(); at += 16)
            panel.SetFlashBlock(static_cast<std::uint16_t>(0x300 + at / 16), Bytes(flash.begin() + static_cast<long>(at),
                                                                                  flash.begin() + static_cast<long>(std::min(flash.size(), at + 16))));
        events.SetFlash("300");
        events.Clear();
        events.SetMyPpe(9);
        ASSERT_TRUE(Framed(*this, [&] { return core->ReceiveEventLog(); })) << core->GetLastError();
        std::vector<int> minutes;
        for (int i = 9; i < 8 + kRecords; ++i) minutes.push_back(i);
        EXPECT_EQ(EventMinutes(), minutes);
        events.SetAddress(address);
        events.Clear();

        // The flash table: read, verify, write.
        ASSERT_TRUE(core->Receive(tableItem)) << core->GetLastError();
        ExpectOnlyPanelValues(kTable);
        ASSERT_TRUE(core->Verify(tableItem)) << core->GetLastError();
        for (int i = 0; i < Table()->GetElements(); ++i) std::fill_n(Table()->GetElementPtr(i), 12, static_cast<unsigned char>(i));
        ASSERT_TRUE(core->Send(tableItem)) << core->GetLastError();
        for (int i = 0; i < Table()->GetElements(); ++i) EXPECT_EQ(PanelElement(i), Bytes(12, static_cast<std::uint8_t>(i))) << i;

        // A flash file.
        Bytes file(40);
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(0x90 + i);
        const std::string path = (dir.Path() / "form.bin").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        CGrupFlash files;
        files.SetAddrBase("900");
        auto fitxer = std::make_unique<CFitxer>();
        fitxer->SetId("F");
        fitxer->SetIndex(3);
        fitxer->SetLong(1);
        fitxer->SetPath(path);
        fitxer->SetSend(true);
        files.AddFitxer(std::move(fitxer));
        ASSERT_TRUE(Framed(*this, [&] { return core->SendGrupFlash(&files); })) << core->GetLastError();
        Bytes written;
        for (int b = 0; b < 3; ++b) {
            const auto block = panel.FlashBlock(static_cast<std::uint16_t>(0x900 + b));
            written.insert(written.end(), block.begin(), block.end());
        }
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 40), file);

        // A keypad's event memory, in flash (a record a block): its five new records, in order.
        CModel* keypad = nullptr;
        for (int i = 0; i < core->GetInstalacio().GetComponentCount(); ++i)
            if (core->GetInstalacio().GetComponent(i)->GetBusDir() == "21") keypad = core->GetInstalacio().GetComponent(i);
        ASSERT_NE(keypad, nullptr);
        CEvents& keyEvents = keypad->GetEvents();
        const auto block = static_cast<std::uint16_t>(HexStringToInt(keyEvents.GetFlash()));
        for (int i = 0; i < 5; ++i) {
            panelsim::SimStoredEvent e;
            e.contactId = "1130";
            e.zone = i + 1;
            e.time = {9, static_cast<std::uint8_t>(40 + i), 0, 14, 6, 24};
            sim.Component(0x21).SetFlashBlock(static_cast<std::uint16_t>(block + i),
                                               panelsim::EventRecord(e, keyEvents.GetTipus(), keyEvents.GetBytesEvent()));
        }
        sim.Component(0x21).SetRam(0x0002, 0x13, Bytes{5, 5, 0});
        keyEvents.Clear();
        keyEvents.SetMyPpe(0);
        const TreeItemId keypadEvents = ItemOf([keypad](const CTreeIndex& index, TreeItemId i) {
            return index.GetKind(i) == TreeNodeEvents && index.GetComponent(i) == keypad;
        });
        ASSERT_TRUE(core->Receive(keypadEvents)) << core->GetLastError();
        ASSERT_EQ(keyEvents.GetCount(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(keyEvents.GetEvent(i)->GetTime().substr(3, 2), std::to_string(40 + i)) << "record " << i;

        // Disconnect: the panel is told (logout) and the link is closed.
        ASSERT_TRUE(core->Disconnect()) << core->GetLastError();
        EXPECT_FALSE(core->IsConnected());
        EXPECT_FALSE(sim.LoggedIn());
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.name);
        FillPanel();
        sim.Faults() = Form();
        p.set(sim.Faults());
        const auto before = naks();
        runSession();
        if (p.faulty) {
            EXPECT_GT(naks() - before, 40) << "the faults struck";
        }
    }
}

// A line that holds, repeats, splits, cuts or drops frames for as long as it likes, on the link
// kinds where installers met it: every operation ends with the panel's values, a send with the
// panel holding what was sent and a command carried out once, or it fails with its reason; and
// what comes next takes only what the panel holds then.
TEST_P(FaultTest, ALineThatHoldsRepeatsOrDropsFramesTakesNoFrameForAnotherRequest) {
    const TreeItemId accessItem = ItemOf([this](const CTreeIndex& index, TreeItemId i) { return index.GetGrup(i) == Central().FindGrup("G01"); });
    CModel* expander = nullptr;
    for (int i = 0; i < core->GetInstalacio().GetComponentCount(); ++i)
        if (core->GetInstalacio().GetComponent(i)->GetBusDir() == "28") expander = core->GetInstalacio().GetComponent(i);
    ASSERT_NE(expander, nullptr);
    const TreeItemId expanderItem = ItemOf([&](const CTreeIndex& index, TreeItemId i) {
        return index.GetKind(i) == TreeNodeComponent && index.GetComponent(i) == expander;
    });
    const TreeItemId eventsItem = ItemOf([this](const CTreeIndex& index, TreeItemId i) {
        return index.GetKind(i) == TreeNodeEvents && index.GetComponent(i) == &Central();
    });
    // Every code a receive of the group reads holds the panel's bytes, or (after a failure) its
    // value from before.
    auto expectGroupTaken = [this](CGrup* grup, std::uint8_t address, bool ok, const std::map<CCodi*, std::string>& before) {
        ForEachCode(grup, address, [&](CCodi& codi, const Bytes& held) {
            const auto was = before.find(&codi);
            EXPECT_TRUE(BytesOf(codi) == held || (!ok && was != before.end() && was->second == codi.GetValue()))
                << "code " << codi.GetId() << ": " << codi.GetValue();
        });
    };
    auto valuesOf = [this](CGrup* grup, std::uint8_t address) {
        std::map<CCodi*, std::string> out;
        ForEachCode(grup, address, [&](CCodi& codi, const Bytes&) { out[&codi] = codi.GetValue(); });
        return out;
    };
    // The central's users (a packed read), whichever component the last operation addressed.
    auto packedRead = [this] {
        core->SetCurrentComponent(&Central());
        return Framed(*this, [&] { return core->ReceiveGrupBlock(Users(), false); });
    };
    auto statusNode = [this] {
        return Framed(*this, [&] { return core->ReceiveStatus(false) && core->ReceiveMesures() && core->ReceiveOutputs(); });
    };
    using Rule = LineRule;
    struct Row {
        const char* name;
        int kind;
        int latencyMs;
        std::vector<Rule> rules;
        std::function<void()> run;
    } rows[] = {
        {"send of G01 on the cable: the second write's acknowledgement 400 ms late, its repeat acknowledged too, "
         "the next write lost",
         ConexioLocal, 150,
         {Rule::FromPanel().Acks().Nth(2).Delay(400), Rule::FromPc().Command(kCmdWriteEeprom).Firsts().Nth(3).Drop()},
         [&] {
             Single()->SetValue("1357");
             for (int i = 0; i < Users()->GetCodiCount(); ++i) Users()->GetCodi(i)->SetValue(Hex2(i + 1) + "67");
             const bool ok = core->Send(accessItem);
             EXPECT_TRUE(ok || !core->GetLastError().empty());
             if (!ok) return;
             ForEachCode(Central().FindGrup("G01"), 0x01, [](CCodi& codi, const Bytes& held) {
                 EXPECT_EQ(BytesOf(codi), held) << "code " << codi.GetId() << " sent but not held";
             });
         }},
        {"receive of the expander on PSTN: the line held 16 s on its first read; then the central's users",
         ConexioModem, 0, {Rule::FromPc().To(0x28).Command(kCmdMemoryRead).Nth(1).HoldLine(16000)},
         [&] {
             const auto before = valuesOf(expander->GetRootGrup(), 0x28);
             const bool ok = core->Receive(expanderItem);
             expectGroupTaken(expander->GetRootGrup(), 0x28, ok, before);
             const bool users = packedRead();
             ExpectOnlyPanelValues(users ? kUsers : kNone);
         }},
        {"receive of G01 on TCP/IP: reads of code 000 held 11 s, answers to code 001's repeats 16 s",
         ConexioTcpIp, 0, {Rule::FromPc().Memory(0x0000).Delay(11000), Rule::FromPanel().Memory(0x0004).Occurrences(2, 99).Delay(16000)},
         [&] {
             const auto before = valuesOf(Central().FindGrup("G01"), 0x01);
             const bool ok = core->Receive(accessItem);
             expectGroupTaken(Central().FindGrup("G01"), 0x01, ok, before);
             ExpectOnlyPanelValues(ok ? kUsers : kNone);
         }},
        {"a failed status read on the cable (measures and outputs held), then the central's users",
         ConexioLocal, 0, {Rule::FromPanel().Memory(0x0010).Delay(9000), Rule::FromPanel().Memory(0x0006).Delay(9000)},
         [&] {
             statusNode();
             const bool users = packedRead();
             ExpectOnlyPanelValues(users ? kUsers : kNone);
         }},
        {"zone bypass of zones 2, 5 and 10 on the cable: the acknowledgement of the last status answer split 1.23 s",
         ConexioLocal, 0,
         {Rule::FromPc().Acks().Following([](const LineFrame& f) { return f.MemoryAddress() == 0x0130; }).Nth(1).Split(1230)},
         [&] {
             const std::array<std::uint8_t, 10> was = sim.Central().status;
             std::vector<bool> picked(16, false);
             picked[1] = picked[4] = picked[9] = true;
             const bool ok = core->SendZoneBypass(picked, true);
             EXPECT_TRUE(ok || !core->GetLastError().empty());
             if (!ok) return;
             EXPECT_EQ(sim.Central().status[4], was[4] | 0x12);
             EXPECT_EQ(sim.Central().status[5], was[5] | 0x02);
             for (int zone : {1, 4, 9}) EXPECT_TRUE(Central().GetEstat().IsZoneOmit(zone)) << "zone " << zone + 1;
         }},
        {"event read: no answer to the event-pointer read", ConexioTcpIp, 0, {Rule::FromPanel().Memory(0x0002).Drop()},
         [&] {
             EXPECT_FALSE(core->Receive(eventsItem));
             EXPECT_EQ(core->GetLastError(), "Timeout");
             EXPECT_TRUE(EventMinutes().empty());
         }},
        {"event read: the clock's answer held 16 s", ConexioTcpIp, 0, {Rule::FromPanel().Memory(0x0003).Nth(1).Delay(16000)},
         [&] {
             const bool ok = core->Receive(eventsItem);
             EXPECT_TRUE(ok || !core->GetLastError().empty());
             if (ok) {
                 EXPECT_EQ(Central().GetEstat().GetEventPointer(), 8 + kRecords);
             }
             ExpectOnlyPanelValues(ok ? kEvents : kNone);
         }},
        {"event read: the first answer of a chunk cut, its repeat split", ConexioTcpIp, 0,
         {Rule::FromPanel().Memory(0x1840).Nth(1).Truncate(5), Rule::FromPanel().Memory(0x1840).Nth(2).Split(3000)},
         [&] {
             const bool ok = core->Receive(eventsItem);
             ExpectOnlyPanelValues(ok ? kEvents : kNone);
         }},
        {"send of the users on GSM: the frame sent without acknowledgement cut", ConexioGsm, 0,
         {Rule::FromPc().Command(kCmdWriteEeprom).Nth(1).Truncate(1)},
         [&] {
             for (int i = 0; i < Users()->GetCodiCount(); ++i) Users()->GetCodi(i)->SetValue(Hex2(i + 1) + "67");
             EXPECT_TRUE(Framed(*this, [&] { return core->SendGrupBlock(Users()); })) << core->GetLastError();
             ForEachCode(Users(), 0x01, [](CCodi& codi, const Bytes& held) { EXPECT_EQ(BytesOf(codi), held) << "code " << codi.GetId(); });
         }},
        {"send of the users on GSM: every frame sent without acknowledgement lost", ConexioGsm, 0,
         {Rule::FromPc().Command(kCmdWriteEeprom).Where([](const LineFrame& f) { return (f.bytes[2] & 0x80) == 0; }).Drop()},
         [&] {
             for (int i = 0; i < Users()->GetCodiCount(); ++i) Users()->GetCodi(i)->SetValue(Hex2(i + 1) + "67");
             sim.ClearEvents();
             EXPECT_FALSE(Framed(*this, [&] { return core->SendGrupBlock(Users()); }));
             EXPECT_EQ(core->GetLastError(), "Diferencias verificando el código " + Users()->GetCodi(0)->GetKpAddress() +
                                                 "\nProceso de verificación detenido aquí.");
             // Written as often as an unacknowledged request is sent: the last frame of each write
             // reaches the panel.
             const auto lastFrames = std::count_if(sim.Events().begin(), sim.Events().end(), [](const panelsim::SimEvent& e) {
                 return e.kind == panelsim::SimEvent::ReceivedFrame && e.bytes.size() > 3 && e.bytes[0] == 0x16 && e.bytes[3] == kCmdWriteEeprom;
             });
             EXPECT_EQ(lastFrames, CAppCore::kSendTries);
         }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        core->GetProtocol().Disconnect();
        sim.Reconnect();
        service.Clear();
        service.line.ClearRules();
        ASSERT_TRUE(ConnectForTest(row.kind));
        sim.Faults() = Form();
        sim.SetLatencyMs(0);
        FillPanel();
        core->SetCurrentComponent(&Central());
        ASSERT_TRUE(core->ReceiveStatus(false)) << core->GetLastError();
        ResetValues();
        sim.SetLatencyMs(row.latencyMs);
        for (const Rule& rule : row.rules) service.line.Add(rule);
        row.run();
        EXPECT_FALSE(core->IsBusy());
        EXPECT_FALSE(core->HasProgress());
        // Then, on the same link with the line mended, a clean read takes the panel's values.
        service.line.ClearRules();
        sim.SetLatencyMs(0);
        Idle(60000);
        FillUsers(0x5A);
        ResetValues();
        EXPECT_TRUE(packedRead()) << core->GetLastError();
        ExpectOnlyPanelValues(kUsers);
    }
}

INSTANTIATE_TEST_SUITE_P(AnswerForms, FaultTest, ::testing::ValuesIn(AnswerForms()),
                         [](const ::testing::TestParamInfo<AnswerForm>& info) { return std::string(info.param.name); });
}  // namespace
