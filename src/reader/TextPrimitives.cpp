#include "reader/TextPrimitives.h"

#include "base/Basics.h"
#include "base/Windows1252.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace genioconv {

std::string_view TrimLine(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(begin, end - begin);
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = UpperAscii(c);
    return result;
}

std::string_view NextField(std::string_view& line, char separator, std::string& storage) {
    if (line.empty())
        return {};
    line = TrimLine(line);
    std::string_view field;
    if (!line.empty() && line.front() == '"') {
        line.remove_prefix(1);
        storage.clear();
        bool first = true;
        while (!line.empty()) {
            const std::size_t quote = line.find('"');
            if (quote == std::string_view::npos) {
                // Without a closing quote on the first pass the field stays empty; later passes
                // keep what was gathered so far.
                if (first)
                    storage.clear();
                break;
            }
            first = false;
            storage.append(line.substr(0, quote));
            line.remove_prefix(quote + 1);
            if (!line.empty() && line.front() == '"') {
                storage.push_back('"');
                line.remove_prefix(1);
                continue;
            }
            break;
        }
        field = storage;
    } else {
        const std::size_t sep = line.find(separator);
        field = line.substr(0, sep);
        line = sep == std::string_view::npos ? std::string_view() : line.substr(sep);
    }
    if (!line.empty() && line.front() == separator)
        line.remove_prefix(1);
    return TrimLine(field);
}

bool IsNullWord(std::string_view text) {
    text = TrimLine(text);
    return text.size() == 4 && UpperAscii(text[0]) == 'N' && UpperAscii(text[1]) == 'U' &&
           UpperAscii(text[2]) == 'L' && UpperAscii(text[3]) == 'L';
}

namespace {

// A hexadecimal number after its sign: "0x", hexadecimal digits with an optional point, an
// optional binary exponent "p" with an optional sign and decimal digits, then optional blanks.
bool TryReadHexNumber(std::string_view text, bool negative, double& value) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    const std::string_view digits = text.substr(2, end - 2);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        return false;
    double magnitude = 0;
    const auto [ptr, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, std::chars_format::hex);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// Reads a mantissa of decimal digits with an optional point, scaled by 10 to `exponent`, when its
// digits and the power of ten left over allow an exact reading (ScaleExactDecimal). False for any
// other mantissa, which is left to the general reading.
bool ReadShortDecimal(std::string_view mantissa, long exponent, double& value) {
    // At most 19 digits cannot overflow 64 bits.
    if (mantissa.size() > 19)
        return false;
    std::uint64_t digits = 0;
    long fractionDigits = 0;
    bool afterPoint = false;
    for (const char c : mantissa) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        digits = digits * 10 + static_cast<unsigned>(c - '0');
        fractionDigits += afterPoint;
    }
    return ScaleExactDecimal(digits, exponent - fractionDigits, value);
}

} // namespace

bool TryReadNumber(std::string_view text, double& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return TryReadHexNumber(text.substr(i), negative, value);
    const std::size_t mantissaStart = i;
    std::size_t intDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++intDigits;
    std::size_t fracDigits = 0;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++fracDigits;
    }
    // The mantissa needs a digit: ".", "-." and ".e5" are not numbers (a text cut short, or a
    // field that lost its digits, must not read as 0).
    if (intDigits == 0 && fracDigits == 0)
        return false;
    const std::size_t mantissaEnd = i;
    std::size_t numberEnd = i;
    long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        // An exponent mark needs its digits: "1e" and "1e-" are a number cut short, not 1.
        if (i == expStart)
            return false;
        numberEnd = i;
        if (expNegative)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return false;
    if (ReadShortDecimal(text.substr(mantissaStart, mantissaEnd - mantissaStart), exponent, value)) {
        if (negative)
            value = -value;
        return true;
    }
    double magnitude = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + mantissaStart, text.data() + numberEnd, magnitude,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Out of range is either too large (not a number) or too small (it rounds to zero): find
        // the decimal exponent of the first significant digit to tell which.
        long firstDigitExponent = exponent;
        std::size_t k = mantissaStart;
        long position = static_cast<long>(intDigits) - 1;
        while (k < mantissaEnd && (text[k] == '0' || text[k] == '.')) {
            if (text[k] == '0')
                --position;
            ++k;
        }
        firstDigitExponent += position;
        if (firstDigitExponent > 0)
            return false;
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (ec != std::errc() || ptr != text.data() + numberEnd)
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

double ReadNumber(std::string_view text, long line) {
    double value;
    if (TryReadNumber(text, value))
        return value;
    // A damaged file can hold a "number" megabytes long; the message shows its start.
    constexpr std::size_t Shown = 200;
    const std::string shown = EscapeControls(text.size() <= Shown ? text : text.substr(0, Shown)) +
                              (text.size() <= Shown ? "" : "...");
    std::string message = "'" + shown + "' is not a valid floating point value";
    // Values are separated by blanks only: a tab between them joins them into one field.
    if (text.find('\t') != std::string_view::npos)
        message += " (a tab does not separate the values of a line: they must be separated by blanks)";
    throw RunError(message, line);
}

std::string Unquote(std::string_view text) {
    text = TrimLine(text);
    if (text.empty() || text.front() != '"')
        return std::string(text.substr(0, text.find('"')));
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                value.push_back('"'); // a doubled quote stands for one
                ++i;
                continue;
            }
            break; // the closing quote
        }
        value.push_back(text[i]);
    }
    return value;
}

bool IsTrueText(std::string_view text) {
    if (text.empty())
        return false;
    if (text == "1")
        return true;
    const char c = text.front();
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

void SplitFields(std::string_view line, std::vector<std::string>& list) {
    std::string storage;
    for (;;) {
        const std::string_view field = NextField(line, ' ', storage);
        if (field.empty())
            break;
        list.emplace_back(field);
    }
}

PairRow ReadPair(std::string_view line) {
    const std::size_t blank = line.find(' ');
    PairRow row;
    if (blank != std::string_view::npos && !TryReadNumber(line.substr(0, blank), row.A))
        row.A = NullValue;
    const std::string_view second = blank == std::string_view::npos ? line : TrimLine(line.substr(blank + 1));
    if (!TryReadNumber(second, row.B))
        row.B = NullValue;
    return row;
}

} // namespace genioconv
