// Keeps the library non-empty until its services land.
namespace app {
int placeholderAppGui() { return 0; }
}
