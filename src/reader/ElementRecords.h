// The element blocks of a super alignment's geometry ("straight { }", "arc { radius 150 major 0 }",
// ...) read as records: a kind and named fields, one field a line (its keyword, then its value).
//
// A field is found by its name among the names known for it (ElementFields.h), in any order;
// fields that no reader asks for are passed over, and so are blocks nested inside an element.
// Exporters do not all name the fields alike: where a block's fields carry names that are not
// known for its kind, a value that is not found by name is taken from its place in the block, as
// the 12d layout of that kind orders its lines (the reader is told, so that the user can be).
// A field that a record needs and that cannot be found makes the string unbuildable
// (MissingField); a value that is there but cannot be read as a number ends the run with its line.
#pragma once

#include "reader/InputLines.h"
#include "reader/LineBlock.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

struct ElementField {
    std::string Name;       // the keyword, upper-cased
    std::string_view Value; // the rest of the line, trimmed, in its own case
    std::size_t Line = 0;   // 0-based input line
};

// One value of an element block: the name that messages use (upper-case), the other names that
// exports write for it (upper-case, separated by blanks), and its place among the block's lines
// in the 12d layout (1: the line after the block's opening line). Place 0: the value is only ever
// found by name, as 12d itself marks it by its keyword.
struct FieldNames {
    std::string_view Name;
    std::string_view Aliases = {};
    std::size_t Place = 0;

    bool Names(std::string_view keyword) const;
};

// A required field of an element block that is not there: the string it belongs to cannot be
// built. The message completes "string 'X' was not written: ..." ("its arc at line 32 has no
// radius field").
class MissingField : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ElementRecord {
public:
    std::string Kind;     // the block's keyword, upper-cased ("ARC")
    std::size_t Line = 0; // its opening line, 0-based
    std::vector<ElementField> Fields;
    // Every name known for a field of a block of this kind (from ElementFields.h); fields under
    // other names are the ones a value may be taken from by its place.
    const std::vector<FieldNames>* Known = nullptr;

    // The field of these names; failing that, for a field with a place, the field at that place
    // when the block's names are not the known ones. nullptr when neither.
    const ElementField* Find(FieldNames names) const;

    // A number field that must be there and readable.
    double Number(FieldNames names) const;
    // The same, where the word null (a value left empty) is allowed: nothing then.
    std::optional<double> NumberOrNull(FieldNames names) const;
    // A flag field (1, or a word beginning with T or Y: true); `fallback` when it is not there.
    bool Flag(FieldNames names, bool fallback) const;
    // A flag field that must be there.
    bool RequiredFlag(FieldNames names) const;
    // A text field that must be there, without its quotes.
    std::string Text(FieldNames names) const;

    // "arc", for messages.
    std::string KindName() const;
    // "its arc at line 57": the element named for a warning.
    std::string At() const;

    // True once a value has been taken from its place rather than found by its name.
    bool ReadByPlace() const { return readByPlace_; }
    // The names of the fields that are not known for this kind, lower-case, in block order.
    std::vector<std::string> UnknownNames() const;

private:
    const ElementField& Required(FieldNames names) const;
    bool IsKnown(std::string_view name) const;

    mutable bool readByPlace_ = false;
};

// The element blocks directly inside `block`, in file order, each with the known field names of
// `knownFor(kind)` (nullptr: every name is known). Lines between them that open no block (blank
// lines, stray words) are passed over.
std::vector<ElementRecord>
ReadElementRecords(const InputLines& lines, const LineBlock& block,
                   const std::vector<FieldNames>* (*knownFor)(std::string_view kind) = nullptr);

// What reading a string's element blocks noticed without refusing the string, for the caller to
// pass on as warnings: each with its input line (0-based).
struct ElementNotes {
    struct Note {
        std::size_t Line = 0;
        std::string Text;
    };
    // Elements written otherwise than their records say (an element without a radius at either
    // end, written as a straight).
    std::vector<Note> Warnings;
    // The first block whose values were taken by their place, and what its fields are called.
    std::optional<Note> ReadByPlace;
    // A transition of a type other than the clothoid stopped the reading.
    bool TransitionNotConverted = false;

    // Notes `record` when it was read by place (the first such record only).
    void NoteReadByPlace(const ElementRecord& record);
};

// The lines of a list block (radii, flags): every field of every line inside it, with its line.
struct ListValue {
    std::string Text;
    std::size_t Line = 0; // 0-based
};
std::vector<ListValue> ReadListValues(const InputLines& lines, const LineBlock& block);

} // namespace genioconv
