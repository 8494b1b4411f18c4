/*
 * Claims labels for point strings and alignments in one table of holders, so both kinds compete
 * for the same labels. A claim takes its own label whenever nobody holds it, even if it was
 * foreseen; only replacements must avoid the foreseen labels too. For that reason the Foresee
 * calls belong before the first claim. A refused label leads to a note naming the first holder
 * and, with unique labels, to a search by number that resumes where the last one for that form
 * stopped.
 */
#include "genio/StringLabels.h"

#include "base/Windows1252.h"
#include "genio/Records.h"

namespace genioconv {

namespace {

constexpr std::size_t LabelLength = 4;
// Numbers tried for a free label: up to four digits, which replace the whole label.
constexpr unsigned LastNumber = 9999;

std::string Quoted(const std::string& text) {
    return "'" + Windows1252ToUtf8(text) + "'";
}

} // namespace

std::string NumberedLabel(std::string_view label, unsigned n) {
    const std::string digits = std::to_string(n);
    // The first test keeps the unsigned subtraction from wrapping once the digits fill the label:
    // 100 keeps one character ("Kerb" gives "K100"), 1000 keeps none.
    const std::size_t keep = digits.size() >= LabelLength ? 0 : LabelLength - digits.size();
    return std::string(label.substr(0, std::min(label.size(), keep))) + digits;
}

const StringLabels::Holder* StringLabels::HolderOf(const std::string& label) const {
    const auto found = held_.find(label);
    return found == held_.end() ? nullptr : &found->second;
}

bool StringLabels::Taken(const std::string& label) const {
    return held_.contains(label) || foreseen_.contains(label);
}

void StringLabels::ForeseePointString(std::string_view label) {
    if (unique_)
        foreseen_.emplace(label);
}

void StringLabels::ForeseeAlignment(std::string_view name) {
    if (!unique_)
        return;
    foreseen_.insert(GeometryLabel(name));
    foreseen_.insert(MasterLabel(name));
}

std::string StringLabels::SharedNote(const std::string& label, const Holder& first,
                                     const std::string& written) const {
    std::string text = "its label " + Quoted(label) + " is also the label of string " + Quoted(first.Name) +
                       " of model " + Quoted(first.Model) + " (line " + std::to_string(first.Line) + ")";
    if (written.empty())
        return text + "; a GENIO reader may take the two for one string";
    return text + "; it was written as " + Quoted(written);
}

StringLabels::Claim StringLabels::PointString(std::string_view label, const Holder& holder) {
    Claim claim{std::string(label), {}, {}};
    const Holder* first = HolderOf(claim.Label);
    if (!first) {
        // foreseen_ is not asked here: the label may well be foreseen on behalf of this very
        // string.
        held_.emplace(claim.Label, holder);
        return claim;
    }
    // The repeat is not recorded, so later repeats are also reported against the first holder.
    if (!unique_) {
        claim.Note = SharedNote(claim.Label, *first, {});
        return claim;
    }
    // Numbering starts at 2, the first holder counting as 1. n refers into the map, so its advance
    // lasts between calls: with "Kerb" and "Ker2" held, the next "Kerb" starts at 3.
    unsigned& n = pointCursor_.try_emplace(claim.Label, 2).first->second;
    for (; n <= LastNumber; ++n) {
        const std::string candidate = NumberedLabel(label, n);
        if (Taken(candidate))
            continue;
        // The note has to be built before claim.Label is replaced, as it quotes the label asked
        // for.
        claim.Note = SharedNote(claim.Label, *first, candidate);
        claim.Label = candidate;
        held_.emplace(candidate, holder);
        ++n;
        return claim;
    }
    claim.Note = SharedNote(claim.Label, *first, {}); // every label of its form is taken
    return claim;
}

StringLabels::Claim StringLabels::Alignment(std::string_view name, const Holder& holder) {
    Claim claim{GeometryLabel(name), MasterLabel(name), {}};
    const Holder* first = HolderOf(claim.Label);
    const std::string* sharedLabel = &claim.Label;
    // One collision is enough to replace the pair. The geometry label is looked up first, so the
    // note speaks of the master label only when the geometry label is free.
    if (!first) {
        first = HolderOf(claim.MasterLabel);
        sharedLabel = &claim.MasterLabel;
    }
    if (!first) {
        held_.emplace(claim.Label, holder);
        held_.emplace(claim.MasterLabel, holder);
        return claim;
    }
    const std::string shared = *sharedLabel;
    if (!unique_) {
        claim.Note = SharedNote(shared, *first, {});
        return claim;
    }
    // The pair is made anew from one numbered stem, as a name beginning with that stem would make it.
    std::string stem(name.substr(0, std::min(name.size(), LabelLength)));
    // Only ASCII letters are raised, so names differing just in the case of those letters share
    // one cursor.
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    unsigned& n = alignmentCursor_.try_emplace(stem, 2).first->second;
    for (; n <= LastNumber; ++n) {
        const std::string numbered = NumberedLabel(stem, n);
        const std::string geometry = GeometryLabel(numbered);
        const std::string master = MasterLabel(numbered);
        // Both labels of a number must be free; taking one from each of two numbers would break
        // the pair.
        if (Taken(geometry) || Taken(master))
            continue;
        // The note mentions only the replacement for the label that collided, though both labels
        // change.
        const std::string note = SharedNote(shared, *first, shared == claim.Label ? geometry : master);
        claim = {geometry, master, note};
        held_.emplace(geometry, holder);
        held_.emplace(master, holder);
        ++n;
        return claim;
    }
    // No number up to LastNumber was free: the string keeps the shared labels, and the cursor
    // stays past the end, so later repeats of this stem skip the search.
    claim.Note = SharedNote(shared, *first, {});
    return claim;
}

} // namespace genioconv
