// The forms in which a panel may answer, which the program must all take: the fault tables, the
// late-answer sweep and the whole-operation fuzz target run over each.
#pragma once

#include <functional>
#include <vector>

#include "panelsim.h"

namespace faultcases {

// A form in which the panel answers: what it sets in the simulated panel's fault set.
struct AnswerForm {
    const char* name;
    std::function<void(panelsim::SimFaults&)> set;
};

// Every form the program must take. One row per form.
inline std::vector<AnswerForm> AnswerForms() {
    using Faults = panelsim::SimFaults;
    return {
        {"Usual", [](Faults&) {}},
        {"MemoryReadsAnsweredWithF0", [](Faults& f) { f.memoryAnswersF0 = true; }},
        {"EepromReadsAnsweredWithB1", [](Faults& f) { f.eepromAnswersB1 = true; }},
        {"MemoryAnswersByte2Zero", [](Faults& f) { f.memoryByte2 = 0; }},
        {"MemoryAnswersByte2Other", [](Faults& f) { f.memoryByte2 = 0xA5; }},
        {"BlockAnswersWithoutEcho", [](Faults& f) { f.blockAnswersNoEcho = true; }},
        // The panel never hears the first acknowledgement of a frame and sends each one again.
        {"LostAcknowledgements", [](Faults& f) { f.lostAcks = 1 << 30; }},
        {"AllFormsAtOnce", [](Faults& f) {
             f.memoryAnswersF0 = f.eepromAnswersB1 = f.blockAnswersNoEcho = f.repeatsAnsweredAgain = true;
             f.memoryByte2 = 0x77;
             f.lostAcks = 1 << 30;
         }},
        // A request the program repeats is answered again (it is never carried out twice). Last,
        // so that the fuzz target's inputs keep the forms they had.
        {"RepeatsAnsweredAgain", [](Faults& f) { f.repeatsAnsweredAgain = true; }},
    };
}

}  // namespace faultcases
