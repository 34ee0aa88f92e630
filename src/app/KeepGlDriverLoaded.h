#pragma once

/// Under AddressSanitizer, pins the OpenGL driver's shared libraries (Mesa, LLVM) that are
/// loaded now so that they stay mapped after SDL closes them. The leak checker can then name
/// them at exit, and tools/lsan.supp leaves the driver's own leaks out of the report. Does
/// nothing in other builds. Call with a GL context made.
void KeepGlDriverLoaded();
