// The lexical conventions of 12d ASCII text and the field primitives that every reader shares.
#pragma once

#include "base/Basics.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace genioconv {

// Removes the characters of code 32 or less (blank, tab, line controls) at both ends.
std::string_view TrimLine(std::string_view text);

// Upper-cases the ASCII letters a to z only; every other byte stays as it is.
inline char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string UpperCase(std::string_view text);

// Keywords are found as substrings of the upper-cased line, anywhere in it.
inline bool Contains(std::string_view upperLine, std::string_view keyword) {
    return upperLine.find(keyword) != std::string_view::npos;
}
inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Takes the next field from the front of `line`, which it shortens. Fields are separated by one or
// more separators; a field that begins with a double quote runs to the next double quote, and two
// double quotes in a row inside it stand for one. Returns an empty field when the line holds no
// more fields, or when a quoted field has no closing quote (the line then keeps the text after
// the opening quote). The result views `line`'s text, or `storage` for a quoted field.
std::string_view NextField(std::string_view& line, char separator, std::string& storage);

// Reads a number written with "." as decimal separator: optional blanks, an optional sign, digits,
// optionally "." and digits, optionally "E" with an optional sign and digits, optional blanks.
// The mantissa needs at least one digit and an "E" needs digits after it: ".", "-.", ".e5", "1e" and
// "1e-" are not numbers. Throws RunError with the message "'text' is not a valid floating point
// value" on anything else, including a value too large for a double; control characters of the
// text are shown escaped, and a tab in it is said to be no separator. Never touches the process
// locale. `line`, when known, is the 1-based input
// line that the error names.
double ReadNumber(std::string_view text, long line = -1);
// The same syntax without the error: false when the text is not a number.
// Both also take C99 hexadecimal numbers ("0x1.8p+3", optional sign, optional binary exponent),
// converted exactly.
bool TryReadNumber(std::string_view text, double& value);

// The decimal digits * 10^power, when the digits make an integer of at most 2^53 and the power
// lies within 10^-22 to 10^22, as the coordinates of a survey do: both are then doubles without
// rounding, and one multiplication or division rounds the exact value once, to the nearest double,
// as any correct reading does. False for any other (the general reading's), and where arithmetic
// runs in a wider precision (the x87 unit) and is rounded to a double only later.
inline bool ScaleExactDecimal(std::uint64_t digits, long power, double& value) {
#if FLT_EVAL_METHOD == 0
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits > (std::uint64_t{1} << 53) || power < -22 || power > 22)
        return false;
    const auto whole = static_cast<double>(digits);
    value = power >= 0 ? whole * PowersOfTen[power] : whole / PowersOfTen[-power];
    return true;
#else
    (void)digits, (void)power, (void)value;
    return false;
#endif
}

// True for the word "null" in any letter case: current exports write it where a value is missing.
bool IsNullWord(std::string_view text);

// A value as it is meant: the text, trimmed; a quoted value ("Kerbs ""North"" side") without its
// quotes, each doubled quote inside standing for one, up to its closing quote; an unquoted one cut
// before a double quote. The one rule for quoted text, as LineWords reads a line's words.
std::string Unquote(std::string_view text);

// True for "1" and for a text beginning with T, t, Y or y.
bool IsTrueText(std::string_view text);

// Appends every field of the line to the list, stopping at the first empty field.
void SplitFields(std::string_view line, std::vector<std::string>& list);

// The two numbers of a two-value data line: the text before the first blank and the text after it.
// Each one that cannot be read is NullValue; a line without a blank gives A = NullValue and B the
// number of the whole line, and a line of three values B = NullValue (the last two are not one
// number).
struct PairRow {
    double A = NullValue;
    double B = NullValue;
};
PairRow ReadPair(std::string_view line);

} // namespace genioconv
