/*
 * Turns the blocks nested in a geometry block into records and answers typed questions about their
 * fields. ReadElementRecords collects each element's kind and fields without judging them, so a
 * bad or absent value is only noticed when an accessor asks for it. The accessors all go through
 * Find, which tries names first and then position, and remembers in the record that position was
 * used. NoteReadByPlace turns that memory into a warning, so it has to run after the fields have
 * been asked for. Lines are kept 0-based and become 1-based only in messages.
 */
#include "reader/ElementRecords.h"

#include "base/Basics.h"
#include "reader/LineWords.h"
#include "reader/TextPrimitives.h"

namespace genioconv {

namespace {

long LineNumber(std::size_t index) {
    return static_cast<long>(index) + 1;
}

// A damaged file can hold a value megabytes long; messages show its start.
std::string Shown(std::string_view text) {
    // A text of 201 bytes is shown as its first 200 and three dots; one of exactly 200 is shown
    // whole.
    constexpr std::size_t Limit = 200;
    return text.size() <= Limit ? std::string(text) : std::string(text.substr(0, Limit)) + "...";
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace

bool FieldNames::Names(std::string_view keyword) const {
    if (keyword == Name)
        return true;
    // Compares whole blank-separated words, so part of an alias never matches. With "MAJOR_RADIUS
    // MAJOR_ARC" the first word spans 0 to 12, the next starts at 13 and ends at the text's size,
    // 22, and the step to 23 ends the loop.
    for (std::size_t at = 0; at < Aliases.size();) {
        std::size_t end = Aliases.find(' ', at);
        if (end == std::string_view::npos)
            end = Aliases.size();
        if (Aliases.substr(at, end - at) == keyword)
            return true;
        at = end + 1;
    }
    return false;
}

bool ElementRecord::IsKnown(std::string_view name) const {
    // Without a list of names nothing counts as unknown, which also keeps Find from ever taking a
    // value by place.
    if (!Known)
        return true;
    for (const FieldNames& known : *Known)
        if (known.Names(name))
            return true;
    return false;
}

std::vector<std::string> ElementRecord::UnknownNames() const {
    std::vector<std::string> names;
    for (const ElementField& field : Fields)
        if (!IsKnown(field.Name))
            names.push_back(LowerCase(field.Name));
    return names;
}

const ElementField* ElementRecord::Find(FieldNames names) const {
    for (const ElementField& field : Fields)
        if (names.Names(field.Name))
            return &field;
    // Not there by name: when the block's fields go by other names, the value at the field's place
    // in the 12d layout is taken, provided that what stands there is not a field known by name.
    if (names.Place == 0 || names.Place > Fields.size())
        return nullptr;
    // Places count from 1 over the stored fields, so START_LENGTH with place 3 takes Fields[2].
    // Nested blocks and lines without a keyword were never stored and do not shift the count.
    const ElementField& placed = Fields[names.Place - 1];
    if (IsKnown(placed.Name))
        return nullptr;
    readByPlace_ = true;
    return &placed;
}

std::string ElementRecord::KindName() const {
    return LowerCase(Kind);
}

std::string ElementRecord::At() const {
    return "its " + KindName() + " at line " + std::to_string(Line + 1);
}

const ElementField& ElementRecord::Required(FieldNames names) const {
    if (const ElementField* field = Find(names))
        return *field;
    // This exception type refuses only the string, unlike the RunError that Number throws for an
    // unreadable value.
    throw MissingField(At() + " has no " + LowerCase(names.Name) + " field");
}

double ElementRecord::Number(FieldNames names) const {
    const ElementField& field = Required(names);
    double value = 0;
    if (!TryReadNumber(field.Value, value))
        throw RunError("'" + Shown(field.Value) + "' is not a valid floating point value (the " +
                           LowerCase(names.Name) + " of the " + KindName() + " block)",
                       LineNumber(field.Line));
    return value;
}

std::optional<double> ElementRecord::NumberOrNull(FieldNames names) const {
    const ElementField& field = Required(names);
    // Null is tested before Number, which would otherwise try to parse the word as a number.
    if (IsNullWord(field.Value))
        return std::nullopt;
    return Number(names);
}

bool ElementRecord::Flag(FieldNames names, bool fallback) const {
    const ElementField* field = Find(names);
    // The fallback covers only an absent field; one that is present with a text that is not true
    // gives false.
    return field ? IsTrueText(field->Value) : fallback;
}

bool ElementRecord::RequiredFlag(FieldNames names) const {
    return IsTrueText(Required(names).Value);
}

std::string ElementRecord::Text(FieldNames names) const {
    return Unquote(Required(names).Value);
}

std::vector<ElementRecord>
ReadElementRecords(const InputLines& lines, const LineBlock& block,
                   const std::vector<FieldNames>* (*knownFor)(std::string_view kind)) {
    std::vector<ElementRecord> records;
    LineWords words;
    for (std::size_t k = block.First(); k < block.End();) {
        words.Split(lines[k]);
        if (!words.Opens()) {
            ++k; // not an element block
            continue;
        }
        const LineBlock element = NestedBlockAt(lines, k);
        ElementRecord& record = records.emplace_back();
        // Kind is copied before the fields are read, because the inner loop splits other lines
        // into the same words object.
        record.Kind = std::string(words.HeaderWords());
        record.Line = k;
        if (knownFor)
            record.Known = knownFor(record.Kind);
        for (std::size_t f = element.First(); f < element.End();) {
            words.Split(lines[f]);
            if (words.Opens()) {
                // Jumping past the whole nested block keeps its lines from being taken as fields
                // of this element.
                f = NestedBlockAt(lines, f).After(); // a block inside an element: not one of its fields
                continue;
            }
            if (!words.Keyword().empty() && !words.Closes())
                record.Fields.push_back({std::string(words.Keyword()), words.Rest(), f});
            ++f;
        }
        k = element.After();
    }
    return records;
}

void ElementNotes::NoteReadByPlace(const ElementRecord& record) {
    // Later records leave the first note untouched, so a string gets at most one such warning.
    if (ReadByPlace || !record.ReadByPlace())
        return;
    std::string names;
    for (const std::string& name : record.UnknownNames())
        names += (names.empty() ? "" : ", ") + Shown(name);
    ReadByPlace = Note{record.Line, "the fields of " + record.At() + " go by names that are not known (" +
                                        names + "); their values were read by position"};
}

std::vector<ListValue> ReadListValues(const InputLines& lines, const LineBlock& block) {
    std::vector<ListValue> values;
    std::vector<std::string> fields;
    for (std::size_t k = block.First(); k < block.End(); ++k) {
        // The strings left from the previous line have been moved from and must go before the next
        // split. Two fields on one line become two values with the same k.
        fields.clear();
        SplitFields(TrimLine(lines[k]), fields);
        for (std::string& field : fields)
            values.push_back({std::move(field), k});
    }
    return values;
}

} // namespace genioconv
