#include "reader/InputLines.h"

#include <algorithm>
#include <cstring>

namespace genioconv {

namespace {

// The 32 code points that Windows-1252 places at bytes 0x80 to 0x9F (0 where the byte is unused
// and maps to the C1 control of the same number).
constexpr std::uint16_t HighBlock[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::uint32_t LineSeparator = 0x2028;

// Length of the valid UTF-8 sequence starting at p (1 to 4), or 0 when it is not valid.
std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end, std::uint32_t& codePoint) {
    const unsigned char c = p[0];
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    std::size_t n;
    std::uint32_t cp;
    std::uint32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return n;
}

// True when the bytes up to the first NUL are valid UTF-8 (a NUL ends the text, so what follows it
// does not count).
bool IsValidUtf8(const std::string& bytes, std::size_t from) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + from;
    const auto* end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
    while (p < end) {
        if (*p == 0)
            return true;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::uint32_t cp;
        const std::size_t n = Utf8SequenceLength(p, end, cp);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// Writes decoded characters into the front of the same buffer. Every source encoding takes at
// least as many bytes per character as the output, so the write position never passes the read
// position.
class Writer {
public:
    explicit Writer(std::string& buffer) : buffer_(buffer) {}

    // Returns false when the character ends the text (NUL).
    bool Put(std::uint32_t codePoint) {
        if (codePoint == 0)
            return false;
        if (codePoint == '\r') {
            buffer_[out_++] = '\n';
            pendingCr_ = true;
            return true;
        }
        if (codePoint == '\n') {
            if (!pendingCr_)
                buffer_[out_++] = '\n';
            pendingCr_ = false;
            return true;
        }
        pendingCr_ = false;
        buffer_[out_++] = codePoint == LineSeparator ? '\n' : ToWindows1252(codePoint);
        return true;
    }

    // Returns true when the text holds at least one line (a lone line break is one empty line).
    bool Finish() {
        const bool anyLine = out_ > 0;
        if (out_ > 0 && buffer_[out_ - 1] == '\n')
            --out_;
        buffer_.resize(out_);
        return anyLine;
    }

private:
    std::string& buffer_;
    std::size_t out_ = 0;
    bool pendingCr_ = false;
};

bool DecodeSingleByte(std::string& bytes, std::size_t from) {
    Writer out(bytes);
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Windows-1252 bytes stand for themselves; only line breaks and NUL need attention.
        if (c == 0)
            break;
        if (c == '\r' || c == '\n') {
            out.Put(c);
        } else {
            out.Put(c < 0x80 || c >= 0xA0 ? c : (HighBlock[c - 0x80] ? HighBlock[c - 0x80] : c));
        }
    }
    return out.Finish();
}

bool DecodeUtf8(std::string& bytes, std::size_t from) {
    Writer out(bytes);
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin + from;
    const auto* end = begin + bytes.size();
    while (p < end) {
        std::uint32_t cp;
        std::size_t n = Utf8SequenceLength(p, end, cp);
        if (n == 0) {
            // Only reachable after a byte-order mark: a malformed byte stands for itself.
            cp = 0xFFFD;
            n = 1;
        }
        p += n;
        if (!out.Put(cp))
            break;
    }
    return out.Finish();
}

bool DecodeUtf16(std::string& bytes, std::size_t from, bool bigEndian) {
    Writer out(bytes);
    const auto unit = [&](std::size_t at) -> std::uint32_t {
        const auto b0 = static_cast<unsigned char>(bytes[at]);
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::size_t i = from;
    // A trailing odd byte is not a whole character and is dropped.
    while (i + 1 < bytes.size()) {
        std::uint32_t cp = unit(i);
        i += 2;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < bytes.size()) {
            const std::uint32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (!out.Put(cp))
            break;
    }
    return out.Finish();
}

} // namespace

char ToWindows1252(std::uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (int k = 0; k < 32; ++k) {
        if (HighBlock[k] == codePoint)
            return static_cast<char>(0x80 + k);
    }
    // The five unused bytes of the high block map to the C1 controls of the same number.
    if (codePoint == 0x81 || codePoint == 0x8D || codePoint == 0x8F || codePoint == 0x90 || codePoint == 0x9D)
        return static_cast<char>(codePoint);
    return '?';
}

bool DecodeText(std::string& bytes) {
    const auto starts = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < mark.size())
            return false;
        return std::equal(mark.begin(), mark.end(), reinterpret_cast<const unsigned char*>(bytes.data()));
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return DecodeUtf8(bytes, 3);
    if (starts({0xFF, 0xFE}))
        return DecodeUtf16(bytes, 2, false);
    if (starts({0xFE, 0xFF}))
        return DecodeUtf16(bytes, 2, true);
    if (IsValidUtf8(bytes, 0))
        return DecodeUtf8(bytes, 0);
    return DecodeSingleByte(bytes, 0);
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string bytes(text);
    if (!IsValidUtf8(bytes, 0))
        return bytes;
    std::string result;
    result.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        std::uint32_t cp;
        const std::size_t n = Utf8SequenceLength(p, end, cp);
        result.push_back(n == 0 ? static_cast<char>(*p) : ToWindows1252(cp));
        p += n == 0 ? 1 : n;
    }
    return result;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        std::uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0 && HighBlock[c - 0x80] != 0)
            cp = HighBlock[c - 0x80];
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

