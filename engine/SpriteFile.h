#pragma once
#include <memory>
#include <span>
#include <string>

namespace bv {

class ResourceManager;
class Sprite;

// One load of a sprite file (the format and its messages are in
// docs/engine.md): reads the file line by line into a sprite, and keeps the
// load's message, what was loaded and everything that went wrong, which goes
// to the log as one entry when the load ends, whether it succeeds or refuses.
// The resource manager checks its own limits first and registers what this
// reads, as WavFile reads the sounds.
class SpriteFile {
public:
    SpriteFile(const std::string& filename, const std::string& label);

    // Ends the load with `message` closing its log entry; returns -1.
    int refuse(const std::string& message);

    // Reads the file at `path` into a sprite labelled as given. A header
    // line's first word and its number are read by `lines`' rules
    // (ResourceManager::cleanLine and parseNumericLine...), the colour by its
    // position in `colorNames`. Returns the sprite, or null when the file is
    // refused; either way the log entry is written.
    std::unique_ptr<Sprite> read(const std::string& path, ResourceManager& lines,
                                 std::span<const std::string> colorNames);

private:
    void add(const std::string& message) { text += message; }
    // refuse() for read(): no sprite.
    std::unique_ptr<Sprite> refused(const std::string& message);
    void write() const;

    std::string label;
    std::string text;
};

} // namespace bv
