// Starts a program with no standard output handle at all, as a Windows
// parent can and a POSIX parent under an emulator cannot: a closed
// descriptor still reaches the child as a valid handle there.
//
//     windows-launch-without-stdout PROGRAM [ARGUMENT...]
//
// Standard input and standard error are passed on; the exit status is the
// program's, or 125 when it could not be started.
#include <windows.h>

namespace
{

// The command line after its first word, as the system parses program names:
// a quoted word ends at the next quote, any other at a space or a tab.
wchar_t *after_first_word(wchar_t *line)
{
    if (*line == L'"')
    {
        ++line;
        while (*line != L'\0' && *line != L'"')
        {
            ++line;
        }
        if (*line == L'"')
        {
            ++line;
        }
    }
    else
    {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
        {
            ++line;
        }
    }
    while (*line == L' ' || *line == L'\t')
    {
        ++line;
    }
    return line;
}

} // namespace

int main()
{
    wchar_t *const command = after_first_word(GetCommandLineW());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nullptr;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == FALSE)
    {
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
