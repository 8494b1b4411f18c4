#include "genio/Records.h"

#include "base/Basics.h"
#include "geometry/Utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace genioconv {

namespace {

// "00" to "99".
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t PowersOfTen[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL};

// Eight digits of `value` (< 10^8), leading zeros kept.
void WriteEightDigits(std::uint32_t value, char* out) {
    const std::uint32_t high = value / 10000, low = value % 10000;
    std::memcpy(out, DigitPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, DigitPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, DigitPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, DigitPairs + 2 * (low % 100), 2);
}

// The 18 significant digits of `value` rounded as printf's "%.17e" rounds them (to the nearest,
// a tie to the even digit), as std::to_chars(..., scientific, 17) writes them, for the values a
// road design holds: from 1e-5 up to 2^52, where the value times a power of ten up to 10^22 is
// an exact 128-bit product. Gives the length written, or 0 outside that range (the caller then
// asks std::to_chars). `out` takes up to 25 characters.
//
// The value is m 2^e with e < 0; for the decimal exponent k (10^k <= value < 10^(k+1)) the digits
// are m 10^(17-k) / 2^-e, rounded, exactly computed: about four times as fast as the general
// conversion, which is most of the time of writing points.
std::size_t ScientificDigits(double value, char* out) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const int e = biased - 1075; // value = m 2^e
    if (biased == 0 || e >= 0 || e < -127)
        return 0;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    // floor(log10(2^(e+52))), or one less: 78913 / 2^18 lies just under log10(2).
    int k = ((e + 52) * 78913) >> 18;
    // GCC and Clang hold 128-bit integers on 64-bit targets; __extension__ says this is meant.
    __extension__ typedef unsigned __int128 Wide;
    const unsigned shift = static_cast<unsigned>(-e);
    const Wide mask = (Wide{1} << shift) - 1;
    const Wide half = Wide{1} << (shift - 1);
    std::uint64_t digits = 0;
    for (int tries = 0;; ++tries) {
        const int p = 17 - k;
        if (p < 0 || p > 22 || tries == 3)
            return 0;
        // 10^p up to 10^22: 10^19 and above as a product of two.
        const Wide scale = p <= 18 ? Wide{PowersOfTen[p]} : Wide{PowersOfTen[18]} * PowersOfTen[p - 18];
        const Wide product = Wide{m} * scale;
        const Wide whole = product >> shift;
        if (whole >= PowersOfTen[18]) {
            ++k;
            continue;
        }
        if (whole < PowersOfTen[17]) {
            --k;
            continue;
        }
        const Wide rest = product & mask;
        digits = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (digits & 1) != 0))
            ++digits;
        if (digits == PowersOfTen[18]) { // 9.99...95 rounded up to the next power of ten
            digits = PowersOfTen[17];
            ++k;
        }
        break;
    }
    char* o = out;
    if ((bits >> 63) != 0)
        *o++ = '-';
    const std::uint64_t lead = digits / PowersOfTen[17];
    const std::uint64_t tail = digits % PowersOfTen[17]; // 17 digits
    *o++ = static_cast<char>('0' + lead);
    *o++ = '.';
    *o++ = static_cast<char>('0' + tail / PowersOfTen[16]);
    const std::uint64_t sixteen = tail % PowersOfTen[16];
    WriteEightDigits(static_cast<std::uint32_t>(sixteen / PowersOfTen[8]), o);
    WriteEightDigits(static_cast<std::uint32_t>(sixteen % PowersOfTen[8]), o + 8);
    o += 16;
    *o++ = 'e';
    *o++ = k < 0 ? '-' : '+';
    const unsigned exponent = static_cast<unsigned>(k < 0 ? -k : k); // below 100 here
    std::memcpy(o, DigitPairs + 2 * exponent, 2);
    o += 2;
    return static_cast<std::size_t>(o - out);
}

} // namespace

std::size_t WriteScientific17(double value, char* out) {
    if (const std::size_t length = ScientificDigits(value, out); length != 0)
        return length;
    return static_cast<std::size_t>(
        std::to_chars(out, out + 32, value, std::chars_format::scientific, 17).ptr - out);
}

void FormatGenioReal(double value, char* out) {
    if (!std::isfinite(value))
        throw RunError("Invalid floating point operation: a value to be written is not a finite number");
    // A positive value of the usual range takes exactly the field, "d.ddddddddddddddddde+dd": it is
    // written in place, its exponent mark at a known place. (Written into a buffer and copied, the
    // copy would read back at once what the digits' narrow stores have just written, which the
    // processor cannot forward: a stall on every value.)
    if (!std::signbit(value) && ScientificDigits(value, out) == GenioRealWidth) {
        out[19] = 'E';
        return;
    }
    // At most "-d.ddddddddddddddddde-ddd": 25 characters.
    char text[32];
    const std::size_t length = WriteScientific17(value, text);
    if (length == GenioRealWidth) {
        // "d.ddddddddddddddddde+dd", the usual value: its exponent mark at a known place.
        std::memcpy(out, text, GenioRealWidth);
        out[19] = 'E';
        return;
    }
    for (std::size_t k = 0; k < length; ++k) {
        if (text[k] == 'e') {
            text[k] = 'E';
            break;
        }
    }
    if (length <= GenioRealWidth) {
        std::memcpy(out, text, length);
        // Finite values always give 23 characters at least; pad defensively all the same.
        std::memset(out + length, ' ', GenioRealWidth - length);
        return;
    }
    // Too long (a sign, or a 3-digit exponent): the first 19 and the last 4 characters.
    std::memcpy(out, text, 19);
    std::memcpy(out + 19, text + length - 4, 4);
}

std::string FormatGenioReal(double value) {
    std::string text(GenioRealWidth, ' ');
    FormatGenioReal(value, text.data());
    return text;
}

double OutputValue(bool isLevel, double value) {
    if (value != NullValue)
        return value;
    return isLevel ? -999.0 : 999999.9;
}

namespace {
std::string UpperPrefix(std::string_view name) {
    std::string label(name.substr(0, 4));
    for (char& c : label) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return label;
}
} // namespace

std::string GeometryLabel(std::string_view name) {
    std::string label = UpperPrefix(name);
    if (!label.empty() && label[0] == 'M')
        label[0] = 'G';
    return label;
}

std::string MasterLabel(std::string_view name) {
    std::string label = UpperPrefix(name);
    if (!label.empty())
        label[0] = 'M';
    return label;
}

void OutputLines::AddReals(std::initializer_list<double> values, std::string_view tail) {
    if (discard_) {
        ++count_;
        return;
    }
    const std::size_t at = text_.size();
    text_.resize(at + values.size() * GenioRealWidth);
    char* out = text_.data() + at;
    for (double v : values) {
        FormatGenioReal(v, out);
        out += GenioRealWidth;
    }
    text_.append(tail);
    text_.append("\r\n", 2);
    ++count_;
    FlushWhenFull();
}

std::vector<std::string> OutputLines::Records() const {
    std::vector<std::string> result;
    result.reserve(count_);
    std::size_t at = 0;
    while (at < text_.size()) {
        const std::size_t end = text_.find("\r\n", at);
        result.emplace_back(Text().substr(at, end - at));
        at = end + 2;
    }
    return result;
}

std::string BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string HeaderRecord(std::string_view inputPath) {
    std::string name = BaseName(inputPath);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return "GENIO   " + name;
}

} // namespace genioconv
