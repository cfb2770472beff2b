// Keeps the library non-empty until its services land.
namespace app {
int placeholderApp() { return 0; }
}
