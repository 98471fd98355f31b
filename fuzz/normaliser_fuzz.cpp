// Feeds arbitrary text to the pasted-table normaliser.
#include "fuzzsupport.h"
#include "model/data/normaliser.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    host->asked.clear();
    // The copy supplies the terminating zero that the raw bytes lack; a zero byte within them ends
    // the text early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    BHOpenFile table(text.c_str(), nullptr);
    return 0;
}
