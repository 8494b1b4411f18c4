// What an open file does the same way on every system: it closes when it goes, and moving it
// hands its handle over (-1 is no file on every system).
#include "platform/Platform.h"

namespace genioconv::platform {

File::~File() {
    Close();
}

File::File(File&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

} // namespace genioconv::platform
