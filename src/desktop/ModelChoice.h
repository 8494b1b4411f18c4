// The model selection's state, shared by both desktop programs: the models of the file with their
// colours and what each holds, the ticks, the filter and what All and None act on, the ticked
// models that the filter hides, the ticks a file starts with and the window's title. The windows
// draw it and pass the user's clicks and keys to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace genioconv {

struct ModelItem {
    std::string Key;      // the model's name as the converter has it (Windows-1252)
    std::string Name;     // the same for the user's eyes (UTF-8)
    std::uint32_t Colour; // red in the low byte: ModelColourAlignment or ModelColourPlain
    std::string Contents; // what it holds, in words (UTF-8)
    bool Ticked = false;
};

class ModelChoice {
public:
    // `name` for the user's eyes; by default the key read as Windows-1252.
    void Add(const std::string& key, std::uint32_t colour, const std::string& name = {});
    void Describe(std::size_t item, const std::string& contents);

    std::size_t Count() const { return Items.size(); }
    const ModelItem& Item(std::size_t item) const { return Items.at(item); }
    // Drawn in bold: the model holds alignments.
    bool Bold(std::size_t item) const;

    void SetTicked(std::size_t item, bool ticked);
    void Toggle(std::size_t item);
    bool IsTicked(std::size_t item) const { return item < Items.size() && Items[item].Ticked; }
    std::size_t TickedCount() const;
    // The keys of the ticked models, in file order.
    std::vector<std::string> TickedKeys() const;

    // The ticks a file starts with: its only model, else the models ticked when it was converted last.
    void StartTicks(const std::vector<std::string>& remembered);
    // Ticks the models whose keys are given and unticks the rest; false (nothing changed) when none of
    // them is a model of this file.
    bool TickOnly(const std::vector<std::string>& keys);

    // The filter as typed (UTF-8): a model shows when its name holds it, in any letter case.
    void SetFilter(const std::string& text);
    const std::string& Filter() const { return FilterText; }
    bool Shown(std::size_t item) const;
    // The items the filter shows, in file order.
    std::vector<std::size_t> ShownItems() const;
    // All and None: tick or untick what the filter shows.
    void TickShown(bool ticked);
    // Esc in the filter box: a filter that holds text is cleared (true: the key goes no further);
    // an empty one lets Esc cancel the window.
    bool EscapeClearsFilter();

    // The ticked models the filter hides: they are converted too.
    std::size_t HiddenTickedCount() const;
    // The line that says so under the list; empty when the filter hides none.
    std::string HiddenTicksText() const;

    // The window's title: the file's name after it, with "(k of n)" when it is one of several.
    static std::string Title(const std::string& file = {}, std::size_t index = 0, std::size_t count = 1);

    // The room of a row's "what it holds" text at its right end, in pixels: what it needs, leaving
    // the name at least a third of the row, or what the name needs where that is less, and a gap.
    static int ContentsWidth(int rowWidth, int nameNeeds, int contentsNeeds, int gap);

private:
    std::vector<ModelItem> Items;
    std::string FilterText;
    std::string FilterFolded; // FilterText in small letters
};

// Text in small letters, for comparing names whatever their letter case: ASCII and the letters of
// Latin-1, Greek and Cyrillic (UTF-8 in, UTF-8 out).
std::string FoldCase(const std::string& utf8);

} // namespace genioconv
