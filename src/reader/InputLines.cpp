#include "reader/InputLines.h"

#include "base/Basics.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace genioconv {

namespace {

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
//
// Line breaks: CR, LF, CR LF and CR CR LF (a CR LF file that went through a text conversion once
// more) each become one '\n'. The break that starts with a CR is written at once; a second CR is
// held until the next character shows whether it closes a CR CR LF (then nothing more is
// written) or is a break of its own.
class Writer {
public:
    explicit Writer(std::string& buffer) : buffer_(buffer) {}

    // Returns false when the character ends the text (NUL).
    bool Put(std::uint32_t codePoint) {
        if (codePoint == 0) {
            Settle();
            nulLine_ = static_cast<std::size_t>(std::count(buffer_.data(), buffer_.data() + out_, '\n')) + 1;
            return false;
        }
        if (codePoint == '\r') {
            if (after_ == AfterNothing) {
                buffer_[out_++] = '\n';
                after_ = AfterCr;
            } else if (after_ == AfterCr) {
                after_ = AfterCrCr;
            } else {
                // CR CR CR: the held CR was a break of its own; this one is held in its place.
                buffer_[out_++] = '\n';
            }
            return true;
        }
        if (codePoint == '\n') {
            // After CR or CR CR the LF closes the break already written.
            if (after_ == AfterNothing)
                buffer_[out_++] = '\n';
            after_ = AfterNothing;
            return true;
        }
        PutByte(codePoint == LineSeparator ? '\n' : ToWindows1252(codePoint));
        return true;
    }

    // Writes one byte of text (no line break, no NUL).
    void PutByte(char c) {
        Settle();
        buffer_[out_++] = c;
    }

    // Writes `size` bytes of text that need no decoding (no line break, no NUL), from a read
    // position at or after the write position.
    void PutRun(const char* from, std::size_t size) {
        if (size == 0)
            return;
        Settle();
        std::memmove(buffer_.data() + out_, from, size);
        out_ += size;
    }

    // The 1-based line on which a NUL stopped the text; 0 when none did.
    std::size_t NulLine() const { return nulLine_; }

    // Returns true when the text holds at least one line (a lone line break is one empty line).
    bool Finish() {
        Settle();
        const bool anyLine = out_ > 0;
        if (out_ > 0 && buffer_[out_ - 1] == '\n')
            --out_;
        buffer_.resize(out_);
        return anyLine;
    }

private:
    enum After { AfterNothing, AfterCr, AfterCrCr };

    // A character other than CR or LF follows: a held CR is a line break of its own.
    void Settle() {
        if (after_ == AfterCrCr)
            buffer_[out_++] = '\n';
        after_ = AfterNothing;
    }

    std::string& buffer_;
    std::size_t out_ = 0;
    After after_ = AfterNothing;
    std::size_t nulLine_ = 0;
};

// Number of bytes from p on (before end) that are neither CR, LF nor NUL, nor, with stopAtHigh, a
// byte above 0x7F. Looks at 16 bytes at a time where it can.
std::size_t RunLength(const unsigned char* p, const unsigned char* end, bool stopAtHigh) {
    const unsigned char* q = p;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (; end - q >= 16; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, newline), _mm_cmpeq_epi8(v, carriageReturn)),
                         _mm_cmpeq_epi8(v, zero));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops)) |
                          (stopAtHigh ? static_cast<unsigned>(_mm_movemask_epi8(v)) : 0u);
        if (mask != 0)
            return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    for (; q < end; ++q) {
        const unsigned char c = *q;
        if (c == '\n' || c == '\r' || c == 0 || (stopAtHigh && c >= 0x80))
            break;
    }
    return static_cast<std::size_t>(q - p);
}

