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

const ElementField* ElementRecord::Find(FieldNames names) const {
    for (const ElementField& field : Fields)
        if (field.Name == names.Name || (!names.Alias.empty() && field.Name == names.Alias))
            return &field;
    return nullptr;
}

std::string ElementRecord::KindName() const {
    return LowerCase(Kind);
}

const ElementField& ElementRecord::Required(FieldNames names) const {
    if (const ElementField* field = Find(names))
        return *field;
    throw RunError("The " + KindName() + " block has no " + LowerCase(names.Name) + " field",
                   LineNumber(Line));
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
    if (IsNullWord(field.Value))
        return std::nullopt;
    return Number(names);
}

bool ElementRecord::Flag(FieldNames names, bool fallback) const {
    const ElementField* field = Find(names);
    return field ? IsTrueText(field->Value) : fallback;
}

bool ElementRecord::RequiredFlag(FieldNames names) const {
    return IsTrueText(Required(names).Value);
}

std::string_view ElementRecord::Text(FieldNames names) const {
    return Unquote(Required(names).Value);
}

std::vector<ElementRecord> ReadElementRecords(const InputLines& lines, const LineBlock& block) {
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
        record.Kind = std::string(words.HeaderWords());
        record.Line = k;
        for (std::size_t f = element.First(); f < element.End();) {
            words.Split(lines[f]);
            if (words.Opens()) {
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

std::vector<ListValue> ReadListValues(const InputLines& lines, const LineBlock& block) {
    std::vector<ListValue> values;
    std::vector<std::string> fields;
    for (std::size_t k = block.First(); k < block.End(); ++k) {
        fields.clear();
        SplitFields(TrimLine(lines[k]), fields);
        for (std::string& field : fields)
            values.push_back({std::move(field), k});
    }
    return values;
}

} // namespace genioconv
