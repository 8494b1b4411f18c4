/*
 * Turns notices into flat byte records, keeps them in memory or a scratch file, and later rebuilds
 * them for a callback. Add appends one record to held_ and, once that reaches the limit, has Spill
 * move the bytes to the file. Replay reads the file first and held_ second, because Spill takes
 * the oldest bytes out, and then resets the spool for new notices. The writing helpers and
 * RecordReader must agree on the field order and widths.
 */
#include "convert/NoticeSpool.h"

#include "base/Basics.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace genioconv {

namespace {

// A record: what it is (0 dropped, 1 warning), its kind, its line, then its four texts, each its
// length (4 bytes) and its bytes.
void PutNumber(std::string& to, std::uint64_t value, int bytes) {
    // Lowest byte first, whatever the machine's own order: 300 in 4 bytes goes out as 2C 01 00 00.
    for (int k = 0; k < bytes; ++k)
        to.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

void PutText(std::string& to, const std::string& text) {
    PutNumber(to, text.size(), 4);
    to += text;
}

// Reads records from bytes that may end in the middle of one.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    // The next whole record told of, true; false (nothing read) when the bytes end before it does.
    bool Next(const std::function<void(const Notice&)>& tell) {
        // Works on its own offset; bytes_ moves on only after a whole record was told, so a cut
        // record stays complete in Left() for the caller to carry over.
        std::size_t at = 0;
        std::uint64_t values[3];
        const int widths[3] = {1, 1, 8};
        for (int k = 0; k < 3; ++k)
            if (!Number(at, widths[k], values[k]))
                return false;
        std::string texts[4];
        for (std::string& text : texts) {
            std::uint64_t length = 0;
            // Number never lets `at` pass the end, so the subtraction cannot wrap, whereas `at +
            // length` would need its own overflow check.
            if (!Number(at, 4, length) || bytes_.size() - at < length)
                return false;
            text.assign(bytes_.substr(at, length));
            at += length;
        }
        if (values[0] == 0) {
            const DroppedString dropped{texts[0], texts[1], static_cast<std::size_t>(values[2]), texts[2],
                                        static_cast<DropKind>(values[1])};
            // The notice points at a local, so `tell` must copy whatever it wants to keep after it
            // returns.
            tell(Notice{&dropped, nullptr});
        } else {
            const StringWarning warning{texts[0], texts[1], static_cast<std::size_t>(values[2]), texts[2],
                                        static_cast<WarningKind>(values[1])};
            tell(Notice{nullptr, &warning});
        }
        bytes_.remove_prefix(at);
        return true;
    }

    std::size_t Left() const { return bytes_.size(); }

private:
    bool Number(std::size_t& at, int bytes, std::uint64_t& value) const {
        if (bytes_.size() - at < static_cast<std::size_t>(bytes))
            return false;
        value = 0;
        // Without the cast to unsigned char, a byte of 0x80 or more could widen as a negative
        // number and set all the higher bits.
        for (int k = 0; k < bytes; ++k)
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[at + static_cast<std::size_t>(k)])}
                     << (8 * k);
        at += static_cast<std::size_t>(bytes);
        return true;
    }

    std::string_view bytes_;
};

} // namespace

// A notice with neither pointer set is not stored or counted.
void NoticeSpool::Add(const Notice& notice) {
    if (notice.Dropped) {
        const DroppedString& d = *notice.Dropped;
        PutNumber(held_, 0, 1);
        PutNumber(held_, static_cast<std::uint64_t>(d.Kind), 1);
        PutNumber(held_, d.Line, 8);
        PutText(held_, d.Model);
        PutText(held_, d.Name);
        PutText(held_, d.Reason);
        // The reader expects four texts in each record, so this slot is written although Next
        // makes no use of it.
        PutText(held_, {});
    } else if (notice.Warning) {
        const StringWarning& w = *notice.Warning;
        PutNumber(held_, 1, 1);
        PutNumber(held_, static_cast<std::uint64_t>(w.Kind), 1);
        PutNumber(held_, w.Line, 8);
        PutText(held_, w.Model);
        PutText(held_, w.Name);
        PutText(held_, w.Text);
        PutText(held_, {});
    } else {
        return;
    }
    ++count_;
    if (held_.size() >= HeldInMemory)
        Spill();
}

void NoticeSpool::Spill() {
    // Once set, this holds until Replay, and held_ then grows past HeldInMemory.
    if (noFile_)
        return;
    if (!file_.IsOpen()) {
        platform::ErrorCode error = 0;
        file_ = platform::File::CreateScratch(platform::TemporaryFolder(), error);
        if (!file_.IsOpen()) {
            noFile_ = true;
            return;
        }
    }
    std::string_view rest = held_;
    while (!rest.empty()) {
        const platform::IoResult write = file_.Write(rest.data(), rest.size());
        // A write of no bytes counts as a failure too, since the loop would otherwise never end.
        if (write.Error != 0 || write.Bytes == 0) {
            // The temporary folder is full: what is left stays in memory, after what went out.
            held_.erase(0, held_.size() - rest.size());
            noFile_ = true;
            return;
        }
        rest.remove_prefix(write.Bytes);
        spilled_ += write.Bytes;
    }
    held_.clear();
}

void NoticeSpool::Replay(const std::function<void(const Notice&)>& tell) {
    if (spilled_ > 0) {
        std::vector<char> buffer(std::size_t{1} << 20);
        std::string carried;
        for (std::uint64_t at = 0; at < spilled_;) {
            const platform::IoResult read = file_.ReadAt(at, buffer.data(), buffer.size());
            if (read.Error != 0 || read.Bytes == 0)
                throw RunError("Cannot read back the notices kept in the temporary folder. " +
                               platform::ErrorText(read.Error != 0 ? read.Error : platform::ErrorDiskFull));
            at += read.Bytes;
            carried.append(buffer.data(), read.Bytes);
            // A chunk may end inside a record: if it holds 30 bytes of a 44-byte one, those 30
            // stay in `carried` and the next chunk's first 14 complete it. The reader is made anew
            // each round because it only views `carried`, which the append may have moved.
            RecordReader reader(carried);
            while (reader.Next(tell)) {
            }
            carried.erase(0, carried.size() - reader.Left());
        }
    }
    RecordReader reader(held_);
    while (reader.Next(tell)) {
    }
    held_.clear();
    file_.Close();
    spilled_ = 0;
    count_ = 0;
    // Lets the next Spill try for a scratch file again.
    noFile_ = false;
}

} // namespace genioconv
