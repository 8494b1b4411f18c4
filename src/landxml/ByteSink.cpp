#include "landxml/ByteSink.h"

#include "base/Basics.h"

#include <algorithm>
#include <vector>

namespace genioconv {

void MemorySpill::Drain(ByteSink& sink) {
    if (!held_.empty())
        sink.Write(held_);
    held_.clear();
}

FileSpill::FileSpill(std::FILE* file) : file_(file) {
    if (file_ == nullptr)
        throw SaveError("The temporary file of the LandXML output cannot be opened");
}

FileSpill::~FileSpill() {
    std::fclose(file_);
}

void FileSpill::Append(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        throw SaveError("The temporary file of the LandXML output cannot be written");
    held_ += bytes.size();
}

void FileSpill::Drain(ByteSink& sink) {
    // Back to the start (which also ends the writing), read what was written, and start over: later
    // bytes overwrite the old ones, and only the bytes counted are ever read.
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        throw SaveError("The temporary file of the LandXML output cannot be read");
    std::vector<char> chunk(std::min<std::size_t>(held_, 1 << 16));
    for (std::size_t left = held_; left > 0;) {
        const std::size_t want = std::min(left, chunk.size());
        if (std::fread(chunk.data(), 1, want, file_) != want)
            throw SaveError("The temporary file of the LandXML output cannot be read");
        sink.Write(std::string_view(chunk.data(), want));
        left -= want;
    }
    held_ = 0;
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        throw SaveError("The temporary file of the LandXML output cannot be written");
}

} // namespace genioconv