// Decodes text without a byte-order mark, deciding line by line: a line that is valid UTF-8 is
// read as UTF-8, any other line as Windows-1252. So one stray Windows-1252 byte (a name typed on
// an old system into an otherwise UTF-8 file) spoils only its own line. A line ends at CR, LF,
// NUL or, while it is still valid UTF-8, U+2028; a UTF-8 sequence cut by a line break is not
// valid on either side.
bool DecodeByLine(std::string& bytes, std::size_t& nulLine) {
    Writer out(bytes);
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const auto* p = begin;
    const auto asChars = [](const unsigned char* at) { return reinterpret_cast<const char*>(at); };
    while (p < end) {
        const unsigned char* lineStart = p;
        bool plain = true;            // nothing but ASCII so far
        bool valid = true;            // valid UTF-8 so far
        bool endsAtSeparator = false; // the line ends at a U+2028
        for (;;) {
            p += RunLength(p, end, true);
            if (p == end || *p < 0x80)
                break; // the end of the text, CR, LF or NUL
            std::uint32_t cp;
            const std::size_t n = Utf8SequenceLength(p, end, cp);
            if (n == 0) {
                valid = false;
                break;
            }
            if (cp == LineSeparator) {
                endsAtSeparator = true;
                break;
            }
            plain = false;
            p += n;
        }
        if (!valid) {
            // Windows-1252 bytes are already the program's text: the rest of the line is kept.
            p += RunLength(p, end, false);
            out.PutRun(asChars(lineStart), static_cast<std::size_t>(p - lineStart));
        } else if (plain) {
            out.PutRun(asChars(lineStart), static_cast<std::size_t>(p - lineStart));
        } else {
            for (const unsigned char* q = lineStart; q < p;) {
                const std::size_t run = RunLength(q, p, true);
                out.PutRun(asChars(q), run);
                q += run;
                if (q == p)
                    break;
                std::uint32_t cp;
                q += Utf8SequenceLength(q, p, cp);
                out.PutByte(ToWindows1252(cp));
            }
        }
        if (p == end)
            break;
        if (endsAtSeparator) {
            out.Put(LineSeparator);
            p += 3;
        } else if (!out.Put(*p++)) {
            break; // NUL
        }
    }
    nulLine = out.NulLine();
    return out.Finish();
}

bool DecodeUtf8(std::string& bytes, std::size_t from, std::size_t& nulLine) {
    Writer out(bytes);
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin + from;
    const auto* end = begin + bytes.size();
    while (p < end) {
        std::uint32_t cp;
        std::size_t n = Utf8SequenceLength(p, end, cp);
        if (n == 0) {
            // Text marked as UTF-8: a malformed byte is a character that cannot be read, '?'.
            cp = 0xFFFD;
            n = 1;
        }
        p += n;
        if (!out.Put(cp))
            break;
    }
    nulLine = out.NulLine();
    return out.Finish();
}

bool DecodeUtf16(std::string& bytes, std::size_t from, bool bigEndian, std::size_t& nulLine) {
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
    nulLine = out.NulLine();
    return out.Finish();
}

bool DecodeMarked(std::string& bytes, std::size_t& nulLine) {
    const auto starts = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < mark.size())
            return false;
        return std::equal(mark.begin(), mark.end(), reinterpret_cast<const unsigned char*>(bytes.data()));
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return DecodeUtf8(bytes, 3, nulLine);
    if (starts({0xFF, 0xFE}))
        return DecodeUtf16(bytes, 2, false, nulLine);
    if (starts({0xFE, 0xFF}))
        return DecodeUtf16(bytes, 2, true, nulLine);
    return DecodeByLine(bytes, nulLine);
}

} // namespace

char ToWindows1252(std::uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (int k = 0; k < 32; ++k) {
        if (Windows1252HighBlock[k] == codePoint)
            return static_cast<char>(0x80 + k);
    }
    // The five unused bytes of the high block map to the C1 controls of the same number.
    if (codePoint == 0x81 || codePoint == 0x8D || codePoint == 0x8F || codePoint == 0x90 || codePoint == 0x9D)
        return static_cast<char>(codePoint);
    return '?';
}

bool DecodeText(std::string& bytes, std::size_t* nulLine) {
    std::size_t nul = 0;
    const bool anyLine = DecodeMarked(bytes, nul);
    if (nulLine)
        *nulLine = nul;
    return anyLine;
}

namespace {

bool StartsWithMark(std::string_view bytes) {
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    return starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF");
}

} // namespace

