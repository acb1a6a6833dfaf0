#pragma once

// Resident set size, its peak and its anonymous and file-backed parts, in
// megabytes, from /proc/self/status.
struct ProcessMemory {
    double rss = 0;
    double peak = 0;
    double anonymous = 0;
    double files = 0;
};

ProcessMemory readProcessMemory();

// The allocator's view, in megabytes: memory in use against memory it keeps
// free, which tells a leak (in use grows) from memory kept for reuse.
struct HeapUse {
    double inUse = 0;
    double free = 0;
};

HeapUse readHeapUse();
