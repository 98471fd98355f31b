#include "engine/cinterface.h"

std::atomic<char> abortrequested{0};
std::atomic<char> faststoprequested{0};
std::atomic<char> Fastabortrequested{0};
std::atomic<char> algoisstopping{0};
std::atomic<char> interruptrequested{0};
std::atomic<char> GUIenabled{0};

int graphdisplayglobal(individual* indi, int, char)
{
    (void)indi;
    return 0;
}

int grsynchronizecall(individual* indi, int, void*)
{
    (void)indi;
    return 0;
}