std::optional<std::string> WhyNotText(std::string_view bytes) {
    if (StartsWithMark(bytes) || bytes.find('\0') == std::string_view::npos)
        return std::nullopt;
    // UTF-16 without a mark: in text of the Latin alphabet every other byte is 0. The first
    // characters tell it, and its byte order, from other bytes that hold a NUL.
    std::size_t pairs = 0, little = 0, big = 0;
    for (std::size_t k = 0; k + 1 < bytes.size() && pairs < 512; k += 2, ++pairs) {
        const bool first = bytes[k] == '\0';
        const bool second = bytes[k + 1] == '\0';
        little += !first && second;
        big += first && !second;
    }
    const auto utf16 = [](const char* order) {
        return std::string("The file is UTF-16 text (") + order +
               ") without a byte-order mark, which cannot be told from other data: save it as UTF-8, or "
               "as UTF-16 with a byte-order mark (\"Unicode\" in most save dialogs)";
    };
    if (pairs > 0 && big == 0 && little * 4 >= pairs * 3)
        return utf16("little-endian");
    if (pairs > 0 && little == 0 && big * 4 >= pairs * 3)
        return utf16("big-endian");
    // A ZIP archive (a .12daz) with other bytes before it.
    const std::size_t zip = bytes.find(std::string_view("PK\x03\x04", 4));
    if (zip != std::string_view::npos && zip > 0)
        return "The file is not 12d ASCII text: it holds a ZIP archive that begins " + std::to_string(zip) +
               " bytes into the file, after bytes that are not part of it (a .12daz archive begins at the "
               "file's first byte)";
    return std::nullopt;
}

std::string NulByteMessage() {
    return "The line holds a NUL byte (character 0), which is not text: the file is damaged or is not a 12d "
           "ASCII file (a file still being written, or a copy cut off, can hold NUL bytes where its text "
           "should be)";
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
        for (const char c : {'M', 'G', 'U'}) {
            Bits[static_cast<unsigned char>(c)] |= InputLines::LineMayStartBlock;
            Bits[static_cast<unsigned char>(c + ('a' - 'A'))] |= InputLines::LineMayStartBlock;
        }
        for (const char c : {'H', 'V'}) {
            Bits[static_cast<unsigned char>(c)] |= InputLines::LineMayHoldPointData;
            Bits[static_cast<unsigned char>(c + ('a' - 'A'))] |= InputLines::LineMayHoldPointData;
        }
    }
};
constexpr ByteClasses Classes;

// The flags of the bytes of a 64-byte block that `bytes` picks (bit k for byte k). Only bytes with
// bit 6 set carry a flag (every letter and both braces have it; digits, blanks, signs and points
// do not), so a line of numbers costs nothing here and a line of text only its letters.
std::uint8_t FlagsOfBytes(const char* block, std::uint64_t bytes) {
    std::uint8_t flags = 0;
    for (; bytes != 0; bytes &= bytes - 1)
        flags |= Classes.Bits[static_cast<unsigned char>(block[std::countr_zero(bytes)])];
    return flags;
}

} // namespace

// The flags of a whole line.
std::uint8_t InputLines::FlagsOfText(std::string_view line) {
    std::uint8_t flags = 0;
    for (const char c : line)
        flags |= Classes.Bits[static_cast<unsigned char>(c)];
    return flags;
}

namespace {

// What one 64-byte block of text holds, one bit per byte (bit k for byte k).
struct BlockMasks {
    std::uint64_t Breaks;   // '\n'
    std::uint64_t Marked;   // bit 6 set: a letter, a brace or another byte that needs a closer look
    std::uint64_t NotPlain; // CR, NUL or a byte above 0x7F: the text needs decoding
};

#if defined(__SSE2__)
BlockMasks ClassifyBlock(const char* p) {
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i bit6 = _mm_set1_epi8(0x40);
    BlockMasks masks{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto mask = [](__m128i m) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m)));
        };
        const int shift = 16 * k;
        masks.Breaks |= mask(_mm_cmpeq_epi8(v, newline)) << shift;
        masks.Marked |= mask(_mm_cmpeq_epi8(_mm_and_si128(v, bit6), bit6)) << shift;
        masks.NotPlain |= (mask(v) | mask(_mm_cmpeq_epi8(v, carriageReturn)) | mask(_mm_cmpeq_epi8(v, zero)))
                          << shift;
    }
    return masks;
}
#else
BlockMasks ClassifyBlock(const char* p) {
    BlockMasks masks{0, 0, 0};
    for (int k = 0; k < 64; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (c == '\n')
            masks.Breaks |= bit;
        if ((c & 0x40) != 0)
            masks.Marked |= bit;
        if (c >= 0x80 || c == '\r' || c == 0)
            masks.NotPlain |= bit;
    }
    return masks;
}
#endif

} // namespace

