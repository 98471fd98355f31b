/*
 * Holds the fallback behaviour of the graph windows' platform services, the access to the
 * installed object, and two helpers that limit text by bytes. IsPressed goes through grservices()
 * on each call, so it follows whatever is installed at that moment.
 */
#include "graphics/grservices.h"

#include "engine/seam.h"

#include <cstring>

void GrServices::DrawString(Image16&, const GrRect&, const char*, int, int, GrColor, char) {}

int GrServices::StringWidth(const char* text, char)
{
    // Without fonts: the 10-point system font's average advance.
    return text ? int(grtextlength(text)) * 6 : 0;
}

void GrServices::DrawStringVert(Image16&, const GrRect&, const char*, int, int, GrColor) {}
void GrServices::AntiLine(Image16&, const GrRect&, int, int, int, int, int, GrColor) {}
bool GrServices::KeyIsDown(unsigned short) { return false; }
bool GrServices::ButtonIsDown() { return false; }

namespace {
constinit Seam<GrServices> servicesseam("graph window text and keyboard");
const SeamEnrolment servicesenrolment(servicesseam);
} // namespace

GrServices& grservices() { return servicesseam.get(); }
void setgrservices(GrServices* services) { servicesseam.set(services); }

int IsPressed(unsigned short keycode) { return grservices().KeyIsDown(keycode) ? 1 : 0; }

size_t grtextlength(const char* text, size_t limit)
{
    if (!text)
        return 0;
    const size_t n = strnlen(text, limit + 1);
    if (n <= limit)
        return n;
    // text[cut] is the first byte left out. With limit 3, a two-byte character at bytes 2 and 3
    // moves cut back to 2.
    size_t cut = limit;
    // Step back over continuation bytes so a character is never split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

void grcopytext(char* out, size_t size, const char* text)
{
    // size must be at least 1, as one byte is kept for the terminator.
    const size_t n = grtextlength(text, size - 1);
    if (n)
        memcpy(out, text, n);
    out[n] = 0;
}
