// A stand-in misc.dll for the binding test: a library without the table's export.
extern "C" __declspec(dllexport) int SomethingElse(void) { return 0; }