InputLines InputLines::FromBytes(std::string bytes) {
    InputLines lines;
    // Plain ASCII text is its own decoding; the index is built on it straight away, and only a
    // text that turns out not to be plain is decoded and indexed again.
    const bool anyByte = !bytes.empty();
    const bool finalBreak = anyByte && bytes.back() == '\n';
    if (finalBreak)
        bytes.pop_back();
    auto owned = std::make_shared<std::string>(std::move(bytes));
    lines.text_ = *owned;
    lines.owner_ = owned;
    if (!anyByte || lines.IndexLines(true))
        return lines;
    // Decoding starts over from the bytes as read, final line break included.
    if (finalBreak)
        owned->push_back('\n');
    return FromDecoded(std::move(owned));
}

InputLines InputLines::FromSharedBytes(std::string_view bytes, std::shared_ptr<const void> owner,
                                       std::function<bool()> lost, const ReadAt& read, unsigned threads) {
    InputLines lines;
    lines.text_ = bytes;
    if (!lines.text_.empty() && lines.text_.back() == '\n')
        lines.text_.remove_suffix(1);
    lines.owner_ = std::move(owner);
    lines.lost_ = std::move(lost);
    if (bytes.empty() || lines.IndexLines(true, read, threads))
        return lines;
    // The decoded copy stands for the same file: whether that file changed is asked all the same.
    InputLines decoded = FromDecoded(std::make_shared<std::string>(bytes));
    decoded.lost_ = std::move(lines.lost_);
    return decoded;
}

InputLines InputLines::FromDecoded(std::shared_ptr<std::string> bytes) {
    InputLines lines;
    if (std::optional<std::string> why = WhyNotText(*bytes))
        throw RunError(*why);
    std::size_t nulLine = 0;
    const bool anyLine = DecodeText(*bytes, &nulLine);
    if (nulLine != 0)
        throw RunError(NulByteMessage(), static_cast<long>(nulLine));
    lines.text_ = *bytes;
    lines.owner_ = std::move(bytes);
    if (anyLine)
        lines.IndexLines(false);
    return lines;
}

namespace {

// Where the last line that this thread asked an index for lies, and the entry of the index's
// marked lines that the last question about flags reached: the walks over a file go from one line
// to the next, and each step then costs one search for a line break.
struct LastPlace {
    std::uint64_t Index = 0; // the id of the index asked; 0: none
    std::size_t Line = 0;
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::uint64_t MarksIndex = 0;
    std::size_t Mark = 0;
};
thread_local LastPlace Last;

std::uint64_t NewIndexId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The end of the line that starts at `begin`: its line break, or the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t begin) {
    if (begin >= text.size())
        return text.size();
    const void* found = std::memchr(text.data() + begin, '\n', text.size() - begin);
    return found == nullptr ? text.size()
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// Where the line after the one that ends at `end` starts. Never past the end of the text, also
// when the text under a mapped file changed after it was indexed (the run then fails, see
// BytesLost, but reads no byte outside the text on its way there).
std::size_t NextLineStart(std::string_view text, std::size_t end) {
    return std::min(end + 1, text.size());
}

} // namespace

std::size_t InputLines::MarkAtOrAfter(std::size_t index) const {
    LastPlace& last = Last; // one look-up of the thread's own
    const std::size_t count = marks_.size();
    // Most questions come in file order, close to the last one asked.
    if (last.MarksIndex == id_) {
        std::size_t k = last.Mark;
        if (k <= count && (k == 0 || marks_[k - 1].Line < index)) {
            for (int step = 0; step < 8; ++step, ++k) {
                if (k == count || marks_[k].Line >= index) {
                    last.Mark = k;
                    return k;
                }
            }
        }
    }
    const auto found =
        std::lower_bound(marks_.begin(), marks_.end(), index,
                         [](const MarkedLine& mark, std::size_t line) { return mark.Line < line; });
    last.MarksIndex = id_;
    last.Mark = static_cast<std::size_t>(found - marks_.begin());
    return last.Mark;
}

