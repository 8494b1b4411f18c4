// The notices of an input that are to be told of later than they arise (an input converted side by
// side with others is told of in its turn): held in memory while they are few, then in a scratch
// file of their own, so that memory does not grow with them however many an input has.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <genioconv/genioconv.h>
#include <string>

namespace genioconv {

class NoticeSpool {
public:
    NoticeSpool() = default;
    NoticeSpool(const NoticeSpool&) = delete;
    NoticeSpool& operator=(const NoticeSpool&) = delete;

    void Add(const Notice& notice);
    // Tells `tell` of every notice in the order they were added; the spool is empty afterwards.
    // Throws RunError when the scratch file cannot be read back.
    void Replay(const std::function<void(const Notice&)>& tell);
    std::size_t Count() const { return count_; }

    // What is held in memory before it goes to the scratch file.
    static constexpr std::size_t HeldInMemory = std::size_t{1} << 20;

private:
    void Spill();

    std::string held_; // notices, one record each (see Add)
    platform::File file_;
    bool noFile_ = false; // no scratch file could be made: everything stays in memory
    std::uint64_t spilled_ = 0;
    std::size_t count_ = 0;
};

} // namespace genioconv
