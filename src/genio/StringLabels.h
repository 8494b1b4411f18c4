// The labels by which a receiving package tells the strings of one GENIO file apart. A label is
// made from the first four characters of a string's name, so strings whose names begin alike
// ("Kerb left", "Kerb right"; alignments "MC10" and "MC10 old") share one. Every string of an
// output claims its labels here: a label already held is reported, and where unique labels are
// asked for, the string is given a free label of the same form instead.
//
// A free label is one that no string of the output holds or will ask for: the labels that the
// strings still to come make from their names are told beforehand (Foresee...), so that a string
// whose label is unique in the output keeps it, whatever repeats come before it. The free labels
// of a form are tried from a cursor kept per form, so that each repeat of a label costs about one
// try, however many came before it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace genioconv {

class StringLabels {
public:
    // A string that holds a label: what a message names it by.
    struct Holder {
        std::string Model;
        std::string Name;
        std::size_t Line = 0; // 1-based line of its header
    };

    // The labels a string writes, and what there is to say about them (empty when nothing).
    struct Claim {
        std::string Label;       // a 3D string's label; the 12D geometry string's for an alignment
        std::string MasterLabel; // an alignment's master string label
        std::string Note;        // the label was shared, or replaced by a free one
    };

    explicit StringLabels(bool unique = false) : unique_(unique) {}

    bool Unique() const { return unique_; }

    // A string still to come will ask for the point string label `label`, or for the labels that
    // the alignment name `name` makes: no repeat is given them. Nothing without unique labels.
    void ForeseePointString(std::string_view label);
    void ForeseeAlignment(std::string_view name);

    // A point string whose label, as its name makes it, is `label` (at most four characters).
    Claim PointString(std::string_view label, const Holder& holder);
    // An alignment: its 12D geometry label and master label, both made from its name. The two
    // stay a pair: a replacement changes both alike.
    Claim Alignment(std::string_view name, const Holder& holder);

private:
    // The holder of `label`, or nullptr when no string holds it yet.
    const Holder* HolderOf(const std::string& label) const;
    // True when `label` may not be given to a repeat: a string holds it or will ask for it.
    bool Taken(const std::string& label) const;
    std::string SharedNote(const std::string& label, const Holder& first, const std::string& written) const;

    bool unique_ = false;
    std::unordered_map<std::string, Holder> held_;
    std::unordered_set<std::string> foreseen_;
    // Per form (a point string's label, an alignment's upper-cased stem), the first number that
    // may still give a free label of it: the labels taken only ever grow, so the numbers before
    // it stay taken.
    std::unordered_map<std::string, unsigned> pointCursor_;
    std::unordered_map<std::string, unsigned> alignmentCursor_;
};

// A label of `label`'s form that differs from it: its first characters and then the number n,
// four characters at most ("Kerb", 2 -> "Ker2"; "AB", 2 -> "AB2"; "Kerb", 10 -> "Ke10").
std::string NumberedLabel(std::string_view label, unsigned n);

} // namespace genioconv
