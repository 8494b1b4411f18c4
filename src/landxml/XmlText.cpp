#include "landxml/XmlText.h"

#include "base/Basics.h"
#include "base/Windows1252.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace genioconv {

void AppendXmlNumber(std::string& out, double value) {
    if (value == NullValue || !std::isfinite(value))
        throw RunError("A value of the LandXML output is not set");
    char text[32]; // the longest shortest form, -2.2250738585072014e-308, has 24 characters
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc())
        throw RunError("A value of the LandXML output cannot be written");
    out.append(text, end);
}

namespace {

// The length of the UTF-8 sequence that starts at text[i] and the code point it holds; 0 when the
// bytes there are no well-formed sequence (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a value past U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// A character that an XML 1.0 document may hold.
bool XmlCharacter(std::uint32_t cp) {
    if (cp < 0x20)
        return cp == 0x9 || cp == 0xA || cp == 0xD;
    return cp != 0xFFFE && cp != 0xFFFF;
}

} // namespace

void AppendXmlAttribute(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = DecodeUtf8(utf8, i, cp);
        if (length == 0 || !XmlCharacter(cp)) {
            out.push_back('?');
            i += length == 0 ? 1 : length;
            continue;
        }
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out.append(utf8.substr(i, length));
            break;
        }
        i += length;
    }
}

std::string LandXmlName(std::string_view windows1252) {
    return Windows1252ToUtf8(windows1252);
}

} // namespace genioconv
