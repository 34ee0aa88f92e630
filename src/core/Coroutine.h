#pragma once
/// The standard coroutine names, from <coroutine> where the standard library has it, else from
/// <experimental/coroutine> (older libc++, as in the WebAssembly toolchain) brought into `std`.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