InputLines::Group InputLines::GroupOf(std::size_t index) const {
    std::size_t p = 0;
    if (parts_.size() > 1) {
        const auto after =
            std::upper_bound(parts_.begin() + 1, parts_.end(), index,
                             [](std::size_t line, const Part& part) { return line < part.FirstLine; });
        p = static_cast<std::size_t>(after - parts_.begin()) - 1;
    }
    const Part& part = parts_[p];
    const std::size_t inPart = (index - part.FirstLine) / CheckpointEvery;
    const std::size_t first = part.FirstLine + inPart * CheckpointEvery;
    const std::size_t partEnd = p + 1 < parts_.size() ? parts_[p + 1].FirstLine : count_;
    return {part.FirstGroup + inPart, first, std::min(first + CheckpointEvery, partEnd)};
}

std::uint8_t InputLines::Flags(std::size_t index) const {
    if (marksDropped_)
        return groupFlags_[GroupOf(index).Number] == 0 ? 0 : FlagsOfText((*this)[index]);
    const std::size_t k = MarkAtOrAfter(index);
    return k < marks_.size() && marks_[k].Line == index ? marks_[k].Flags() : 0;
}

std::size_t InputLines::NextLineWith(std::size_t index, std::uint8_t flags) const {
    if (marksDropped_) {
        // Past every group of lines that holds none of the flags, then line by line in a group
        // that does.
        for (std::size_t line = index; line < count_;) {
            const Group group = GroupOf(line);
            if ((groupFlags_[group.Number] & flags) == 0) {
                line = group.End;
                continue;
            }
            for (; line < group.End; ++line)
                if ((FlagsOfText((*this)[line]) & flags) != 0)
                    return line;
        }
        return count_;
    }
    LastPlace& last = Last; // one look-up of the thread's own
    const std::size_t count = marks_.size();
    for (std::size_t k = MarkAtOrAfter(index); k < count; ++k) {
        if ((marks_[k].Flags() & flags) != 0) {
            last.Mark = k;
            return marks_[k].Line;
        }
    }
    return count_;
}

std::size_t InputLines::StartOf(std::size_t index) const {
    LastPlace& last = Last; // one look-up of the thread's own
    const std::size_t k = MarkAtOrAfter(index);
    if (k < marks_.size() && marks_[k].Line == index)
        return marks_[k].Start();
    // From the last checkpoint (or the line asked for last, when it is nearer), line by line.
    const Group group = GroupOf(index);
    std::size_t line = group.FirstLine;
    std::size_t begin = checkpoints_[group.Number];
    if (last.Index == id_ && last.Line < index && last.Line >= line) {
        line = last.Line + 1;
        begin = NextLineStart(text_, last.End);
    }
    for (; line < index; ++line)
        begin = NextLineStart(text_, LineEnd(text_, begin));
    return begin;
}

std::string_view InputLines::operator[](std::size_t index) const {
    LastPlace& last = Last; // one look-up of the thread's own
    if (last.Index == id_ && last.Line == index)
        return text_.substr(last.Begin, last.End - last.Begin);
    const std::size_t begin =
        last.Index == id_ && last.Line + 1 == index ? NextLineStart(text_, last.End) : StartOf(index);
    const std::size_t end = LineEnd(text_, begin);
    last.Index = id_;
    last.Line = index;
    last.Begin = begin;
    last.End = end;
    return text_.substr(begin, end - begin);
}

