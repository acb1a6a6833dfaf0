#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace bv {

// A file the engine or a game reads (a sprite, a sound, the cell font, a
// saved table), opened only once it is known to be a regular file (links
// followed) of a size a real file of its kind can have. Anything else is
// refused with a reason before it is opened: opening a FIFO blocks until
// someone writes to it, a device may never end (a link to /dev/zero) or do
// something when opened, and a huge file would be read into memory. The
// opened file is looked at again, since the path may have changed in
// between, and no read goes past the size it had then, so a file that grows
// while it is read cannot make a read endless either.
class DataFile {
public:
    enum State {
        OPEN,    // a regular file, open for reading
        MISSING, // nothing stands at the path
        REFUSED, // something stands there that is not to be read; see getError()
    };

    // When the file last changed, and which file it is: two equal stamps
    // are the same file with the same contents, for readers that keep what
    // they read (a file replaced by a rename is another file).
    struct Stamp {
        std::uintmax_t device = 0;
        std::uintmax_t inode = 0;
        std::uintmax_t size = 0;
        long long modified = 0;
        long long changed = 0;
        bool operator==(const Stamp& other) const = default;
    };

    // Looks at `path` without opening it, for a library that opens the file
    // itself: OPEN when it is a regular file of at most `maxBytes`, then with
    // its stamp in `stamp` when one is asked for.
    static State inspect(const std::string& path, std::uintmax_t maxBytes, std::string& error,
                         Stamp* stamp = nullptr);
    // Reads the whole file when `path` is one to read (see the class
    // comment): OPEN with its bytes, else MISSING or REFUSED with the reason
    // in `error` and `bytes` empty.
    static State readAll(const std::string& path, std::uintmax_t maxBytes, std::string& bytes,
                         std::string& error);

    // Opens `path` for reading when it is a regular file of at most
    // `maxBytes`; getState() says whether it is open.
    DataFile(const std::string& path, std::uintmax_t maxBytes);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    State getState() const;
    // Why the file is not open, naming it ("" when it is).
    const std::string& getError() const;
    // The file as it was opened.
    const Stamp& getStamp() const;
    // Reads at most `count` bytes into `buffer`, never past the size the
    // file had when opened: the bytes read, 0 at its end, -1 on an error
    // (getError() then says which). Nothing is read from a file not open.
    long long read(char* buffer, std::size_t count);

private:
    bool refuse(const std::string& reason);

    int descriptor = -1;
    State state = MISSING;
    std::string path;
    std::string error;
    Stamp stamp;
    std::uintmax_t left = 0;
};

} // namespace bv
