#pragma once
#include <memory>
#include <string>

namespace sf {
class Music;
} // namespace sf

namespace bv {

// One music track, streamed from its file while it plays.
class Music {
public:
    Music();
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    int loadMusic(std::string filename);
    void setLabel(std::string label);
    std::string getLabel() const;
    void play(bool loop);
    void stop();
    void pause();
    sf::Music* getMusic() const;

private:
    std::unique_ptr<sf::Music> music;
    std::string label;
};

} // namespace bv
