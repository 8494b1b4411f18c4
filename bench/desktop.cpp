// A desktop run's work on a file, without windows: the file loaded and its models listed, every
// model ticked, converted, and saved under the name given, as the desktop programs do it after the
// user pressed OK and chose where to save. Prints the run's time in seconds:
//   desktop FILE.12da OUTPUT.mos
#include "convert/ConversionRun.h"
#include "convert/UserInterface.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

// Ticks every model and saves under the name given; says nothing.
class Scripted : public UserInterface {
public:
    explicit Scripted(std::string output) : output_(std::move(output)) {}
    void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    void ShowInformation(const std::string&) override {}
    void ShowException(const std::string& message, long) override {
        std::fprintf(stderr, "exception: %s\n", message.c_str());
    }
    void SetBusy(bool) override {}
    void CreateModelSelection() override { models_ = 0; }
    void AddModel(const std::string&, std::uint32_t) override { ++models_; }
    bool ShowModelSelection() override { return true; }
    std::size_t TickedCount() override { return models_; }
    bool IsTicked(std::size_t) override { return true; }
    void ReleaseModelSelection() override {}
    std::optional<std::string> AskSaveFileName(const std::string&) override { return output_; }
    std::optional<std::string> AskOutputFileName(const std::string&) override { return output_; }
    bool ConfirmReplace(const std::string&) override { return true; }

private:
    std::string output_;
    std::size_t models_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktop FILE.12da OUTPUT.mos\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Scripted ui(argv[2]);
    RunSettings settings(argv[1]);
    settings.OutputFileName = argv[2]; // saved without asking, an existing file replaced
    RunReport report;
    bool cancelled = false;
    ProcessFile(settings, ui, cancelled, &report);
    std::printf("%.3f\n", std::chrono::duration<double>(Clock::now() - start).count());
    return report.Saved() ? 0 : 1;
}
