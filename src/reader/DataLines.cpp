#include "reader/DataLines.h"

#include "base/Basics.h"
#include "reader/LineWords.h"
#include "reader/TextPrimitives.h"

#include <string>

namespace genioconv {

namespace {

// Level attribute value that stands for "no level".
constexpr double NoLevel = -999.0;

// Searches the attribute lines after a string header for the first line whose keyword `matches`
// and reads its first value. Only the keyword counts: a name such as "Chainage markers" is not a
// chainage line. The search ends on the first line that opens a block, after examining it.
template <typename Match>
std::optional<double> ReadAttribute(const InputLines& lines, std::size_t headerIndex, Match matches) {
    LineWords words;
    for (std::size_t i = headerIndex + 1; i < lines.Count(); ++i) {
        words.Split(lines[i]);
        if (matches(words.Keyword())) {
            // A line that names the attribute and gives no value, or null, gives none.
            const std::string_view value = words.FirstValue();
            if (value.empty() || IsNullWord(value))
                return std::nullopt;
            double number = 0;
            if (!TryReadNumber(value, number))
                ReadNumber(value, static_cast<long>(i) + 1); // throws, naming the line
            return number;
        }
        if (words.Opens())
            break;
    }
    return std::nullopt;
}

// A field read as a number; an absent field, or the word null, is nothing.
std::optional<double> OptionalNumber(std::string_view field) {
    if (field.empty() || IsNullWord(field))
        return std::nullopt;
    return ReadNumber(field);
}

// A field read as a number; an absent field, or the word null, is `missing`.
double FieldNumber(std::string_view field, double missing) {
    return field.empty() || IsNullWord(field) ? missing : ReadNumber(field);
}

} // namespace

std::optional<double> ReadStringChainage(const InputLines& lines, std::size_t headerIndex) {
    return ReadAttribute(lines, headerIndex, [](std::string_view keyword) {
        return keyword.find("CHAINAGE") != std::string_view::npos;
    });
}

std::optional<double> ReadStringLevel(const InputLines& lines, std::size_t headerIndex) {
    const std::optional<double> level = ReadAttribute(lines, headerIndex, [](std::string_view keyword) {
        return !keyword.empty() && keyword.back() == 'Z';
    });
    if (level && *level == NoLevel)
        return std::nullopt;
    return level;
}

PointValues ReadPointLine(std::string_view line) {
    std::string storage;
    PointValues point;
    point.X = OptionalNumber(NextField(line, ' ', storage));
    point.Y = OptionalNumber(NextField(line, ' ', storage));
    point.Z = OptionalNumber(NextField(line, ' ', storage));
    return point;
}

void ReadHIPLine(std::string_view line, double& x, double& y, double& radius, double& spiral1,
                 double& spiral2) {
    std::string storage;
    const auto number = [&](double missing) { return FieldNumber(NextField(line, ' ', storage), missing); };
    x = number(NullValue);
    y = number(NullValue);
    radius = number(NullValue);
    if (radius == 0)
        radius = NullValue;
    spiral1 = 0;
    spiral2 = 0;
    // The pairs are recognised only in this order and position: SPIL1 first, then SPIL2.
    if (UpperCase(NextField(line, ' ', storage)) == "SPIL1")
        spiral1 = number(0);
    if (UpperCase(NextField(line, ' ', storage)) == "SPIL2")
        spiral2 = number(0);
}

void ReadVIPLine(std::string_view line, double& chainage, double& level, double& parabolaLength,
                 double& circleValue, std::uint8_t& kind) {
    std::string storage;
    parabolaLength = NullValue;
    chainage = FieldNumber(NextField(line, ' ', storage), NullValue);
    level = FieldNumber(NextField(line, ' ', storage), NullValue);
    if (chainage == NullValue && level == NullValue) {
        kind = 0;
        return;
    }
    const std::string sizeText(NextField(line, ' ', storage));
    if (sizeText.empty() || IsNullWord(sizeText)) {
        circleValue = NullValue;
        kind = 1;
        return;
    }
    // The curve type follows the size; a parabola unless only "CIRCLE" is named.
    const std::string rest = UpperCase(line);
    const bool parabola = Contains(rest, "PARABOLA") || !Contains(rest, "CIRCLE");
    const double size = ReadNumber(sizeText);
    if (parabola) {
        parabolaLength = size;
        kind = size != 0 ? 2 : 1;
    } else {
        circleValue = size;
        kind = size != 0 ? 3 : 1;
    }
}

} // namespace genioconv
