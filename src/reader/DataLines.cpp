#include "reader/DataLines.h"

#include "base/Basics.h"
#include "reader/LineWords.h"
#include "reader/TextPrimitives.h"

#include <cstdint>
#include <cstring>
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

namespace {

// A plain decimal at `p`: an optional minus, digits with an optional point, at least one digit, at
// most 19 characters after the sign, read exactly (ScaleExactDecimal) as TryReadNumber reads it.
// Gives the character after it, or nullptr when the text there is not such a decimal.
const char* ReadPlainDecimal(const char* p, const char* end, double& value) {
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* const start = p;
    std::uint64_t digits = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10)
        digits = digits * 10 + static_cast<unsigned char>(*p++ - '0');
    auto digitCount = static_cast<std::size_t>(p - start);
    long fraction = 0;
    if (p < end && *p == '.') {
        const char* const fractionStart = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10)
            digits = digits * 10 + static_cast<unsigned char>(*p++ - '0');
        fraction = static_cast<long>(p - fractionStart);
        digitCount += static_cast<std::size_t>(fraction);
    }
    // Up to 19 characters cannot overflow 64 bits; more are left to the general reading.
    if (digitCount == 0 || p - start > 19 || !ScaleExactDecimal(digits, -fraction, value))
        return nullptr;
    if (negative)
        value = -value;
    return p;
}

} // namespace

PlainPointLine ReadPlainPointLine(const char* line, const char* end) {
    PlainPointLine result;
    const char* p = line;
    while (p < end && *p != '\n' && static_cast<unsigned char>(*p) <= 32)
        ++p;
    if (p == end || *p == '\n') {
        result.Is = PlainPointLine::Blank;
        result.End = p;
        return result;
    }
    for (std::size_t k = 0;; ++k) {
        p = ReadPlainDecimal(p, end, result.Values[k]);
        if (p == nullptr) {
            result.Count = 0;
            return result;
        }
        result.Count = static_cast<int>(k) + 1;
        if (p == end || *p == '\n')
            break;
        if (*p != ' ')
            return result;
        if (k == 2) {
            // What follows the third value is not read.
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = lineEnd == nullptr ? end : static_cast<const char*>(lineEnd);
            break;
        }
        while (p < end && *p == ' ')
            ++p;
        if (p == end || *p == '\n')
            break;
    }
    result.Is = PlainPointLine::Point;
    result.End = p;
    return result;
}

HipRow ReadHIPLine(std::string_view line) {
    std::string storage;
    const auto number = [&](double missing) { return FieldNumber(NextField(line, ' ', storage), missing); };
    HipRow row;
    row.X = number(NullValue);
    row.Y = number(NullValue);
    row.Radius = number(NullValue);
    if (row.Radius == 0)
        row.Radius = NullValue;
    // The pairs are recognised only in this order and position: SPIL1 first, then SPIL2.
    if (UpperCase(NextField(line, ' ', storage)) == "SPIL1")
        row.Spiral1 = number(0);
    if (UpperCase(NextField(line, ' ', storage)) == "SPIL2")
        row.Spiral2 = number(0);
    return row;
}

VipRow ReadVIPLine(std::string_view line) {
    std::string storage;
    VipRow row;
    row.Chainage = FieldNumber(NextField(line, ' ', storage), NullValue);
    row.Level = FieldNumber(NextField(line, ' ', storage), NullValue);
    if (row.Chainage == NullValue && row.Level == NullValue)
        return row; // no point: the carried circle value stays
    const std::string sizeText(NextField(line, ' ', storage));
    if (sizeText.empty() || IsNullWord(sizeText)) {
        // A point without a curve clears the carried circle value.
        row.Kind = vkGradeChange;
        row.CircleValue = NullValue;
        return row;
    }
    // The curve type follows the size; a parabola unless only "CIRCLE" is named.
    const std::string rest = UpperCase(line);
    const bool parabola = Contains(rest, "PARABOLA") || !Contains(rest, "CIRCLE");
    const double size = ReadNumber(sizeText);
    if (parabola) {
        row.ParabolaLength = size;
        row.Kind = size != 0 ? vkParabola : vkGradeChange;
    } else {
        row.CircleValue = size;
        row.Kind = size != 0 ? vkCircle : vkGradeChange;
    }
    return row;
}

} // namespace genioconv
