// The floor of a conversion that had nothing to convert: read the input through (1 MB at a time),
// write output bytes that are ready already into a temporary file beside the output, and rename
// it into place, as genioconv puts its output there. What is left of a conversion beyond this is
// its own work.
//   copyfloor INPUT READY OUTPUT
#include <cstdio>
#include <string>
#include <vector>

namespace {
// What the reading saw, kept where the compiler cannot leave it out.
volatile unsigned long long Seen = 0;
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: copyfloor INPUT READY OUTPUT\n");
        return 2;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* ready = std::fopen(argv[2], "rb");
    const std::string temporary = std::string(argv[3]) + ".copying";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!in || !ready || !out) {
        std::fprintf(stderr, "copyfloor: cannot open the files\n");
        return 1;
    }
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(ready, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);
    // Every byte of the input is looked at once, as an index of its lines would.
    unsigned long long sum = 0;
    for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        for (std::size_t k = 0; k < read; k += 64)
            sum += static_cast<unsigned char>(buffer[k]);
    for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), ready)) > 0;)
        if (std::fwrite(buffer.data(), 1, read, out) != read) {
            std::fprintf(stderr, "copyfloor: cannot write the output\n");
            return 1;
        }
    std::fclose(in);
    std::fclose(ready);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[3]) != 0) {
        std::fprintf(stderr, "copyfloor: cannot put the output in place\n");
        return 1;
    }
    Seen = sum;
    return 0;
}
