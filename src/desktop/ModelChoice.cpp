/*
 * Holds the models of a file in the order they were added, with a tick on each and a text filter
 * laid over the list. Ticks and filter are independent: filtering changes only what is shown, so a
 * hidden model keeps its tick and still counts in TickedCount and TickedKeys. Ticks are matched by
 * exact key, the filter by display name in small letters. Changes to an index past the end are
 * ignored.
 */
#include "desktop/ModelChoice.h"

#include "base/Windows1252.h"
#include "convert/UserInterface.h"
#include "desktop/Texts.h"

#include <algorithm>

namespace genioconv {

namespace {

// The base file name of a path, either separator.
std::string FileNameOf(const std::string& path) {
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

// Appends the code point `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Maps a capital to its small letter by fixed offsets; a code point outside the ranges comes back
// unchanged. 0xD7 is left out because it is the multiplication sign, which + 0x20 would turn into
// the division sign, 0x3A2 because no letter is assigned there, and 0x130 because the code after
// it, the dotless i, is not its pair.
char32_t Lower(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) // ASCII, Latin-1
        return c + 0x20;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) // Greek
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) // Cyrillic
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    // Latin Extended-A, in pairs of capital and small letter: the capital even, then odd, then even,
    // then odd again.
    if ((c >= 0x100 && c <= 0x137 && c % 2 == 0 && c != 0x130) || (c >= 0x139 && c <= 0x148 && c % 2 == 1) ||
        (c >= 0x14A && c <= 0x177 && c % 2 == 0) || (c >= 0x179 && c <= 0x17E && c % 2 == 1))
        return c + 1;
    return c;
}

} // namespace

// Decodes each sequence, lowers its code point and encodes it again: the bytes C3 89 give (3 << 6)
// | 9 = 0xC9, which Lower makes 0xE9, written as C3 A9.
std::string FoldCase(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t k = 0; k < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[k]);
        const std::size_t length = b < 0x80         ? 1
                                   : (b >> 5) == 6  ? 2
                                   : (b >> 4) == 14 ? 3
                                   : (b >> 3) == 30 ? 4
                                                    : 1;
        // A stray continuation byte, or the lead byte of a sequence cut off by the end of the
        // text, is copied alone, so the loop never reads past the end. Bytes from 0x80 up bypass
        // Lower, which would take 0xC3 for a Latin-1 letter.
        if (length == 1 || k + length > utf8.size()) {
            out.push_back(static_cast<char>(b < 0x80 ? static_cast<unsigned char>(Lower(b)) : b));
            ++k;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
        char32_t c = b & (0x7F >> length);
        for (std::size_t j = 1; j < length; ++j)
            c = (c << 6) | (static_cast<unsigned char>(utf8[k + j]) & 0x3F);
        AppendUtf8(out, Lower(c));
        k += length;
    }
    return out;
}

void ModelChoice::Add(const std::string& key, std::uint32_t colour, const std::string& name) {
    // The position in Items is the index the other calls take, so the order of adding matters.
    Items.push_back({key, name.empty() ? Windows1252ToUtf8(key) : name, colour, {}, false});
}

void ModelChoice::Describe(std::size_t item, const std::string& contents) {
    if (item < Items.size())
        Items[item].Contents = contents;
}

bool ModelChoice::Bold(std::size_t item) const {
    return item < Items.size() && Items[item].Colour == ModelColourAlignment;
}

void ModelChoice::SetTicked(std::size_t item, bool ticked) {
    if (item < Items.size())
        Items[item].Ticked = ticked;
}

void ModelChoice::Toggle(std::size_t item) {
    if (item < Items.size())
        Items[item].Ticked = !Items[item].Ticked;
}

std::size_t ModelChoice::TickedCount() const {
    return static_cast<std::size_t>(
        std::count_if(Items.begin(), Items.end(), [](const ModelItem& item) { return item.Ticked; }));
}

std::vector<std::string> ModelChoice::TickedKeys() const {
    std::vector<std::string> keys;
    for (const ModelItem& item : Items)
        if (item.Ticked)
            keys.push_back(item.Key);
    return keys;
}

// Overwrites every tick. Of several models with nothing remembered, none starts ticked.
void ModelChoice::StartTicks(const std::vector<std::string>& remembered) {
    for (ModelItem& item : Items)
        item.Ticked = Items.size() == 1 ||
                      std::find(remembered.begin(), remembered.end(), item.Key) != remembered.end();
}

bool ModelChoice::TickOnly(const std::vector<std::string>& keys) {
    // Checked before any tick changes, so that on false the caller can fall back on StartTicks; an
    // empty key list gives false too.
    const bool any = std::any_of(Items.begin(), Items.end(), [&](const ModelItem& item) {
        return std::find(keys.begin(), keys.end(), item.Key) != keys.end();
    });
    if (!any)
        return false;
    for (ModelItem& item : Items)
        item.Ticked = std::find(keys.begin(), keys.end(), item.Key) != keys.end();
    return true;
}

void ModelChoice::SetFilter(const std::string& text) {
    FilterText = text;
    // Folded once here, since Shown compares it with the name of each item.
    FilterFolded = FoldCase(text);
}

bool ModelChoice::Shown(std::size_t item) const {
    return item < Items.size() &&
           (FilterFolded.empty() || FoldCase(Items[item].Name).find(FilterFolded) != std::string::npos);
}

std::vector<std::size_t> ModelChoice::ShownItems() const {
    std::vector<std::size_t> shown;
    for (std::size_t k = 0; k < Items.size(); ++k)
        if (Shown(k))
            shown.push_back(k);
    return shown;
}

void ModelChoice::TickShown(bool ticked) {
    // With two of five models shown, only those two change.
    for (const std::size_t k : ShownItems())
        Items[k].Ticked = ticked;
}

bool ModelChoice::EscapeClearsFilter() {
    if (FilterText.empty())
        return false;
    SetFilter({});
    return true;
}

std::size_t ModelChoice::HiddenTickedCount() const {
    std::size_t hidden = 0;
    for (std::size_t k = 0; k < Items.size(); ++k)
        hidden += Items[k].Ticked && !Shown(k) ? 1 : 0;
    return hidden;
}

std::string ModelChoice::HiddenTicksText() const {
    const std::size_t hidden = HiddenTickedCount();
    if (hidden == 0)
        return {};
    if (hidden == 1)
        return "1 ticked model hidden by the filter is converted too";
    return std::to_string(hidden) + " ticked models hidden by the filter are converted too";
}

std::string ModelChoice::Title(const std::string& file, std::size_t index, std::size_t count) {
    std::string title = texts::SelectionTitle;
    if (file.empty())
        return title;
    title += " \xE2\x80\x93 " + FileNameOf(file);
    // The index counts from 0: index 1 with count 3 reads "(2 of 3)".
    if (count > 1)
        title += " (" + std::to_string(index + 1) + " of " + std::to_string(count) + ")";
    return title;
}

// With a row of 300, a name needing 150 and a gap of 10, the name keeps min(150, 100) + 10 = 110
// and the contents get at most 190. The outer max keeps the width from going negative when the gap
// outgrows a narrow row.
int ModelChoice::ContentsWidth(int rowWidth, int nameNeeds, int contentsNeeds, int gap) {
    const int nameRoom = std::min(nameNeeds, rowWidth / 3) + gap;
    return std::max(0, std::min(contentsNeeds, rowWidth - nameRoom));
}

} // namespace genioconv
