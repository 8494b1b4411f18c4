// The element blocks of a super alignment's geometry ("straight { }", "arc { radius 150 major 0 }",
// ...) read as records: a kind and named fields, one field a line (its keyword, then its value).
// Fields are found by name, in any order; fields that no reader asks for are passed over, and so
// are blocks nested inside an element. A field that a reader needs and that is missing or
// unreadable ends the run with the line and the field's name.
#pragma once

#include "reader/InputLines.h"
#include "reader/LineBlock.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

struct ElementField {
    std::string Name;       // the keyword, upper-cased
    std::string_view Value; // the rest of the line, trimmed, in its own case
    std::size_t Line = 0;   // 0-based input line
};

// A field's name (upper-case, the one messages use) and another name under which exports have
// written it.
struct FieldNames {
    std::string_view Name;
    std::string_view Alias = {};
};

class ElementRecord {
public:
    std::string Kind;     // the block's keyword, upper-cased ("ARC")
    std::size_t Line = 0; // its opening line, 0-based
    std::vector<ElementField> Fields;

    // The first field of this name, or nullptr.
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
    std::string_view Text(FieldNames names) const;

    // "arc", for messages.
    std::string KindName() const;

private:
    const ElementField& Required(FieldNames names) const;
};

// The element blocks directly inside `block`, in file order. Lines between them that open no block
// (blank lines, stray words) are passed over.
std::vector<ElementRecord> ReadElementRecords(const InputLines& lines, const LineBlock& block);

// The lines of a list block (radii, flags): every field of every line inside it, with its line.
struct ListValue {
    std::string Text;
    std::size_t Line = 0; // 0-based
};
std::vector<ListValue> ReadListValues(const InputLines& lines, const LineBlock& block);

} // namespace genioconv
