// One 12d string of a ticked model turned into its GENIO records.
#pragma once

#include "convert/Progress.h"
#include "convert/UserInterface.h"
#include "genio/Records.h"
#include "genio/StringLabels.h"
#include "genio/StringNames.h"
#include "plan/Plan.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace genioconv {

class SideThread;

// What the strings of one output share.
struct ConversionState {
    // 0 while the 3D point format is the one in force; any other value makes the next point string
    // declare it again (4 at the start, 3 after a 12D geometry string, 2 after a master string).
    std::uint8_t FormatState = 4;
    // Number for the next unnamed string: Auto1, Auto2, ...
    long AutoCounter = 1;
    StringNames Names;
    // The labels the strings of the output hold (made unique when asked for).
    StringLabels Labels;
    // Set once the input has been told that element values were read by their place in a block:
    // said once per input. Cleared when the next input begins.
    bool ReadByPlaceNoted = false;
    // Told of the input lines passed, so that the user sees a large file advance.
    ProgressMeter Progress;
    // When set, every string written is also handed over for the plan drawing, under the model
    // being walked.
    PlanCollector* Plan = nullptr;
    std::string ModelName;
    // When set, the run ends (RunCancelled) soon after it turns true: a conversion in the
    // background that is no longer wanted.
    const std::atomic<bool>* Stop = nullptr;
    // When set, large blocks of points are converted on both cores: a part of each on this thread
    // beside the converting one (same records, same order).
    SideThread* Side = nullptr;
    // The records the side thread converts, one output per piece of a round, before they follow
    // the converting thread's: kept from string to string, so that their room is made once.
    std::vector<OutputLines> SideRecords;
};

struct StringOutcome {
    std::string Name;                    // the name as read, or the Auto name given to it
    bool Wrote = false;                  // at least one string block was written
    std::string Reason;                  // why nothing was written, when nothing was
    DropKind Kind = DropKind::NoPoints;  // and what kind of reason it is
    std::vector<StringWarning> Warnings; // about what was written (Model left for the caller)
};

// Tells `labels` the labels that the string of kind `kind` whose header line is at `header` asks
// for when it is written, as ConvertString makes them from its name (an unnamed string's name
// begins "Auto"). Reads the header and the lines up to its name.
void ForeseeLabels(const InputLines& lines, std::size_t header, TStringKind kind, StringLabels& labels);

// Converts the string whose header line is at `index`, appending its records to `output`.
// On return `index` is the string's last line. Throws RunError, with the input line, when a value
// of the string cannot be read. A string whose values read but cannot make the geometry they
// describe writes nothing, and the outcome says why.
StringOutcome ConvertString(const InputLines& lines, std::size_t& index, ConversionState& state,
                            OutputLines& output);

} // namespace genioconv
