// GENIO records: the 23-character number form, fill values, labels and the output buffer.
#pragma once

#include "memory/LargeBlocks.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace genioconv {

// Width of one real field of a GENIO record.
inline constexpr std::size_t GenioRealWidth = 23;

// Writes the 23-character GENIO form of a finite value to `out` (exactly 23 characters, no
// terminator): scientific notation with 18 significant digits and an upper-case "E"; a longer text
// keeps its first 19 and last 4 characters. Throws RunError for NaN or infinity, which never
// belong in a GENIO file.
void FormatGenioReal(double value, char* out);
// `value` as std::to_chars(out, out + 32, value, std::chars_format::scientific, 17) writes it, byte
// for byte ("3.02371424000000000e+05"), the usual values of a road design much faster. `out` takes
// 32 characters; gives the length written.
std::size_t WriteScientific17(double value, char* out);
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

// Where a streamed output's records go: the file being written. Whatever it throws (a full disk)
// goes up through the record that was being added.
using OutputSink = std::function<void(std::string_view)>;

// The GENIO output: records appended to a buffer, each followed by CR LF. The buffer holds the
// whole output, or, for a streamed output, only the records not yet handed to its sink.
class OutputLines {
public:
    OutputLines() = default;
    // An output that hands its records to `sink` whenever about `piece` bytes of them have
    // gathered, so that memory holds one piece and never the whole output. Flush hands over the
    // rest once the last record is added.
    static OutputLines Streaming(OutputSink sink, std::size_t piece = StreamPiece) {
        OutputLines output;
        output.sink_ = std::move(sink);
        output.piece_ = piece;
        output.text_.reserve(piece + (std::size_t{1} << 16));
        return output;
    }
    static constexpr std::size_t StreamPiece = std::size_t{1} << 20;
    // An output that counts its records and keeps none of them, for a conversion made only for
    // its plan drawing: the reals are not even formatted.
    static OutputLines Discarding() {
        OutputLines output;
        output.discard_ = true;
        return output;
    }
    // An output whose records are handed over, buffer and all, whenever about `piece` bytes of
    // them have gathered (and by Flush): `take` is given this output and takes its records with
    // SwapRecords, leaving it an empty buffer to go on with (one whose room was made before).
    static OutputLines Handing(std::function<void(OutputLines& full)> take, std::size_t piece) {
        OutputLines output;
        output.take_ = std::move(take);
        output.piece_ = piece;
        return output;
    }

    void Add(std::string_view record) {
        ++count_;
        if (!discard_) {
            text_.append(record);
            text_.append("\r\n", 2);
            FlushWhenFull();
        }
    }
    // Appends one record made of reals, each in the GENIO form, with an optional text tail.
    void AddReals(std::initializer_list<double> values, std::string_view tail = {});
    // Appends every record of another output, in order.
    void AddAll(const OutputLines& other) { AddRecords(other.Text(), other.count_); }
    // Appends `count` whole records, each with its CR LF, as another output made them. A streamed
    // output hands a large piece to its sink as it is, after the records gathered before it.
    void AddRecords(std::string_view records, std::size_t count) {
        count_ += count;
        if (sink_ && records.size() >= std::size_t{64} << 10) {
            Flush();
            sink_(records);
            return;
        }
        text_.append(records.data(), records.size());
        FlushWhenFull();
    }
    // Exchanges the records of the two outputs (their text and count), each keeping its own way of
    // handing them over.
    void SwapRecords(OutputLines& other) noexcept {
        text_.swap(other.text_);
        std::swap(count_, other.count_);
    }
    // Hands every record not yet handed over to the sink or the taker (nothing without one).
    void Flush() {
        if (take_) {
            take_(*this);
        } else if (sink_ && !text_.empty()) {
            sink_(std::string_view(text_.data(), text_.size()));
            text_.clear();
        }
    }
    bool IsStreaming() const { return static_cast<bool>(sink_); }
    bool Discards() const { return discard_; }

    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Every record with its CR LF, as saved (of a streamed output, those not handed over yet).
    std::string_view Text() const { return text_; }
    // The records without their line ends (for inspection).
    std::vector<std::string> Records() const;
    // Forgets every record, keeping the room they took.
    void Clear() {
        text_.clear();
        count_ = 0;
    }
    void Reserve(std::size_t bytes) {
        if (!sink_ && !take_)
            text_.reserve(bytes);
    }

private:
    void FlushWhenFull() {
        if (text_.size() >= piece_)
            Flush();
    }

    OutputSink sink_;
    std::function<void(OutputLines&)> take_;
    // Without a sink or a taker the buffer never counts as full.
    std::size_t piece_ = static_cast<std::size_t>(-1);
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
