// Internal: what the process takes from the system it is started in, made
// sure of before the toolkit is asked for anything: its three standard
// descriptors, and enough address space and descriptors to start.
//
// A launcher or service manager may start a program with descriptors 0, 1
// and 2 closed; the next file, pipe or connection opened would then take
// one, and a write meant for standard error would land in it. Where the
// limits (ulimit -v, ulimit -n) leave too little, the toolkit, its libraries
// and the OpenGL driver fail in ways of their own: an abort, a crash, or a
// wait for a thread that never started. So the limits are read first, and
// a start that would fail ends at once with the reason instead.
//
// What remains: memory that runs out later in a run, above the limits
// checked here, still fails wherever it runs out. Our own code and the
// toolkit's C++ allocations end with a message and status 1; GLib aborts
// (SIGTRAP) and the driver's LLVM aborts (SIGABRT) with messages of their
// own, which no handler of ours can precede safely. The number of
// processes and threads (ulimit -u) is not checked: where a thread cannot
// be started, Qt 6.4 waits for good in its D-Bus start-up.
#pragma once

namespace platform {

// The first thing the process does, before anything opens a file: each of
// descriptors 0, 1 and 2 that is closed is opened on /dev/null. False when
// /dev/null itself cannot be opened.
bool OpenStandardDescriptors() noexcept;

// Before the toolkit starts, once the command line has been answered (so
// that --help works under any limit). False, with the reason (memory or
// file descriptors) on standard error, when the limits leave too little to
// start. From then on a failed allocation ends the process with a message
// and status 1.
bool CheckResourceLimits() noexcept;

}  // namespace platform
