#pragma once

/// Under AddressSanitizer, pins every shared library loaded now (the OpenGL driver, Mesa, LLVM, and
/// what SDL opens for its subsystems, such as libudev for haptics) so that none is unloaded again
/// before the process ends. Two reasons: the leak checker can then name the driver's frames at exit
/// (tools/lsan.supp leaves the driver's own leaks out of the report), and a library with
/// thread-local storage that is unloaded and loaded again (SDL opens and closes libudev with each
/// haptics start) leaves the leak checker's record of the thread's dynamic TLS stale, which
/// crashes its end-of-process scan now and then ("Tracer caught signal 11"). Does nothing in
/// other builds. Call after a GL context is made and after an SDL subsystem is started.
void KeepDriverLibrariesLoaded();
