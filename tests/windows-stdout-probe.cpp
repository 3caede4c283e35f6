// Shows the case table what a condition of standard output looks like from
// inside a Windows process under the emulator in use, so that a case runs
// only where its condition can be reproduced. It writes one byte with the
// system call itself, below any C runtime: the C runtime can only report a
// failure that this call reports.
//
// Exit status: 0 the write succeeded, 1 it failed, 2 there is no handle.
#include <windows.h>

int main()
{
    HANDLE const out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
    {
        return 2;
    }
    DWORD written = 0;
    return WriteFile(out, "x", 1, &written, nullptr) != FALSE && written == 1 ? 0 : 1;
}
