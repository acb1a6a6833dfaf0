#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// What `work` answers when run in a child process; nothing when the child has
// not answered within `seconds` (it is then killed) or did not end well, so
// that work that blocks or never ends fails a test instead of hanging it.
inline std::optional<std::string> inChildProcess(const std::function<std::string()>& work,
                                                 int seconds = 10) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string answer = work();
        const bool sent = ::write(pipeEnds[1], answer.data(), answer.size()) ==
                          static_cast<ssize_t>(answer.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    bool exited = false;
    for (int waited = 0; waited < seconds * 100 && !exited; ++waited) {
        exited = ::waitpid(child, &status, WNOHANG) == child;
        if (!exited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    std::string answer;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    if (!exited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return answer;
}
