// The clipboard's text as the data readers take it: read into a buffer that
// grows by 1 MiB while the text does not fit, up to 9 MiB, so a small
// clipboard costs one small buffer and a huge one is refused.
#pragma once

// The text (malloc'd, NUL-terminated, the caller frees it) and its length,
// or null after telling the user why: no text on the clipboard, too much
// text ("Data exceeds max size of 10MB."), or no memory.
char* readclipboardtext(long* length);

// Shows the instructions, then writes the clipboard's table as a data file
// in the temporary folder (the previous one goes): its path, or null after
// telling the user why (or when the instructions were cancelled). Needs no
// data set open, so the open one stays while the table is decoded.
const char* clipboarddatafile();
// Removes the last table's file: the program ends, and leaves nothing of
// its own in the temporary folder.
void removeclipboarddatafile();
