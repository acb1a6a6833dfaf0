#include "engine/DisplayManager.h"

namespace bv {

DisplayManager::DisplayManager()
    : window(nullptr), horizontalPixels(0), verticalPixels(0), horizontal(0), vertical(0),
      windowBackgroundColor(sf::Color::Black), customColor(0), customSfColor(sf::Color::Black),
      customWindowBackgroundColor(0), customWindowBackgroundSfColor(sf::Color::Black),
      backgroundColor(BLACK), applyCamera(true), vertices(sf::Triangles), characterSize(0) {
    setType("DisplayManager");
}

DisplayManager& DisplayManager::getInstance() {
    static DisplayManager displayManager;
    return displayManager;
}

int DisplayManager::startUp() {
    return -1;
}
void DisplayManager::shutDown() {
    Manager::shutDown();
}
int DisplayManager::drawCh(Vector, char, Color) const {
    return -1;
}
int DisplayManager::drawString(Vector, std::string, Justification, Color, HeightAllignment) const {
    return -1;
}
int DisplayManager::flush() const {
    return -1;
}
int DisplayManager::swapBuffers() {
    return -1;
}
int DisplayManager::clear() const {
    return -1;
}
int DisplayManager::getHorizontal() const {
    return -1;
}
int DisplayManager::getVertical() const {
    return -1;
}
int DisplayManager::getHorizontalPixels() const {
    return -1;
}
int DisplayManager::getVerticalPixels() const {
    return -1;
}
sf::RenderWindow* DisplayManager::getWindow() const {
    return window;
}
int DisplayManager::setApplyCamera(bool) {
    return -1;
}
int DisplayManager::getApplyCamera() const {
    return -1;
}
int DisplayManager::setCustomColor(unsigned int) {
    return 0;
}
unsigned int DisplayManager::getCustomColor() const {
    return 0;
}
int DisplayManager::setBackgroundColor(Color) {
    return 0;
}
Color DisplayManager::getBackgroundColor() const {
    return UNDEFINED_COLOR;
}
int DisplayManager::setCustomBackgroundColor(unsigned int) {
    return 0;
}
unsigned int DisplayManager::getCustomWindowBackgroundColor() const {
    return 0;
}
std::string DisplayManager::getStartUpError() const {
    return startUpError;
}
std::size_t DisplayManager::getQueuedVertexCount() const {
    return vertices.getVertexCount();
}
sf::Color DisplayManager::foregroundColor(Color) const {
    return sf::Color::White;
}

float charWidth() {
    return 1;
}
float charHeight() {
    return 1;
}
Vector spacesToPixels(Vector spaces) {
    return spaces;
}
Vector pixelsToSpaces(Vector pixels) {
    return pixels;
}
unsigned int RGBAToUInt32ColorConverter(unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a) {
    return static_cast<unsigned int>(r) << 24 | static_cast<unsigned int>(g) << 16 |
           static_cast<unsigned int>(b) << 8 | a;
}
unsigned char extractInt32ColorChannel(unsigned int, channelToExtract) {
    return 0;
}

} // namespace bv
