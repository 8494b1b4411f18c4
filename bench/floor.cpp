// The floor for converting point lines: read the three numbers of every line with std::from_chars
// and write them with std::to_chars(..., scientific, 17), nothing else. Lines that do not start
// with three numbers are passed over.
//   floor INPUT OUTPUT
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor INPUT OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    out.reserve(text.size() * 2);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        double v[3];
        int n = 0;
        const char* q = p;
        while (n < 3) {
            while (q < lineEnd && *q == ' ')
                ++q;
            const auto r = std::from_chars(q, lineEnd, v[n]);
            if (r.ec != std::errc())
                break;
            q = r.ptr;
            ++n;
        }
        if (n == 3) {
            char buffer[3 * 32];
            char* o = buffer;
            for (double x : v)
                o = std::to_chars(o, buffer + sizeof buffer, x, std::chars_format::scientific, 17).ptr;
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            out.append("\r\n", 2);
        }
        p = lineEnd + 1;
    }
    std::ofstream(argv[2], std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
    return 0;
}
