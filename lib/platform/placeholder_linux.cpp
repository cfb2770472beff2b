// Keeps the library non-empty until its services land.
namespace platform {
int placeholderLinux() { return 0; }
}
