// Zindle's entry point. Boots the engine loop; later subsystems hang off it.
#include <cstdio>

int main()
{
    std::puts("Zindle");
    return 0;
}
