#include "engine/GameManager.h"

namespace bv {

GameManager& GameManager::getInstance() {
    static GameManager gameWrangler;
    return gameWrangler;
}

GameManager::GameManager()
    : gameOver(true), frameTime(0), lastFrameTime(0), lastDeltaTime(0), clock(), failedManager() {
    setType("GameManager");
}

int GameManager::startUp(bool /*append*/) {
    return -1;
}

void GameManager::shutDown() {
    Manager::shutDown();
}

void GameManager::run() {}

void GameManager::setGameOver(bool over) {
    if (isStarted()) {
        gameOver = over;
    }
}

bool GameManager::getGameOver() const {
    return isStarted() && gameOver;
}

int GameManager::getFrameTime() const {
    return isStarted() ? frameTime : -1;
}

int GameManager::getLastFrameTime() const {
    return isStarted() ? lastFrameTime : 2147483647;
}

int GameManager::getLastDeltaTime() const {
    return isStarted() ? static_cast<int>(lastDeltaTime) : 2147483647;
}

std::string GameManager::getFailedManager() const {
    return failedManager;
}

} // namespace bv
