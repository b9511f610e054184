// Included first in every C++ file of the release: the string classes are compiled with the code.
// libstdc++ declares its explicit instantiations of basic_string extern, so every use links the
// library's object that instantiates the whole class (about 35 KB with its unwind table for each
// of std::string and std::wstring, since ld keeps all of a PE object's functions). With the
// declarations off only the members the program calls are compiled, inlined where they are
// small; -1 is the library's own setting for this, leaving the other extern templates alone.
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