namespace {

// The line index under construction: the lines counted so far, the line being read and what it
// holds so far, every marked line and every 64th line's start.
template <class Marks, class Checkpoints, class GroupFlags> struct IndexState {
    Marks& marks;
    Checkpoints& checkpoints;
    GroupFlags& groupFlags;
    std::size_t every;
    std::size_t mostMarks;
    // The marks of every part of the index together, told every MarksTold marks: the parts drop
    // theirs once they hold more than mostMarks together, as one pass would.
    std::atomic<std::size_t>& allMarks;
    static constexpr std::size_t MarksTold = 4096;
    std::size_t untold = 0;
    bool marksDropped = false;
    std::size_t lines = 0;     // lines ended so far: the number of the line being read
    std::size_t lineStart = 0; // where the line being read starts
    std::uint8_t lineFlags = 0;

    // The line being read holds what lineFlags says.
    void MarkLine() {
        groupFlags.back() |= lineFlags;
        if (marksDropped)
            return;
        if (++untold == MarksTold) {
            untold = 0;
            if (allMarks.fetch_add(MarksTold, std::memory_order_relaxed) + MarksTold > mostMarks) {
                marksDropped = true;
                Marks().swap(marks);
                return;
            }
        }
        if (marks.size() == mostMarks) {
            // A text mostly of words: the groups alone tell where to look.
            marksDropped = true;
            Marks().swap(marks);
            return;
        }
        marks.push_back({lines, (static_cast<std::uint64_t>(lineStart) << 8) | lineFlags});
    }

    // A line break at `at`: the line being read ends there, the next starts after it.
    void EndLine(std::size_t at) {
        if (lineFlags != 0)
            MarkLine();
        ++lines;
        lineStart = at + 1;
        lineFlags = 0;
        if (lines % every == 0) {
            checkpoints.push_back(lineStart);
            groupFlags.push_back(0);
        }
    }
};

// One pass over the text in blocks of 64 bytes finds the line breaks and the bytes that need a
// closer look; only the latter are looked at again, each for the flags of its own line. A block
// of number lines (no marked byte, no checkpoint in it) only has its line breaks counted.
//
// `part` is the part of the text that starts `at` bytes into it; the index goes on from where the
// part before left it.
template <BlockMasks (*Classify)(const char*), class State>
[[gnu::always_inline]] inline bool IndexBlocks(std::string_view part, std::size_t at, bool plainOnly,
                                               State& state) {
    const char* base = part.data();
    const std::size_t size = part.size();
    char tail[64];
    for (std::size_t offset = 0; offset < size; offset += 64) {
        const char* p = base + offset;
        const std::size_t block = at + offset;
        if (size - offset < 64) {
            // The last, partial block is padded with blanks, which carry no flag and end no line.
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, p, size - offset);
            p = tail;
        }
        // The text is read once, front to back, from memory that is seldom in any cache; a read
        // ahead that runs past the ends of pages keeps the memory busy where the processor's own
        // stops at each one.
        __builtin_prefetch(p + 4096);
        const BlockMasks masks = Classify(p);
        if (plainOnly && masks.NotPlain != 0)
            return false;
        const std::size_t breaks = static_cast<std::size_t>(std::popcount(masks.Breaks));
        const std::size_t toCheckpoint = state.every - state.lines % state.every;
        if (masks.Marked == 0 && state.lineFlags == 0 && breaks < toCheckpoint) {
            if (breaks != 0) {
                state.lines += breaks;
                state.lineStart = block + static_cast<std::size_t>(63 - std::countl_zero(masks.Breaks)) + 1;
            }
            continue;
        }
        std::uint64_t marked = masks.Marked;
        for (std::uint64_t rest = masks.Breaks; rest != 0; rest &= rest - 1) {
            const int at = std::countr_zero(rest);
            const std::uint64_t beforeBreak = (std::uint64_t{1} << at) - 1;
            state.lineFlags |= FlagsOfBytes(p, marked & beforeBreak);
            marked &= ~beforeBreak;
            state.EndLine(block + static_cast<std::size_t>(at));
        }
        state.lineFlags |= FlagsOfBytes(p, marked);
    }
    return true;
}

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
// The same masks from two 32-byte reads, on processors that have AVX2.
[[gnu::target("avx2")]] inline BlockMasks ClassifyBlockAvx2(const char* p) {
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bit6 = _mm256_set1_epi8(0x40);
    BlockMasks masks{0, 0, 0};
    for (int k = 0; k < 2; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
        const int shift = 32 * k;
        const auto breaks = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, newline)));
        const auto marked = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, bit6), bit6)));
        const auto notPlain = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
            v, _mm256_or_si256(_mm256_cmpeq_epi8(v, carriageReturn), _mm256_cmpeq_epi8(v, zero)))));
        masks.Breaks |= static_cast<std::uint64_t>(breaks) << shift;
        masks.Marked |= static_cast<std::uint64_t>(marked) << shift;
        masks.NotPlain |= static_cast<std::uint64_t>(notPlain) << shift;
    }
    return masks;
}

