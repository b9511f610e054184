// The members of the reference-counted std::string that libstdc++'s standard exception classes
// call, compiled into the binary that throws them. Without them the linker takes the library's
// object that instantiates the whole old string class (about 30 KB with its unwind table, and a
// std::random_device and the whole new string class along with it), since ld keeps all of a PE
// object's functions. These are the library's own templates, instantiated from its headers.
// Built for the old string ABI (_GLIBCXX_USE_CXX11_ABI=0 on the command line, see CMakeLists.txt):
// the release includes the library's configuration before the first line of every file.
#include <bits/c++config.h>
#if _GLIBCXX_USE_CXX11_ABI
#error "uCowString.cpp instantiates the old string: build it with _GLIBCXX_USE_CXX11_ABI=0"
#endif
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
#include <string>

namespace std {
template void basic_string<char>::swap(basic_string&);
template basic_string<char>& basic_string<char>::assign(const basic_string&);
template char* basic_string<char>::_S_construct(size_type, char, const allocator<char>&);
template basic_string<char>::_Rep* basic_string<char>::_Rep::_S_create(size_type, size_type, const allocator<char>&);
template void basic_string<char>::_Rep::_M_destroy(const allocator<char>&) throw();
template void basic_string<char>::_Rep::_M_dispose(const allocator<char>&);
template char* basic_string<char>::_Rep::_M_clone(const allocator<char>&, size_type);
}  // namespace std
