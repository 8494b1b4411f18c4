// Numbers and names as a LandXML document holds them.
#pragma once

#include <string>
#include <string_view>

namespace genioconv {

// Appends the shortest decimal text that reads back to the same double (std::to_chars without a
// precision, "." whatever the locale): 100, 0.1, 174.012648, 1e+21. A value that is no number of the
// geometry (NullValue, an infinity, NaN) throws RunError: it must never reach the output.
void AppendXmlNumber(std::string& out, double value);

// Appends UTF-8 text for an attribute value between double quotes: &, <, > and " escaped; tab, line
// feed and carriage return as character references, so that a reader keeps them. A byte that
// does not belong to a UTF-8 sequence, and a character that XML 1.0 cannot hold (the other
// controls below U+0020, surrogates, U+FFFE, U+FFFF), becomes "?".
void AppendXmlAttribute(std::string& out, std::string_view utf8);

// A name as the program holds it (Windows-1252) in the UTF-8 that the LandXML writer takes.
std::string LandXmlName(std::string_view windows1252);

} // namespace genioconv
