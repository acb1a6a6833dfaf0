#pragma once

namespace bv {

// How the process's freed memory is kept, for a frame loop that allocates
// and frees the same buffers every frame. Both do nothing outside glibc.

// Keeps up to 16 MB of freed memory in the process for reuse instead of
// handing it back to the system as soon as it is freed. A software OpenGL
// renderer (Mesa's llvmpipe, common on machines without a GPU) allocates and
// frees its vertex and bin buffers every draw; handed back each time, every
// frame faulted their pages in again, about a third of a full frame's time.
// A threshold set in the environment (MALLOC_TRIM_THRESHOLD_) is left alone.
// The display calls it at start-up.
void keepFreedMemoryForReuse();

// Hands the freed memory the process holds back to the system. Call it at a
// quiet moment, such as when a new level has replaced the old one, so the
// memory of what was freed does not stay with the process; the next frame
// may be a little slower while the renderer's buffers come back.
void releaseFreedMemory();

} // namespace bv
