// Where the LandXML writer's bytes go, and where it keeps the parts of a model it cannot write in
// place yet.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace genioconv {

// Takes the bytes of the document in order; the caller streams them to a file.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Keeps every byte (small documents, tests).
class StringSink : public ByteSink {
public:
    void Write(std::string_view bytes) override { Bytes.append(bytes); }
    std::string Bytes;
};

// Holds bytes until the writer can place them, then hands them on in order.
class SpillStore {
public:
    virtual ~SpillStore() = default;
    virtual void Append(std::string_view bytes) = 0;
    // Writes everything held to `sink`, in order, and is empty again.
    virtual void Drain(ByteSink& sink) = 0;
};

// In memory: grows with what it holds.
class MemorySpill : public SpillStore {
public:
    void Append(std::string_view bytes) override { held_.append(bytes); }
    void Drain(ByteSink& sink) override;

private:
    std::string held_;
};

// In a file the caller opened for writing and reading, binary ("w+b"), typically a temporary file
// beside the output; closed when the store goes. It writes from the file's start and reads back
// what it wrote, so memory stays the same however much it holds. A failed write or read throws
// SaveError.
class FileSpill : public SpillStore {
public:
    explicit FileSpill(std::FILE* file);
    ~FileSpill() override;
    FileSpill(const FileSpill&) = delete;
    FileSpill& operator=(const FileSpill&) = delete;
    void Append(std::string_view bytes) override;
    void Drain(ByteSink& sink) override;

private:
    std::FILE* file_;
    std::size_t held_ = 0;
};

// Makes a store each time the writer needs one (at most two at a time).
using SpillFactory = std::function<std::unique_ptr<SpillStore>()>;

} // namespace genioconv
