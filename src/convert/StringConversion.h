// One 12d string of a ticked model turned into its GENIO records, in two halves:
// - converting it (ConvertString), which needs nothing of the strings before it and may run on any
//   thread: its records go to StringRecords, with steps where they need what the output's strings
//   share (the format declaration in force, a label, an entry of the names table, a warning);
// - writing it in file order (RecordWriter), which holds what the strings of one output share and
//   takes each string's records and steps in turn, as they are made (a string converted by the
//   writing thread itself) or later (one converted ahead of its turn on another thread).
#pragma once

#include "convert/ConversionWorkers.h"
#include "convert/Progress.h"
#include "convert/UserInterface.h"
#include "genio/Records.h"
#include "genio/StringLabels.h"
#include "genio/StringNames.h"
#include "geometry/HorizontalAlignment.h"
#include "geometry/VerticalAlignment.h"
#include "plan/Plan.h"
#include "reader/InputLines.h"
#include "reader/Scanning.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// A convertible string as the walk over the chosen models finds it.
struct StringJob {
    std::size_t Header = 0; // its header line
    TStringKind Kind = sk3D;
    std::string Model; // the model it is of
    std::string Name;  // as read, or the Auto name given to it
    bool Draw = false; // what it writes is also handed over for the plan drawing
};

// An unnamed string is named this and a number: Auto1, Auto2, ...
inline constexpr const char* UnnamedPrefix = "Auto";

struct StringOutcome {
    std::string Name;                   // the name as read, or the Auto name given to it
    bool Wrote = false;                 // at least one string block was written
    std::string Reason;                 // why nothing was written, when nothing was
    DropKind Kind = DropKind::NoPoints; // and what kind of reason it is
    std::size_t Last = 0;               // the string's last line: the walk goes on after it
};

// A step of a string's records that needs what the output's strings share, in its place among
// the records (StringRecords keeps them for a string converted ahead of its turn).
struct RecordStep {
    enum Kind : std::uint8_t {
        BeginString,    // Text: the model, Other: the name, Line: the header
        PointHeader,    // a 3D string begins; Text: the label its name makes, Value: claimed
        ClaimAlignment, // the labels of the alignment being written are claimed
        GeometryHeader, // the header of its 12D geometry string
        MasterHeader,   // the header of its master string
        AlignmentNote,  // what there was to say about its labels, at Line
        Warning,        // Text at Line, Value: its WarningKind
        ReadByPlace,    // values read by their place (said once per input), Text at Line
        Name,           // an entry of the names table, Text
        Plan,           // the next of the piece's plan strings is handed over
        EndString,      // the next of the piece's outcomes
        Failure,        // the piece's failure ends it
    };
    Kind What = BeginString;
    std::uint8_t Value = 0;
    std::size_t TextEnd = 0; // bytes of the piece's records that come before the step
    std::size_t RecordsBefore = 0;
    std::size_t Line = 0;
    std::string Text;
    std::string Other;
};

// Records and steps of strings converted ahead of their turn: one piece of them, in order.
struct RecordPiece {
    OutputLines Records;
    std::vector<RecordStep> Steps;
    std::vector<PlanString> Plans;
    std::vector<StringOutcome> Outcomes;
    std::exception_ptr Failure;

    // About what the piece holds in memory.
    std::size_t Bytes() const;
    // Empties the piece, keeping the room its records took.
    void Clear();
};

// Empty pieces kept for the next ones to be filled, so that their memory is made once (and not
// handed back to the system while other threads run: that stops every thread of the program for a
// while on some machines). Shared by the threads.
class RecordPieceRoom {
public:
    // Pieces of about `pieceBytes` of records; at most `most` of them kept.
    RecordPieceRoom(std::size_t pieceBytes, std::size_t most) : pieceBytes_(pieceBytes), most_(most) {}
    // An empty piece, with room for its records unless they are only counted (`discard`).
    RecordPiece Take(bool discard);
    void Keep(RecordPiece&& piece);

private:
    std::mutex mutex_;
    std::vector<RecordPiece> spare_;
    const std::size_t pieceBytes_;
    const std::size_t most_;
};

// What the strings of one output share, and the output they are written to, in file order.
class RecordWriter {
public:
    RecordWriter(bool uniqueLabels, PlanCollector* plan, OutputLines& output);

    OutputLines& Output() { return output_; }
    StringNames& Names() { return names_; }
    StringLabels& Labels() { return labels_; }
    PlanCollector* Plan() const { return plan_; }
    // An input begins: what is said once per input may be said again.
    void BeginInput() { readByPlaceNoted_ = false; }

    // The string after those written so far begins; EndString gives its warnings, in order.
    void BeginString(std::string model, std::string name, std::size_t header);
    std::vector<StringWarning> EndString();

    // The steps of a string, as StringRecords describes them.
    void PointHeader(std::string_view natural, bool claim);
    void ClaimAlignment();
    void GeometryHeader();
    void MasterHeader();
    void AlignmentNote(std::size_t line);
    void Warn(std::size_t line, std::string text, WarningKind kind);
    void ReadByPlace(std::size_t line, std::string text);
    void Name(std::string entry);
    void Plan(PlanString string);

