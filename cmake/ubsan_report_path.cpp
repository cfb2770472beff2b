// Linked into every program of the sanitizer build. GCC links AddressSanitizer's and
// UndefinedBehaviorSanitizer's runtimes as two libraries; UBSan's call that opens its log_path resolves to
// ASan's copy, so UBSan's reports land on standard error whatever UBSAN_OPTIONS says, and a test that expects
// a program it starts to fail would pass over one. This sets UBSan's own report path to the folder
// VELKA_SANITIZER_REPORTS names, where the suite's last test looks; without that variable (a program run by
// hand) the reports stay on standard error.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool pointUbsanReportsToFolder()
{
    const char* const folder = std::getenv("VELKA_SANITIZER_REPORTS");
    if (!folder || !*folder)
        return false;
    void* const ubsan = ::dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!ubsan)
        return false;
    using SetReportPath = void (*)(const char*);
    const auto setReportPath = reinterpret_cast<SetReportPath>(::dlsym(ubsan, "__sanitizer_set_report_path"));
    if (!setReportPath)
        return false;
    char program[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", program, sizeof program - 1) < 0)
        std::strcpy(program, "unknown");
    const char* const slash = std::strrchr(program, '/');
    // The runtime appends the process id, as log_exe_name does for ASan's reports.
    static char path[2 * PATH_MAX];
    std::snprintf(path, sizeof path, "%s/report.%s", folder, slash ? slash + 1 : program);
    setReportPath(path);
    return true;
}

[[maybe_unused]] const bool pointed = pointUbsanReportsToFolder();

} // namespace
