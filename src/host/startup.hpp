#pragma once
// The program's entry: start-up, one run mode, the end-of-run report and teardown.

int wmain(int argc, wchar_t** argv);
