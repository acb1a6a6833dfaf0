/*
 * Reads the process's own memory figures from the kernel's status text and from glibc's allocator,
 * both scaled to megabytes.
 */
#include "tools/ProcessMemory.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

ProcessMemory readProcessMemory() {
    ProcessMemory memory;
    // If the file cannot be opened the loop never runs and every figure stays 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, colon);
        // strtod skips the padding and stops at the unit, so "VmRSS:   2048 kB" gives 2048 / 1024
        // = 2.0.
        const double megabytes = std::strtod(line.c_str() + colon + 1, nullptr) / 1024.0;
        if (name == "VmRSS") {
            memory.rss = megabytes;
        } else if (name == "VmHWM") {
            memory.peak = megabytes;
        } else if (name == "RssAnon") {
            memory.anonymous = megabytes;
        } else if (name == "RssFile") {
            memory.files = megabytes;
        }
    }
    return memory;
}

HeapUse readHeapUse() {
    const struct mallinfo2 heap = mallinfo2();
    // Blocks mapped directly with mmap are counted apart from uordblks, so both are added.
    return {static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0,
            static_cast<double>(heap.fordblks) / 1048576.0};
}
