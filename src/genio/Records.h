// GENIO records: the 23-character number form, fill values, labels and the output buffer.
#pragma once

#include "memory/LargeBlocks.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// Width of one real field of a GENIO record.
inline constexpr std::size_t GenioRealWidth = 23;

// Writes the 23-character GENIO form of a finite value to `out` (exactly 23 characters, no
// terminator): scientific notation with 18 significant digits and an upper-case "E"; a longer text
// keeps its first 19 and last 4 characters. Throws RunError for NaN or infinity, which never
// belong in a GENIO file.
void FormatGenioReal(double value, char* out);
std::string FormatGenioReal(double value);

// `value` itself when it is set; otherwise -999 for a level and 999999.9 for anything else.
double OutputValue(bool isLevel, double value);

// First four characters of the upper-cased name, an initial M made G (the 12D geometry string).
std::string GeometryLabel(std::string_view name);
// First four characters of the upper-cased name with the first made M (the master alignment).
std::string MasterLabel(std::string_view name);

// The labels of an alignment's two strings, which name each other in their headers.
struct AlignmentLabels {
    std::string Geometry;
    std::string Master;

    // The labels that the alignment's name makes.
    static AlignmentLabels Of(std::string_view name) { return {GeometryLabel(name), MasterLabel(name)}; }
};

// The GENIO output: records appended to one growing buffer, each followed by CR LF.
class OutputLines {
public:
    OutputLines() = default;
    // An output that counts its records and keeps none of them, for a conversion made only for
    // its plan drawing: the reals are not even formatted.
    static OutputLines Discarding() {
        OutputLines output;
        output.discard_ = true;
        return output;
    }

    void Add(std::string_view record) {
        if (!discard_) {
            text_.append(record);
            text_.append("\r\n", 2);
        }
        ++count_;
    }
    // Appends one record made of reals, each in the GENIO form, with an optional text tail.
    void AddReals(std::initializer_list<double> values, std::string_view tail = {});
    // Appends every record of another output, in order.
    void AddAll(const OutputLines& other) {
        text_.append(other.text_.data(), other.text_.size());
        count_ += other.count_;
    }

    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Every record with its CR LF, as saved.
    std::string_view Text() const { return text_; }
    // The records without their line ends (for inspection).
    std::vector<std::string> Records() const;
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }

private:
    LargeText text_;
    std::size_t count_ = 0;
    bool discard_ = false;
};

// Fixed records of the file and of its string blocks.
namespace records {
inline constexpr std::string_view RadiusRecord = "017,RADI";
inline constexpr std::string_view EndOfData = "999";
inline constexpr std::string_view Finish = "FINISH  ";
inline constexpr std::string_view Format3D = "001FORMAT(3D23.17)";
inline constexpr std::string_view Order3D = "003,ORDR,4=1,1,2,3,";
inline constexpr std::string_view Format12D = "001FORMAT(3D23.17/3D23.17/2D23.17,4A4)";
inline constexpr std::string_view FormatMaster = "001FORMAT(3D23.17/3D23.17)";
inline constexpr std::string_view OrderMaster = "003,ORDR,4=1,1,2,3,4,5,6";
inline constexpr std::string_view Tail3D = ",    ,5=       0.0,       0.0,    7703";
inline constexpr std::string_view Tail12D = ",5=       0.0,       0.0,  777712";
inline constexpr std::string_view TailMaster = ",5=       0.0,       0.0,    7706";
// Terminators of the 12D and master blocks: fixed texts, not formatted values.
inline constexpr std::string_view AlignmentEnd1 =
    "0.00000000000000000E+000.00000000000000000E+00-9.9900000000000000E+02";
inline constexpr std::string_view AlignmentEnd2 =
    "0.00000000000000000E+000.00000000000000000E+000.00000000000000000E+02";
inline constexpr std::string_view GeometryEnd3 =
    "0.00000000000000000E+000.00000000000000000E+00                ";
} // namespace records

// "GENIO   " and the input file's name without folder and last extension, upper-cased.
std::string HeaderRecord(std::string_view inputPath);

// The input file's name without folder and without its last extension.
std::string BaseName(std::string_view path);

} // namespace genioconv
