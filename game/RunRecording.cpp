#include "game/RunRecording.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>
#include <utility>

#include "engine/FileLocations.h"
#include "engine/LogManager.h"
#include "engine/Recorder.h"
#include "engine/RecordingFile.h"
#include "engine/WorldManager.h"
#include "game/Hero.h"
#include "game/HighScoreFile.h"
#include "game/HighScoreLock.h"

namespace {

constexpr const char* RECORDINGS_FOLDER = "recordings";
constexpr const char* RECORDING_SUFFIX = ".bvrec";
// As long as a save of the table waits for another copy of the game, and for
// a storage that copies share.
constexpr int LOCK_WAIT_MILLISECONDS = 2000;
constexpr int SHARED_WAIT_MILLISECONDS = 3000;

std::string recordFile;
std::function<void(const bv::Recording&)> recordingObserver;
bool runBegun = false;
std::optional<std::string> deathOutcome;
std::optional<ScoreEntry> savedRow;
// The store of the recordings kept last, while the platform works on it.
int recordingStore = 0;

std::string describeRun(int seeds, int maps, double seconds) {
    char text[128];
    std::snprintf(text, sizeof text, "seeds %d, levels %d, time %.2f", seeds, maps, seconds);
    return text;
}

void log(const std::string& text) {
    bv::LogManager::getInstance().writeLog("%s", text.c_str());
}

// Where the files live in a storage other copies share (a browser's tabs),
// the last recordings kept go there while the game goes on; this asks how
// that went, and says so in the log when it failed.
void lookAtRecordingStore(bool wait) {
    if (recordingStore == 0) {
        return;
    }
    bv::FileLocations& files = bv::FileLocations::getInstance();
    std::string why;
    const bv::Platform::SharedStep state = wait ? files.finishSharedStep(recordingStore, why)
                                                : files.getSharedStep(recordingStore, why);
    if (state == bv::Platform::SharedStep::PENDING) {
        return;
    }
    recordingStore = 0;
    if (state == bv::Platform::SharedStep::FAILED) {
        log("recordings: the storage did not keep the recordings: " + why);
    }
}

// Keeps the row's recording beside the table and lets go of those whose rows
// are gone, under the table's lock so no other copy of the game saves or
// prunes meanwhile; where the files live in a storage other copies share (a
// browser's tabs), the files changed go there under the lock the copies
// share, and the game goes on meanwhile. Nothing is brought in first: the
// recordings of this copy's rows are its own.
void keepRowRecording(const ScoreEntry& row, const bv::Recording& recording) {
    namespace fs = std::filesystem;
    bv::FileLocations& files = bv::FileLocations::getInstance();
    const std::string folder = highScoreRecordingsFolder();
    const std::string path = highScoreRecordingPath(row);
    HighScoreLock lock;
    std::string why;
    if (!lock.acquire(HighScoreFile(highScoreFilePath()).getLockPath(), LOCK_WAIT_MILLISECONDS)) {
        log("recordings: the run's recording was not kept: " + lock.getError());
        return;
    }
    std::vector<std::string> changed;
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed || !bv::saveRecording(path, recording, why)) {
        log("recordings: the run's recording was not kept: " +
            (failed ? "cannot make " + folder : why));
    } else {
        // The folder first: a storage that held the file without it could
        // not bring it back.
        changed.push_back(folder);
        changed.push_back(path);
    }
    std::set<std::string> kept;
    for (const ScoreEntry& entry : readHighScoresFromFile()) {
        kept.insert(fs::path(highScoreRecordingPath(entry)).filename().string());
    }
    for (const auto& file : fs::directory_iterator(folder, failed)) {
        const std::string name = file.path().filename().string();
        if (file.path().extension() == RECORDING_SUFFIX && kept.count(name) == 0 &&
            fs::remove(file.path(), failed)) {
            changed.push_back(file.path().string());
        }
    }
    // One store at a time: the one before has had a run's time to end.
    lookAtRecordingStore(true);
    recordingStore = files.startSharedStore(changed, SHARED_WAIT_MILLISECONDS);
}

void recordingFinished(bv::Recording& recording) {
    if (!runBegun) {
        return;
    }
    std::string why;
    if (!recordFile.empty() && !bv::saveRecording(recordFile, recording, why)) {
        log("recordings: " + why);
    }
    if (savedRow) {
        keepRowRecording(*savedRow, recording);
    }
    if (recordingObserver) {
        recordingObserver(recording);
    }
}

} // namespace

std::string recordingGameName() {
    return "brevane";
}

std::string recordingGameVersion() {
    return BREVANE_VERSION;
}

void setRunRecordingFile(const std::string& path) {
    recordFile = path;
}

void setRunRecordingObserver(std::function<void(const bv::Recording&)> observer) {
    recordingObserver = std::move(observer);
}

void beginRunRecording() {
    lookAtRecordingStore(false);
    bv::Recorder& recorder = bv::Recorder::getInstance();
    recorder.setOutcomeSource(runOutcome);
    bv::Recorder::Settings settings;
    settings.gameName = recordingGameName();
    settings.gameVersion = recordingGameVersion();
    settings.whenFinished = recordingFinished;
    // The last recording is handed over (and kept) first; what follows is the
    // next one's.
    recorder.startRecording(settings);
    runBegun = false;
    deathOutcome.reset();
    savedRow.reset();
}

void noteRunBegun() {
    runBegun = true;
}

void noteRunDied(int seeds, int maps, double seconds) {
    deathOutcome = describeRun(seeds, maps, seconds);
}

void noteRunSaved(const ScoreEntry& row) {
    savedRow = row;
}

std::string runOutcome() {
    if (deathOutcome) {
        return *deathOutcome;
    }
    if (!runBegun) {
        return "no run";
    }
    const bv::ObjectList owls = bv::WorldManager::getInstance().objectsOfType("Hero");
    for (int i = 0; i < owls.getCount(); ++i) {
        const auto* owl = dynamic_cast<const Hero*>(owls[i]);
        if (owl != nullptr) {
            return describeRun(owl->getSeedsCollected(), owl->getMapsCompleted(),
                               owl->getRunSeconds());
        }
    }
    return "no run";
}

std::string highScoreRecordingsFolder() {
    const std::filesystem::path table(highScoreFilePath());
    return (table.parent_path() / RECORDINGS_FOLDER).string();
}

std::string highScoreRecordingPath(const ScoreEntry& row) {
    char name[160];
    std::snprintf(name, sizeof name, "%s-%d-%d-%.2f%s", row.name.c_str(), row.seeds, row.levels,
                  row.time, RECORDING_SUFFIX);
    return (std::filesystem::path(highScoreRecordingsFolder()) / name).string();
}
