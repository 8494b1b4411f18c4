#include "reader/DataLines.h"

#include "base/Basics.h"
#include "reader/TextPrimitives.h"

#include <string>

namespace genioconv {

namespace {

// Level attribute value that stands for "no level".
constexpr double NoLevel = -999.0;

// The first word of a line, upper-cased into `upper`.
std::string_view FirstWordUpper(std::string_view line, std::string& upper) {
    return UpperCaseInto(line.substr(0, line.find(' ')), upper);
}

// Searches the attribute lines after a string header for a keyword and reads the word after it.
// Only a line whose first word holds the keyword is an attribute line for it: a keyword met inside
// another attribute's text (a name such as "Chainage markers") is passed over. `firstWordMatches`
// decides on the upper-cased first word.
template <typename Match>
double ReadAttribute(const InputLines& lines, std::size_t headerIndex, std::string_view keyword,
                     Match firstWordMatches) {
    std::string upper;
    std::string firstWord;
    for (std::size_t i = headerIndex + 1; i < lines.Count(); ++i) {
        const std::string_view line = TrimLine(lines[i]);
        const std::string_view upperLine = UpperCaseInto(line, upper);
        if (Contains(upperLine, keyword) && firstWordMatches(FirstWordUpper(line, firstWord))) {
            const std::string_view value = FirstWordAfter(line, upperLine, keyword);
            return IsNullWord(value) ? NullValue : ReadNumber(value);
        }
        // The search ends on the first line that opens a block, after examining it.
        if (line.find('{') != std::string_view::npos)
            break;
    }
    return NullValue;
}

} // namespace

double ReadStringChainage(const InputLines& lines, std::size_t headerIndex) {
    return ReadAttribute(lines, headerIndex, "CHAINAGE", [](std::string_view word) {
        return word.find("CHAINAGE") != std::string_view::npos;
    });
}

double ReadStringLevel(const InputLines& lines, std::size_t headerIndex) {
    // The keyword is a z followed by a blank; the attribute's first word must end in that z.
    const double level = ReadAttribute(
        lines, headerIndex, "Z ", [](std::string_view word) { return !word.empty() && word.back() == 'Z'; });
    return level == NoLevel ? NullValue : level;
}

// A field read as a number; an absent field, or the word null, is the missing value.
static double FieldNumber(std::string_view field, double missing) {
    return field.empty() || IsNullWord(field) ? missing : ReadNumber(field);
}

void ReadPointLine(std::string_view line, double& x, double& y, double& z) {
    std::string storage;
    double* targets[] = {&x, &y, &z};
    for (double* target : targets)
        *target = FieldNumber(NextField(line, ' ', storage), NullValue);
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
