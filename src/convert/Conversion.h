// The conversion call's checks, as every front end makes them, and the call as the desktop
// programs make it. The call itself, its options and its report are public: genioconv/genioconv.h.
#pragma once

#include "convert/Assembly.h"
#include "convert/FileIO.h"
#include "convert/Progress.h"
#include "convert/UserInterface.h"

#include <genioconv/genioconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace genioconv {

// Convert as the public call makes it, but with the names and messages that the report quotes from
// a file left in Windows-1252, as the program holds them everywhere else (the desktop programs show
// them through their own conversion).
// With `into`, the output (one input's, or a merge's) is converted into that scratch file instead
// of the file Output names, which then only names it in its header.
ConversionReport ConvertInProgramText(const ConversionOptions& options, ScratchFile* into = nullptr);

// ListFileModels with the models' names in Windows-1252.
ModelsReport ListFileModelsInProgramText(const std::string& input, bool standardStreams = false);

// The checks a front end makes before it converts, one rule for all of them. Each gives why the
// file may not be used as asked, or an empty text.
// - an input: it must be there, a plain file (not a folder, a device or a pipe: those are read
//   through standard input, StandardStream), readable;
std::string WhyNotReadable(const std::string& input);
// - an output ("output file", "plan file"): never one of the inputs (ReplacesAnInput), never a 12d
//   ASCII file nor named as one (Is12dFile); only a plain file is ever replaced, and only with
//   `force`; its folder must be there.
std::string WhyNotWritable(const std::string& output, const std::vector<std::string>& inputs, bool force,
                           const char* what = "output file");
// Of several inputs, each written under its own name with ".mos" into `folder` (empty: each beside
// itself): the first two (the earlier first) that would be written to one file, or nothing. The
// later would replace the earlier.
std::optional<std::pair<std::size_t, std::size_t>> OutputsClash(const std::vector<std::string>& inputs,
                                                                const std::string& folder);
// True when writing `output` would replace one of `inputs`, however the names are spelled (an input
// named .mos, a link, ".."): never done, whatever else is allowed. `which` gets that input.
bool ReplacesAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string* which = nullptr);

} // namespace genioconv
