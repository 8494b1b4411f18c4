// Fuzz target: the number reader and the GENIO number form. Every number read is written in
// exactly 23 characters, and reading that text back gives the same double; where the form had to
// drop its last digit (negative values, three-digit exponents) it gives it within that digit.
#include "genio/Records.h"
#include "reader/TextPrimitives.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace genioconv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double value;
    if (!TryReadNumber(text, value))
        return 0;
    char form[GenioRealWidth];
    FormatGenioReal(value, form);
    // A form without "E" lost it to a three-digit exponent: the last four characters are the
    // exponent with its sign.
    std::string back(form, GenioRealWidth);
    if (back.find('E') == std::string::npos)
        back.insert(back.size() - 4, "E");
    double again = 0;
    const auto [ptr, ec] = std::from_chars(back.data(), back.data() + back.size(), again);
    if (ec != std::errc() || ptr != back.data() + back.size() || std::signbit(again) != std::signbit(value))
        __builtin_trap();
    const bool shortened = value < 0 || std::fabs(value) >= 1e100 || (value != 0 && std::fabs(value) < 1e-99);
    if (shortened ? std::fabs(again - value) > 1e-15 * std::fabs(value) : again != value)
        __builtin_trap();
    return 0;
}
