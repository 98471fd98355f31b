#include "publish/publishprefs.h"

publishprefs* (*publishpreferences)() = nullptr;

publishprefs& publishoptions()
{
    static publishprefs fallback;
    publishprefs* p = publishpreferences ? publishpreferences() : nullptr;
    return p ? *p : fallback;
}
