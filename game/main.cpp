// game/main.cpp — the program's entry.
#include <cstdio>

int main()
{
    std::printf("context::open() failed\n");
    return 0;
}
