// Throws bad_alloc for libstdc++'s std::__throw_* (80 KiB smaller), so .at() throws bad_alloc too.
// Any other __throw_* in use pulls in functexcept.o: "multiple definition of std::__throw_...".
// The checked build keeps the library's own, which throw the real types: its guard
// (ui/Callback.h) tells a programming error from running out of memory by the type.
#include <functional>
#include <new>

#if !K318_CHECKED
namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_logic_error(const char*) { throw bad_alloc(); }
void __throw_out_of_range(const char*) { throw bad_alloc(); }
void __throw_out_of_range_fmt(const char*, ...) { throw bad_alloc(); }
void __throw_invalid_argument(const char*) { throw bad_alloc(); }
void __throw_bad_function_call() { throw bad_alloc(); }

}  // namespace std
#endif