template <class State>
[[gnu::target("avx2")]] bool IndexBlocksAvx2(std::string_view part, std::size_t at, bool plainOnly,
                                             State& state) {
    return IndexBlocks<ClassifyBlockAvx2>(part, at, plainOnly, state);
}

// Whether this processor has AVX2, asked once.
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

} // namespace

struct InputLines::PartIndex {
    std::size_t Begin = 0; // the part's bytes in text_
    std::size_t End = 0;
    bool Last = false; // the text's last line is its own: it ends at the end of the text
    decltype(InputLines::marks_) Marks;
    decltype(InputLines::checkpoints_) Checkpoints;
    decltype(InputLines::groupFlags_) GroupFlags;
    bool MarksDropped = false;
    std::size_t Breaks = 0;
    bool Plain = true; // false: a byte showed that the text is not plain ASCII
    std::exception_ptr Failure;
};

void InputLines::IndexPart(PartIndex& part, bool plainOnly, const ReadAt& read,
                           std::atomic<std::size_t>& allMarks) const {
    const std::size_t size = part.End - part.Begin;
    part.Checkpoints.reserve(size / (24 * CheckpointEvery) + 16);
    part.Checkpoints.push_back(part.Begin);
    part.GroupFlags.reserve(size / (24 * CheckpointEvery) + 16);
    part.GroupFlags.push_back(0);
    // Room for a marked line in every 64 bytes (at most MostMarks), far more than a file of points
    // or a model of triangles holds: the marks then never move to a larger block as they grow,
    // which would touch each of their pages twice, and the room never written to takes no memory.
    // Without that much room to spare, the marks grow as they come.
    try {
        part.Marks.reserve(std::min(size / 64 + 16, MostMarks));
    } catch (const std::bad_alloc&) {
    }
    IndexState<decltype(part.Marks), decltype(part.Checkpoints), decltype(part.GroupFlags)> state{
        part.Marks, part.Checkpoints, part.GroupFlags, CheckpointEvery, MostMarks, allMarks};
    state.lineStart = part.Begin;
    const auto indexPart = [&](std::string_view bytes, std::size_t at) {
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
        // The pass is as fast as the memory allows with the widest reads the processor has.
        if (HasAvx2())
            return IndexBlocksAvx2(bytes, at, plainOnly, state);
#endif
        return IndexBlocks<ClassifyBlock>(bytes, at, plainOnly, state);
    };
    std::size_t done = part.Begin;
    if (read) {
        // A buffer that stays in the processor's cache, a whole number of blocks: only the last
        // block of the part is padded. It starts on a page: the system copies into a buffer a few
        // bytes off a cache line at a third of the speed on some processors.
        constexpr std::size_t BufferSize = std::size_t{256} << 10;
        constexpr std::align_val_t Page{4096};
        const auto release = [](char* p) { ::operator delete[](p, Page); };
        const std::unique_ptr<char[], decltype(release)> buffer(
            static_cast<char*>(::operator new[](BufferSize, Page)), release);
        while (done < part.End) {
            const std::size_t wanted = std::min(BufferSize, part.End - done);
            std::size_t got = 0;
            for (std::size_t n = 1; got < wanted && n != 0; got += n)
                n = read(done + got, buffer.get() + got, wanted - got);
            if (!indexPart(std::string_view(buffer.get(), got), done)) {
                part.Plain = false;
                return;
            }
            done += got;
            // What the reads do not deliver is indexed where it lies.
            if (got != wanted)
                break;
        }
    }
    if (done < part.End && !indexPart(text_.substr(done, part.End - done), done)) {
        part.Plain = false;
        return;
    }
    if (part.Last) {
        // The text after the last line break is the last line (empty when the text ends in a break).
        if (state.lineFlags != 0)
            state.MarkLine();
    } else if (state.lines % CheckpointEvery == 0) {
        // The part ends with a line break: the line after it, which a group was begun for, is the
        // next part's.
        part.Checkpoints.pop_back();
        part.GroupFlags.pop_back();
    }
    part.MarksDropped = state.marksDropped;
    part.Breaks = state.lines;
}

