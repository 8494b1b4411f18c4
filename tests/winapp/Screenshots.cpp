// Not a test: drives genioconv-gui.exe as the tests do and saves a picture of each of its windows,
// for the documentation:
//   genioconv-gui-screenshots.exe FOLDER SMALL.12da
// writes FOLDER/windows-main-window.png (SMALL's name in the box), windows-model-selection.png
// (SMALL's models all ticked, with their plan), windows-summary.png (SMALL saved into a scratch
// folder) and windows-output-file-name.png ("genioconv-gui.exe SMALL OUT.mos"). Run it under Wine on
// a display with a window manager (scripts/screenshots does), so that the title bars show: the
// pictures are read from the screen, frame and all.
#include "GuiDriver.h"
#include "winapp/TestHooks.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace genioconv::testing;

namespace {

const std::wstring MainTitle = L"Convert 12d ASCII File to Mx Road GENIO file";
const std::wstring SelectionTitle = L"Select the 12d Model Data to be Written to GENIO Road File";

void BigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    BigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    BigEndian(png, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                      static_cast<uInt>(typed.size()))));
}

// The screen's pixels under `rect` as an RGB PNG file.
bool SavePicture(const RECT& rect, const fs::path& file) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    ::GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // Each row: filter 0, then red, green, blue.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
        }
    }
    uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    ::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    std::string header;
    BigEndian(header, static_cast<std::uint32_t>(width));
    BigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter choice, no interlace
    std::string png("\x89PNG\r\n\x1A\n", 8);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << png;
    std::printf("%s %dx%d\n", file.string().c_str(), width, height);
    return static_cast<bool>(out);
}

// A window pictured where it stands, once it has painted itself.
bool Picture(HWND window, const fs::path& file) {
    Activate(window);
    ::Sleep(1500);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::Sleep(500);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return SavePicture(rect, file);
}

// The model selection window once it has the keyboard.
HWND SelectionWindow() {
    for (int round = 0; round < 1200; ++round) {
        HWND window = ::GetForegroundWindow();
        if (window && TextOf(window).rfind(SelectionTitle, 0) == 0)
            return window;
        ::Sleep(50);
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: genioconv-gui-screenshots FOLDER SMALL.12da\n");
        return 2;
    }
    const fs::path folder = argv[1];
    // The input in a folder as a designer's might be, the settings and the outputs beside it.
    const fs::path scratch = L"C:\\Projects\\Bypass";
    fs::remove_all(scratch);
    fs::create_directories(scratch / L"settings");
    const fs::path small = scratch / fs::path(argv[2]).filename();
    fs::copy_file(argv[2], small);
    fs::create_directories(folder);
    const fs::path journal = scratch / L"journal.txt";
    bool ok = true;
    {
        GuiProgram program({}, scratch / L"settings", journal);
        HWND main = program.WaitForWindow(MainTitle);
        if (!main)
            return 1;
        Activate(main);
        Type(small.wstring());
        ok = Picture(main, folder / L"windows-main-window.png") && ok;
        Press(VK_RETURN);
        HWND selection = SelectionWindow();
        if (!selection)
            return 1;
        Press('A', true); // every model ticked
        HWND plan = ::FindWindowExW(selection, nullptr, L"GenioconvPlan", nullptr);
        for (int round = 0; plan && round < 600 && ::SendMessageW(plan, genioconv::PlanViewQuery, 0, 0) <= 0;
             ++round)
            ::Sleep(50);
        ::Sleep(1000);
        ok = Picture(selection, folder / L"windows-model-selection.png") && ok;
        Press(VK_RETURN);
        HWND save = program.WaitForWindow(L"Save GENIO File");
        if (!save)
            return 1;
        Type((scratch / small.stem()).wstring() + L".mos");
        Press(VK_RETURN);
        HWND summary = program.WaitForWindow(L"Information");
        if (!summary)
            summary = program.WaitForWindow(L"Warning");
        if (summary) {
            ok = Picture(summary, folder / L"windows-summary.png") && ok;
            Press(VK_RETURN);
        }
        Activate(main);
        Press(VK_ESCAPE);
        program.WaitForExit();
    }
    {
        GuiProgram program({small.wstring(), (scratch / small.stem()).wstring() + L".mos"},
                           scratch / L"settings", journal);
        if (SelectionWindow())
            Press(VK_RETURN);
        if (HWND window = program.WaitForWindow(L"Specify output file name")) {
            ok = Picture(window, folder / L"windows-output-file-name.png") && ok;
            Press(VK_ESCAPE);
        }
        program.WaitForExit();
    }
    fs::remove_all(L"C:\\Projects");
    return ok ? 0 : 1;
}
