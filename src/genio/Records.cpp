#include "genio/Records.h"

#include "base/Basics.h"
#include "geometry/Utils.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace genioconv {

void FormatGenioReal(double value, char* out) {
    if (!std::isfinite(value))
        throw RunError("Invalid floating point operation: a value to be written is not a finite number");
    // At most "-d.ddddddddddddddddde-ddd": 25 characters.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 17);
    const std::size_t length = static_cast<std::size_t>(result.ptr - text);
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
