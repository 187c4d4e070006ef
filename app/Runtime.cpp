// The library's error paths for std::string, std::vector and std::function, replaced for the
// palette alone. The originals build exception objects that carry their own copy-on-write string
// implementation, about 80 KiB of a 330 KiB program. Every handler in the program catches
// (...), so throwing std::bad_alloc for all of them keeps its behaviour: the failing handler is
// cut short and the program goes on.
#include <functional>
#include <new>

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