std::vector<std::size_t> InputLines::PartStarts(std::size_t count, const ReadAt& read) const {
    const std::size_t size = text_.size();
    std::vector<std::size_t> starts{0};
    char buffer[4096];
    for (std::size_t k = 1; k < count; ++k) {
        // The first line that starts at or after the part's share of the text, found before the
        // next part's share begins; none there: this part is the one before's.
        const std::size_t from = std::max(size / count * k - 1, starts.back());
        const std::size_t to = size / count * (k + 1) - 1;
        std::size_t found = to;
        for (std::size_t at = from; at < to && found == to;) {
            const std::size_t wanted = std::min(sizeof buffer, to - at);
            std::size_t got = read ? read(at, buffer, wanted) : 0;
            const char* bytes = buffer;
            if (got == 0) {
                // What the reads do not deliver is looked at where it lies.
                bytes = text_.data() + at;
                got = wanted;
            }
            if (const void* end = std::memchr(bytes, '\n', got))
                found = at + static_cast<std::size_t>(static_cast<const char*>(end) - bytes);
            at += got;
        }
        if (found < to)
            starts.push_back(found + 1);
    }
    return starts;
}

bool InputLines::IndexLines(bool plainOnly, const ReadAt& read, unsigned threads) {
    id_ = NewIndexId();
    // A part takes a few milliseconds at least: a thread is started for no less.
    constexpr std::size_t LeastPartBytes = std::size_t{8} << 20;
    const std::size_t count =
        std::max<std::size_t>(1, std::min<std::size_t>(threads, text_.size() / LeastPartBytes));
    const std::vector<std::size_t> starts = count > 1 ? PartStarts(count, read) : std::vector<std::size_t>{0};
    std::vector<PartIndex> parts(starts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].Begin = starts[k];
        parts[k].End = k + 1 < parts.size() ? starts[k + 1] : text_.size();
        parts[k].Last = k + 1 == parts.size();
    }
    std::atomic<std::size_t> allMarks{0};
    const auto index = [&](PartIndex& part) noexcept {
        try {
            IndexPart(part, plainOnly, read, allMarks);
        } catch (...) {
            part.Failure = std::current_exception();
        }
    };
    // The calling thread indexes the first part, a thread of its own each other; a part that gets
    // no thread is indexed by the calling thread after its own.
    std::vector<std::thread> others;
    std::vector<PartIndex*> leftOver;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        try {
            others.emplace_back(index, std::ref(parts[k]));
        } catch (const std::system_error&) {
            leftOver.push_back(&parts[k]);
        }
    }
    index(parts[0]);
    for (PartIndex* part : leftOver)
        index(*part);
    for (std::thread& thread : others)
        thread.join();
    for (PartIndex& part : parts) {
        if (part.Failure)
            std::rethrow_exception(part.Failure);
        if (!part.Plain)
            return false;
    }

    // The parts together, in order: their lines and groups numbered on from the parts before.
    parts_.clear();
    std::size_t lines = 0;
    std::size_t groups = 0;
    std::size_t marks = 0;
    bool dropped = false;
    for (const PartIndex& part : parts) {
        parts_.push_back({lines, groups});
        lines += part.Breaks;
        groups += part.Checkpoints.size();
        marks += part.Marks.size();
        dropped = dropped || part.MarksDropped;
    }
    count_ = lines + 1;
    marksDropped_ = dropped || marks > MostMarks;
    if (parts.size() == 1) {
        marks_ = std::move(parts[0].Marks);
        checkpoints_ = std::move(parts[0].Checkpoints);
        groupFlags_ = std::move(parts[0].GroupFlags);
    } else {
        marks_.clear();
        checkpoints_.clear();
        groupFlags_.clear();
        checkpoints_.reserve(groups);
        groupFlags_.reserve(groups);
        if (!marksDropped_)
            marks_.reserve(marks);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            PartIndex& part = parts[k];
            checkpoints_.insert(checkpoints_.end(), part.Checkpoints.begin(), part.Checkpoints.end());
            groupFlags_.insert(groupFlags_.end(), part.GroupFlags.begin(), part.GroupFlags.end());
            if (!marksDropped_)
                for (const MarkedLine& mark : part.Marks)
                    marks_.push_back({mark.Line + parts_[k].FirstLine, mark.StartAndFlags});
            part = PartIndex();
        }
    }
    if (marksDropped_)
        decltype(marks_)().swap(marks_);
    return true;
}

} // namespace genioconv
