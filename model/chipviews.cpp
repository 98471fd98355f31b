// The display slots that the cluster views fill for the distance criterion,
// and the gene table's refill. Until the views exist, the distance
// criterion's slots give nothing to show (no colours, no lines, no text);
// the Gaussian mixture gives its own (ks2display.cpp).
#include "model/chipindi.h"
#include "model/clusterwindow.h"

void chipindi::setvalcolor(long*, int*) {}

void chipindi::filltable(BHKSTable* table)
{
    if (table)
        table->SetNofLines(0);
}

void chipindi::fillmousebanner(char* out, unsigned long, chipindi*, size_t size)
{
    if (out && size)
        out[0] = 0;
}

void BHKSTable::PushOneGroup(chipindi* x, char)
{
    indi = x;
    if (x)
        x->filltable(this);
}
