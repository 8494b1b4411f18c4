// Windows-1252, the text of the converter and of GENIO files, shown as UTF-8: names read from the
// input for the user's eyes and for the plan drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace genioconv {

// The 32 code points that Windows-1252 places at bytes 0x80 to 0x9F (0 where the byte is unused
// and maps to the C1 control of the same number).
inline constexpr std::uint16_t Windows1252HighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Converts Windows-1252 text to UTF-8. The five bytes that the code page leaves unused (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 controls of the same number, as the reader maps them.
inline std::string Windows1252ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        std::uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0 && Windows1252HighBlock[c - 0x80] != 0)
            cp = Windows1252HighBlock[c - 0x80];
        if (cp < 0x80) {
            result.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return result;
}

// True when the bytes are well-formed UTF-8 (plain ASCII is).
inline bool IsUtf8(std::string_view text) {
    for (std::size_t k = 0; k < text.size();) {
        const auto c = static_cast<unsigned char>(text[k]);
        const std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3
                                               : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        if (length == 0 || k + length > text.size())
            return false;
        std::uint32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
        for (std::size_t n = 1; n < length; ++n) {
            const auto next = static_cast<unsigned char>(text[k + n]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        k += length;
    }
    return true;
}

// Shows the control characters of Windows-1252 text (codes below 32, 127 and the five unused bytes
// of the high block) as escapes: a tab as \t, any other as \xNN. Text from the input reaches
// messages, the terminal and the list of models this way, so that a byte in a name or a value can
// neither act on the terminal nor hide in what is shown.
inline std::string EscapeControls(std::string_view text) {
    const auto isControl = [](unsigned char c) {
        return c < 32 || c == 127 || (c >= 0x80 && c < 0xA0 && Windows1252HighBlock[c - 0x80] == 0);
    };
    std::string result;
    result.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isControl(c)) {
            result.push_back(ch);
        } else if (c == '\t') {
            result += "\\t";
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            result += "\\x";
            result.push_back(Hex[c >> 4]);
            result.push_back(Hex[c & 15]);
        }
    }
    return result;
}

} // namespace genioconv