namespace {

// The flag bits that each byte contributes to its line.

struct ByteClasses {
    std::uint8_t Bits[256] = {};
    constexpr ByteClasses() {
        Bits[static_cast<unsigned char>('{')] = InputLines::LineOpens;
        Bits[static_cast<unsigned char>('}')] = InputLines::LineCloses;
        for (int c = 'A'; c <= 'Z'; ++c) {
            const bool numberLetter = (c >= 'A' && c <= 'F') || c == 'P' || c == 'X';
            if (!numberLetter) {
                Bits[c] = InputLines::LineHasWordLetter;
                Bits[c + ('a' - 'A')] = InputLines::LineHasWordLetter;
            }
        }
    }
};
constexpr ByteClasses Classes;

// Flags of the bytes [p, stop). Digits, blanks, signs and points all have bit 6 clear, while
// every letter and both braces have it set, so a line of plain numbers is recognised eight bytes
// at a time; only the other lines are classified byte by byte.
std::uint8_t LineFlags(const char* p, const char* stop) {
    constexpr std::uint64_t Bit6 = 0x4040404040404040ULL;
    std::uint64_t any = 0;
    const char* q = p;
    for (; stop - q >= 8; q += 8) {
        std::uint64_t word;
        std::memcpy(&word, q, 8);
        any |= word;
    }
    for (; q < stop; ++q)
        any |= static_cast<unsigned char>(*q);
    if ((any & Bit6) == 0)
        return 0;
    std::uint8_t flags = 0;
    for (q = p; q < stop; ++q)
        flags |= Classes.Bits[static_cast<unsigned char>(*q)];
    return flags;
}

// True when the bytes are plain ASCII without CR or NUL: such text is its own decoding.
bool IsPlainAscii(const std::string& bytes) {
    if (std::memchr(bytes.data(), '\r', bytes.size()) != nullptr ||
        std::memchr(bytes.data(), 0, bytes.size()) != nullptr)
        return false;
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

} // namespace

InputLines InputLines::FromBytes(std::string bytes) {
    InputLines lines;
    bool anyLine;
    if (IsPlainAscii(bytes)) {
        anyLine = !bytes.empty();
        if (anyLine && bytes.back() == '\n')
            bytes.pop_back();
    } else {
        anyLine = DecodeText(bytes);
    }
    lines.text_ = std::move(bytes);
    if (!anyLine)
        return lines;
    // One pass finds the line starts and what each line holds: the line breaks by memchr, the
    // flags by or-ing the class bits of the line's bytes (no branch per byte).
    const std::size_t estimate = lines.text_.size() / 24 + 16;
    lines.starts_.reserve(estimate);
    lines.flags_.reserve(estimate);
    const char* base = lines.text_.data();
    const char* end = base + lines.text_.size();
    const char* p = base;
    for (;;) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lineEnd ? lineEnd : end;
        const std::uint8_t flags = LineFlags(p, stop);
        lines.starts_.push_back(static_cast<std::size_t>(p - base));
        lines.flags_.push_back(flags);
        if (lineEnd == nullptr)
            break;
        p = lineEnd + 1;
    }
    return lines;
}

} // namespace genioconv
