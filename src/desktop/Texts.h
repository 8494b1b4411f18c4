// The texts of the desktop windows that both programs show, each in one place.
#pragma once

#include <array>
#include <string_view>

namespace genioconv::texts {

inline constexpr const char* MainTitle = "Convert 12d ASCII File to Mx Road GENIO file";
inline constexpr const char* SelectionTitle = "Select the 12d Model Data to be Written to GENIO Road File";
inline constexpr const char* SelectionLabel =
    "Select the appropriate 12d models (layers) containing road strings. The model names highlighted in "
    "red contain master alignment strings.";
inline constexpr const char* FilterCue = "Filter (Ctrl+F)";
inline constexpr const char* FilterTip = "Shows only the models whose names hold this text";
// Of several files, under the list: the ticks of this file serve the files after it.
inline constexpr const char* SameForOthers = "&Same models for the other files";
inline constexpr const char* SaveTitle = "Save GENIO File";
inline constexpr const char* FolderTitle = "Folder for the GENIO Files";
inline constexpr const char* OutputNameTitle = "Specify output file name";
inline constexpr const char* Converting = "Converting the chosen models...";
inline constexpr const char* Saving = "Saving the GENIO file...";
inline constexpr const char* PlanWaiting = "Drawing the plan...";
inline constexpr const char* PlanEmpty = "No plan to show";
inline constexpr const char* PlanStopsAt = "The plan stops at ";
inline constexpr const char* PlanTip =
    "The ticked models in plan: the wheel or + and - zoom, dragging or the arrow keys move, a double-click "
    "or Home fits all, a click names a string and the place on it";
inline constexpr const char* OpenFolder = "Open &Folder";
inline constexpr const char* SaveDetails = "&Save Details...";
inline constexpr const char* SaveDetailsTitle = "Save the Details";
inline constexpr const char* NothingSavedKeepData =
    "Nothing was saved; the converted data is kept. Choose another name.";

// The file types a conversion may be saved as, in the save dialogs of both programs: what the
// filter list shows, its patterns (separated by ";") and the extension a name typed without one
// is given while that type is selected. The first is the one offered. A name's extension says the
// format written (".xml" LandXML, any other GENIO).
struct SaveType {
    std::string_view Label;
    std::string_view Patterns;
    std::string_view Extension; // without its dot
};
inline constexpr std::array<SaveType, 2> SaveTypes = {{
    {"GENIO files", "*.mos;*.inp;*.crd", "mos"},
    {"LandXML 1.2 files", "*.xml", "xml"},
}};

} // namespace genioconv::texts
