// The floor for converting point lines, streaming in constant memory: read the input 64 KB at a
// time, read the three numbers of every line with std::from_chars and write them with
// std::to_chars(..., scientific, 17) into a 64 KB buffer written out when full; nothing else.
// Lines that do not start with three numbers are passed over.
//   floor INPUT OUTPUT
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t Chunk = 64 * 1024;

class Output {
public:
    explicit Output(std::FILE* file) : file_(file) {}
    ~Output() { Flush(); }
    // Room for `size` bytes at the end of the buffer, flushed first when it lacks them.
    char* Room(std::size_t size) {
        if (used_ + size > sizeof buffer_)
            Flush();
        return buffer_ + used_;
    }
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
    void Flush() {
        std::fwrite(buffer_, 1, used_, file_);
        used_ = 0;
    }

private:
    std::FILE* file_;
    char buffer_[Chunk];
    std::size_t used_ = 0;
};

void ConvertLine(const char* p, const char* lineEnd, Output& out) {
    double v[3];
    int n = 0;
    while (n < 3) {
        while (p < lineEnd && *p == ' ')
            ++p;
        const auto r = std::from_chars(p, lineEnd, v[n]);
        if (r.ec != std::errc())
            return;
        p = r.ptr;
        ++n;
    }
    char* o = out.Room(3 * 32 + 2);
    char* const end = o + 3 * 32;
    for (double x : v)
        o = std::to_chars(o, end, x, std::chars_format::scientific, 17).ptr;
    *o++ = '\r';
    *o++ = '\n';
    out.Commit(o);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor INPUT OUTPUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* outFile = std::fopen(argv[2], "wb");
    if (!in || !outFile) {
        std::fprintf(stderr, "floor: cannot open the files\n");
        return 1;
    }
    Output out(outFile);
    // The bytes read and not yet used: a line cut by the end of a chunk waits for the next one.
    std::string pending;
    static char chunk[Chunk];
    for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        pending.append(chunk, read);
        const char* p = pending.data();
        const char* end = p + pending.size();
        for (const char* lineEnd; (lineEnd = static_cast<const char*>(
                                       std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
             p = lineEnd + 1)
            ConvertLine(p, lineEnd, out);
        pending.erase(0, static_cast<std::size_t>(p - pending.data()));
    }
    if (!pending.empty())
        ConvertLine(pending.data(), pending.data() + pending.size(), out);
    out.Flush();
    std::fclose(in);
    std::fclose(outFile);
    return 0;
}
