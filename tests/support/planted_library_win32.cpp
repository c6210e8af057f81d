// A library with no purpose but its name: planted beside a program to see whether the program loads it.
extern "C" __declspec(dllexport) int zanfer_planted() { return 1; }