    // Writes a piece of strings converted ahead of their turn, in order. `ended` is told of each
    // string that ends in it, with its warnings, and returns false when the strings after it are
    // not wanted: nothing more of the piece is written. Throws the failure the piece ends with.
    // False when `ended` said so.
    bool
    Replay(RecordPiece& piece,
           const std::function<bool(StringOutcome& outcome, std::vector<StringWarning>& warnings)>& ended);

private:
    // 0 while the 3D point format is the one in force; any other value makes the next point string
    // declare it again (4 at the start, 3 after a 12D geometry string, 2 after a master string).
    std::uint8_t formatState_ = 4;
    StringNames names_;
    StringLabels labels_;
    // Set once the input has been told that element values were read by their place in a block.
    bool readByPlaceNoted_ = false;
    PlanCollector* plan_ = nullptr;
    OutputLines& output_;

    // The string being written.
    std::string model_;
    std::string name_;
    std::size_t header_ = 0;
    std::optional<std::string> pointLabel_; // the label of its point strings, once claimed
    AlignmentLabels alignment_;
    std::string alignmentNote_;
    std::vector<StringWarning> warnings_;
};

// Where ConvertString puts a string's records and steps: straight through a RecordWriter (the
// string is the next one of the output), or kept in pieces for later (it is converted ahead of its
// turn).
class StringRecords {
public:
    // Everything goes to `writer` at once.
    explicit StringRecords(RecordWriter& writer);
    // Everything is kept: whenever about `pieceBytes` of records have gathered, they are handed to
    // `sealed` with the steps among them, and Finish hands over the rest. With `discard` the
    // records are only counted, as by OutputLines::Discarding. The pieces are taken from `room`.
    StringRecords(std::function<void(RecordPiece&&)> sealed, bool discard, std::size_t pieceBytes,
                  RecordPieceRoom& room);
    StringRecords(const StringRecords&) = delete;
    StringRecords& operator=(const StringRecords&) = delete;

    bool Kept() const { return writer_ == nullptr; }

    // Records that need nothing of the strings before them.
    OutputLines& Text() { return *text_; }

    // The steps (see RecordWriter).
    void PointHeader(std::string_view natural, bool claim);
    void ClaimAlignment();
    void GeometryHeader();
    void MasterHeader();
    void AlignmentNote(std::size_t line);
    void Warn(std::size_t line, std::string text, WarningKind kind);
    void ReadByPlace(std::size_t line, std::string text);
    void Name(std::string entry);
    void Plan(PlanString string);

    // Of kept records only: a string begins and ends, a failure ends the strings, and the rest is
    // handed over.
    void BeginString(const StringJob& job);
    void EndString(StringOutcome outcome);
    void Fail(std::exception_ptr failure);
    void Finish();

private:
    RecordStep& Step(RecordStep::Kind what);
    // Hands over the records gathered in `full` with the steps among them; `last`: the last of
    // them.
    void Seal(OutputLines& full, bool last);

    RecordWriter* writer_ = nullptr;
    std::function<void(RecordPiece&&)> sealed_;
    RecordPieceRoom* room_ = nullptr;
    bool discard_ = false;
    RecordPiece piece_;  // the steps, plans and outcomes gathered (the records are in output_)
    OutputLines output_; // the records gathered, handed over in pieces
    OutputLines* text_ = nullptr;
};

// Room for the pieces of large blocks of points that other threads convert for the writing
// thread, kept from block to block so that its memory is made once.
struct PointPieceRoom {
    PointPieceRoom();
    ~PointPieceRoom();
    struct Slots;
    std::unique_ptr<Slots> Held;
};

// A point of a string as it is written: easting, northing, and its level (NullValue: none).
struct StringPoint {
    double X = 0;
    double Y = 0;
    double Z = NullValue;
};

// The geometry of the strings written, in file order, for an output in another format than the
// GENIO records'. Told by the writing thread as each string is written; names are as the file
// holds them (Windows-1252), and as the GENIO names table lists them.
class StringGeometry {
public:
    virtual ~StringGeometry() = default;
    // A block of points of `name`, of the model `model`, written as one string: its points follow
    // in order, in parts, until EndPoints.
    virtual void BeginPoints(const std::string& model, const std::string& name) = 0;
    virtual void Points(const std::vector<StringPoint>& points) = 0;
    virtual void EndPoints() = 0;
    // An alignment written with its plan and profile, its chainage starting at `startChainage`.
    virtual void Alignment(const std::string& model, const std::string& name, const THorizontalAlignment& horizontal,
                           const TVerticalAlignment& vertical, double startChainage) = 0;
};

// What a string converted by the writing thread may use besides its records: the meter of the
// input's progress, other threads that convert the pieces of its large blocks of points (the room
// they use with it), and where its geometry goes when another format is written.
struct WritingHelp {
    ProgressMeter* Progress = nullptr;
    ConversionWorkers* Workers = nullptr;
    PointPieceRoom* Room = nullptr;
    StringGeometry* Geometry = nullptr;
};

// Tells `labels` the labels that the string of kind `kind` whose header line is at `header` asks
// for when it is written, as ConvertString makes them from its name (an unnamed string's name
// begins "Auto"). Reads the header and the lines up to its name.
void ForeseeLabels(const InputLines& lines, std::size_t header, TStringKind kind, StringLabels& labels);

// Converts the string `job` stands for into `records`. The outcome's Last is the string's last
// line. Throws RunError, with the input line, when a value of the string cannot be read. A string
// whose values read but cannot make the geometry they describe writes nothing, and the outcome
// says why. `help` is for strings written straight through a RecordWriter.
StringOutcome ConvertString(const InputLines& lines, const StringJob& job, StringRecords& records,
                            const WritingHelp& help = {});

} // namespace genioconv
